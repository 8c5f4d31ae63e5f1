// The HLS playlist segmenter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talmaris {

struct EngineState;

// One segmented stream. `playlist` is the same fixed 111-byte text for every
// stream (two 6-second entries, no final line feed); it names no stream.
struct StreamPlaylist {
  std::string stream_id;
  std::string playlist;
  std::uint64_t total_chunks = 0;
  std::uint64_t bitrate_bps = 0;
  std::uint8_t segment_seconds = 0;
};

inline constexpr std::uint8_t SEGMENT_SECONDS = 6;
inline constexpr std::uint64_t BITRATE_BPS = 2500000;
inline constexpr std::string_view PLAYLIST_TEXT =
    "#EXTM3U\n"
    "#EXT-X-VERSION:3\n"
    "#EXT-X-TARGETDURATION:6\n"
    "#EXTINF:6.0,\n"
    "chunk_0.ts\n"
    "#EXTINF:6.0,\n"
    "chunk_1.ts\n"
    "#EXT-X-ENDLIST";

// Segments a stream of `duration_sec` seconds into 6-second chunks (a partial
// last chunk adds none, but there is always at least one), registers a copy
// of the record in `state.streams` under `stream_id` (replacing an earlier one)
// and returns it.
StreamPlaylist segment_stream(EngineState& state, std::string_view stream_id, std::uint64_t duration_sec);

}  // namespace talmaris
