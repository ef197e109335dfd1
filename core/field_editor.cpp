// The one editing routine behind both field editors; the two copies differ
// only in which command keys they know.
#include "core/field_editor.h"

namespace quillory {
namespace {

enum class Copy { LineField, PromptField };

void reject(Platform& p) {
  p.tone.sound(kRejectToneHz, kRejectToneTicks);
}

void dotFill(Console& c, Field f) {
  c.writeAt(f.row, f.col, std::string(static_cast<std::size_t>(f.width), '.'));
}

// What has been typed so far, without trailing blanks.
std::string typedText(const std::string& buffer, int position) {
  std::string text = buffer.substr(0, static_cast<std::size_t>(position));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The command key that ends the edit in this copy, if `k` is one.
bool commandKey(Copy copy, Key k, FieldEnd& end) {
  if (!k.extended) return false;
  if (copy == Copy::PromptField) {
    if (k.code == scancodes::End) return end = FieldEnd::EndKey, true;
    return false;
  }
  switch (k.code) {
    case scancodes::AltH:
      return end = FieldEnd::HelpKey, true;
    case scancodes::Home:
      return end = FieldEnd::RestartLineKey, true;
    case scancodes::Ins:
      return end = FieldEnd::ReviewKey, true;
    case scancodes::Del:
      return end = FieldEnd::EraseAndRestartKey, true;
    case scancodes::End:
      return end = FieldEnd::EraseAndMenuKey, true;
    default:
      return false;
  }
}

FieldResult editField(Platform& p, Field f, Copy copy) {
  Console& c = p.console;
  const int width = f.width < 1 ? 1 : f.width;
  c.setColours(15, 0);
  c.showCursor();
  c.placeCursor(f.row, f.col);
  std::string buffer(static_cast<std::size_t>(width), ' ');
  int position = 0;
  for (;;) {
    Key k = p.keyboard.waitKey();
    FieldEnd end;
    if (k.is(keys::Enter)) {
      std::string text = typedText(buffer, position);
      c.writeAt(f.row, f.col, text, LineEnd::Yes);
      return {FieldEnd::Entered, text};
    }
    if (k.is(keys::Esc)) return {FieldEnd::MenuKey, typedText(buffer, position)};
    if (commandKey(copy, k, end)) {
      if (end == FieldEnd::HelpKey || end == FieldEnd::RestartLineKey)
        dotFill(c, Field{f.row, f.col, width});
      if (end == FieldEnd::ReviewKey) return {end, typedText(buffer, position)};
      return {end, {}};
    }
    if (k.extended) {
      reject(p);
    } else if (k.code == keys::Backspace) {
      if (position == 0) {
        reject(p);
        continue;
      }
      --position;
      buffer[static_cast<std::size_t>(position)] = ' ';
      c.writeAt(f.row, f.col + position, ".");
      c.placeCursor(f.row, f.col + position);
    } else if (k.code < 32) {
      reject(p);
    } else if (position == width || (position == 0 && k.code == '.')) {
      reject(p);
    } else {
      if (position == 0) dotFill(c, Field{f.row, f.col, width});
      c.writeAt(f.row, f.col + position, std::string(1, static_cast<char>(k.code)));
      buffer[static_cast<std::size_t>(position)] = static_cast<char>(k.code);
      ++position;
      // A full field leaves the cursor just after it, on the same row.
      c.placeCursor(f.row, f.col + position);
    }
  }
}

}  // namespace

FieldResult editLineField(Platform& p, Field f) {
  return editField(p, f, Copy::LineField);
}

FieldResult editPromptField(Platform& p, Field f) {
  return editField(p, f, Copy::PromptField);
}

}  // namespace quillory
