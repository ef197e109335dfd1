/*
 * Fills prose into lines of limited width and joins names into a list. The text is first cut into
 * phrases that must not be split, then these are placed one by one, a new line starting when the
 * next does not fit.
 */
#include "platform/help_text.h"

namespace quillory {
namespace {

// The words of `text`, a phrase in parentheses taken as one.
std::vector<std::string> phrasesOf(std::string_view text) {
  std::vector<std::string> phrases;
  std::string current;
  int depth = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!current.empty()) current += ' ';
    current += word;
    // "(see the list)" leaves the depth at 1, 1 and 0, so its three words become one phrase.
    for (char c : word) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    if (depth <= 0) {
      phrases.push_back(std::move(current));
      current.clear();
      // A stray ")" takes the depth below 0, which would hide the next "(".
      depth = 0;
    }
  }
  // An unclosed "(" keeps the rest of the text as one phrase.
  if (!current.empty()) phrases.push_back(std::move(current));
  return phrases;
}

}  // namespace

std::string fillParagraph(std::string_view text, std::size_t width, std::string_view firstIndent,
                          std::string_view indent) {
  std::string out;
  std::string line(firstIndent);
  bool lineEmpty = true;
  for (const std::string& phrase : phrasesOf(text)) {
    // The 1 is the joining space. An empty line takes any phrase, however long.
    if (!lineEmpty && line.size() + 1 + phrase.size() > width) {
      out += line + '\n';
      line = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) line += ' ';
    line += phrase;
    lineEmpty = false;
  }
  if (!lineEmpty) out += line + '\n';
  return out;
}

std::string oneOf(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " or " : ", ";
    out += items[i];
  }
  return out;
}

}  // namespace quillory
