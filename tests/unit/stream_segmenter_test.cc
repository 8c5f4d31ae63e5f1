// The HLS segmenter: chunk counts, the fixed playlist and the registry.
#include "talmaris/stream_segmenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "expected_reports.h"
#include "talmaris/engine_state.h"

namespace talmaris {
namespace {

using testing::PLAYLIST;

// A duration and the count expected of it: the duration divided by 6 and rounded down, but never
// below 1. So 11 gives 1, 12 gives 2, and 0 is raised to 1.
struct ChunkCase {
  std::uint64_t duration_sec;
  std::uint64_t chunks;
};

// Names a failing case by its duration.
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.duration_sec << " s"; }

class SegmentStream : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(SegmentStream, CountsWholeSixSecondChunksAtLeastOne) {
  EngineState state;
  const StreamPlaylist playlist = segment_stream(state, "video", GetParam().duration_sec);
  EXPECT_EQ(playlist.total_chunks, GetParam().chunks);
  EXPECT_EQ(playlist.stream_id, "video");
  EXPECT_EQ(playlist.playlist, PLAYLIST);
  EXPECT_EQ(playlist.bitrate_bps, 2500000u);
  EXPECT_EQ(playlist.segment_seconds, 6u);
}

// The cases stand on both sides of a multiple of 6: 5 and 6, then 11 and 12. The largest duration
// shows that the count does not wrap, as it would if something were added before dividing.
INSTANTIATE_TEST_SUITE_P(Durations, SegmentStream,
                         ::testing::Values(ChunkCase{0, 1}, ChunkCase{5, 1}, ChunkCase{6, 1}, ChunkCase{11, 1},
                                           ChunkCase{12, 2}, ChunkCase{120, 20}, ChunkCase{300, 50},
                                           ChunkCase{UINT64_MAX, UINT64_MAX / 6}));

TEST(SegmentStream, PlaylistIsTheSame111BytesForEveryStream) {
  // Stops here if the expected text itself has changed length, before it is compared with any
  // result.
  ASSERT_EQ(PLAYLIST.size(), 111u);
  EngineState state;
  // The last id holds a line break and playlist-like text, which would show up in the playlist if
  // the id were copied into it.
  for (const std::string id : {"", "video_promo_2026", "chunk_9.ts\n#EXT"}) {
    for (const std::uint64_t duration : {std::uint64_t{0}, std::uint64_t{7}, UINT64_MAX}) {
      const StreamPlaylist playlist = segment_stream(state, id, duration);
      EXPECT_EQ(playlist.playlist, PLAYLIST) << "id '" << id << "', duration " << duration;
    }
  }
}

TEST(SegmentStream, RegistryKeepsOneEntryPerIdHoldingTheLatestRecord) {
  EngineState state;
  segment_stream(state, "a", 60);
  // The same id again: the count of 10 from the 60 seconds must give way to 300 / 6 = 50, in the
  // same entry.
  segment_stream(state, "a", 300);
  ASSERT_EQ(state.streams.size(), 1u);
  EXPECT_EQ(state.streams.at("a").total_chunks, 50u);

  // Ids differ by case, and the empty id is a key like another, so two more entries join "a".
  segment_stream(state, "A", 12);
  const StreamPlaylist empty = segment_stream(state, "", 0);
  ASSERT_EQ(state.streams.size(), 3u);
  EXPECT_EQ(state.streams.at("A").total_chunks, 2u);
  // The stored record must match the returned one, so a caller can use either.
  const StreamPlaylist& stored = state.streams.at("");
  EXPECT_EQ(stored.stream_id, empty.stream_id);
  EXPECT_EQ(stored.playlist, empty.playlist);
  EXPECT_EQ(stored.total_chunks, 1u);
  EXPECT_EQ(stored.bitrate_bps, 2500000u);
  EXPECT_EQ(stored.segment_seconds, 6u);
}

}  // namespace
}  // namespace talmaris
