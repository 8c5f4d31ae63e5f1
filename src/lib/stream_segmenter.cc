/*
 * Builds the playlist record for a stream and stores a copy in the engine state under its id,
 * replacing an earlier one.
 */
#include "talmaris/stream_segmenter.h"

#include "talmaris/engine_state.h"

namespace talmaris {

StreamPlaylist segment_stream(EngineState& state, std::string_view stream_id, std::uint64_t duration_sec) {
  // Integer division drops a partial last segment; a duration under one segment gives 0, raised to
  // 1 below.
  const std::uint64_t chunks = duration_sec / SEGMENT_SECONDS;
  StreamPlaylist playlist{std::string(stream_id), std::string(PLAYLIST_TEXT), chunks == 0 ? 1 : chunks, BITRATE_BPS,
                          SEGMENT_SECONDS};
  state.streams.insert_or_assign(playlist.stream_id, playlist);
  return playlist;
}

}  // namespace talmaris
