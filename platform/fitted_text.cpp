// Shortening a text at its start.
#include "platform/fitted_text.h"

namespace quillory {
namespace {

constexpr std::string_view Cut = "...";

}  // namespace

std::string keepingEnd(std::string_view text, std::size_t width) {
  if (text.size() <= width) return std::string(text);
  if (width <= Cut.size()) return std::string(Cut.substr(0, width));
  std::string_view end = text.substr(text.size() - (width - Cut.size()));
  // Start at a directory's "\" when the end holds one before its last
  // character (a path's closing "\" alone would leave nothing of a name).
  if (end.front() != '\\') {
    const std::size_t slash = end.find('\\');
    if (slash != std::string_view::npos && slash + 1 < end.size()) end.remove_prefix(slash);
  }
  return std::string(Cut) + std::string(end);
}

std::string captionKeepingEnd(std::string_view prefix, std::string_view text, std::size_t width) {
  if (prefix.size() >= width) return std::string(prefix.substr(0, width));
  return std::string(prefix) + keepingEnd(text, width - prefix.size());
}

}  // namespace quillory
