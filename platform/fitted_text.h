// A text shortened to the place it has on the screen, so that nothing
// written there wraps onto the next row or scrolls the screen.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quillory {

// `text` whole when it has at most `width` characters; otherwise its end
// after "...", in `width` characters at most. A path keeps whole
// directory names where it can: C:\JOBS\2024\DEEP\LABELS\ in 17
// characters is ...\DEEP\LABELS\ rather than ...4\DEEP\LABELS\.
std::string keepingEnd(std::string_view text, std::size_t width);

// `prefix` followed by as much of the end of `text` as fits in `width`
// characters in all (the prefix is a caption such as "DATA PATH: ").
std::string captionKeepingEnd(std::string_view prefix, std::string_view text, std::size_t width);

}  // namespace quillory
