/*
 * Gathers the pieces of a text as views and hands them to the platform in one call under a
 * process-wide lock, so that printing threads take turns; standard error bypasses the lock.
 */
#include "edge/console.h"

#include <array>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/console_platform.h"

namespace talmaris {

namespace {

std::mutex& output_lock() {
  static std::mutex lock;
  return lock;
}

void print_all(std::span<const std::string_view> texts) {
  const std::lock_guard<std::mutex> hold(output_lock());
  if (const std::optional<std::string> error = write_standard_stream(StandardStream::STANDARD_OUTPUT, texts)) {
    throw OutputError("cannot write to standard output: " + *error);
  }
}

}  // namespace

void print(const TextPieces& text) {
  // Most texts are a few pieces; views of them on the stack, else on the heap.
  constexpr std::size_t ON_STACK = 16;
  std::array<std::string_view, ON_STACK> few;
  std::vector<std::string_view> many;
  if (text.piece_count() > ON_STACK) many.resize(text.piece_count());
  // many is empty exactly when the pieces fit in few, so its emptiness selects the buffer; no
  // pieces gives an empty span.
  const std::span<std::string_view> views =
      many.empty() ? std::span<std::string_view>(few).first(text.piece_count()) : std::span<std::string_view>(many);
  // Filled before the lock is taken, keeping the locked section to the write.
  for (std::size_t i = 0; i < views.size(); ++i) views[i] = text.piece(i);
  print_all(views);
}

void print_error(std::string_view text) { write_standard_stream(StandardStream::STANDARD_ERROR, {&text, 1}); }

}  // namespace talmaris
