// The prose of the commands' --help: paragraphs filled to the width of a
// terminal line, and names listed as a sentence lists them.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillory {

// Help text stays within 76 columns.
constexpr std::size_t kHelpWidth = 76;

// The words of `text` in lines of at most `width` columns, each ending in a
// line end: the first line starts with `firstIndent`, the others with
// `indent`. A phrase in parentheses stays on one line; a word or phrase
// longer than a line has a line of its own.
std::string fillParagraph(std::string_view text, std::size_t width = kHelpWidth,
                          std::string_view firstIndent = {}, std::string_view indent = {});

// "A", "A or B", "A, B or C".
std::string oneOf(const std::vector<std::string>& items);

}  // namespace quillory
