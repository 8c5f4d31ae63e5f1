// A text printed as pieces in order, as if it were one: large texts a report
// echoes (a minified page, a user agent) are taken over whole instead of being
// copied into one buffer with the lines around them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace talmaris {

class TextPieces {
 public:
  TextPieces() = default;
  // One piece: `text`, owned.
  TextPieces(std::string text) { append(std::move(text)); }  // NOLINT(google-explicit-constructor)

  // Appends `text`, owned; an empty text adds no piece.
  void append(std::string text) {
    if (!text.empty()) pieces_.emplace_back(std::move(text));
  }
  // Appends a view of `text`, which must outlive this (a literal).
  void append_static(std::string_view text) {
    if (!text.empty()) pieces_.emplace_back(text);
  }

  bool empty() const { return pieces_.empty(); }
  std::size_t piece_count() const { return pieces_.size(); }
  // The `index`th piece, valid while this is neither changed nor moved.
  std::string_view piece(std::size_t index) const {
    return std::visit([](const auto& text) { return std::string_view(text); }, pieces_[index]);
  }

  // Returns the pieces joined into one text, as they are printed.
  std::string joined() const {
    std::string out;
    for (std::size_t i = 0; i < pieces_.size(); ++i) out += piece(i);
    return out;
  }

 private:
  std::vector<std::variant<std::string, std::string_view>> pieces_;
};

}  // namespace talmaris
