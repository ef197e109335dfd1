// The one editing routine behind both field editors; the two copies differ
// only in which command keys they know.
#include "core/field_editor.h"

namespace quillory {
namespace {

enum class Copy { LineField, PromptField };

void dotFill(Console& c, Field f) {
  c.writeAt(f.row, f.col, std::string(static_cast<std::size_t>(f.width), '.'));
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

// An edit under way: the buffer and the position, and the field on screen.
struct Edit {
  Console& c;
  Field f;  // its width at least 1
  std::string buffer = std::string(static_cast<std::size_t>(f.width), ' ');
  int position = 0;

  // The typing rule; false when the field refuses `code` (it is full, or a
  // full stop would go into the first cell).
  bool type(std::uint8_t code) {
    if (position == f.width || (position == 0 && code == '.')) return false;
    if (position == 0) dotFill(c, f);
    c.writeAt(f.row, f.col + position, std::string(1, static_cast<char>(code)));
    buffer[static_cast<std::size_t>(position)] = static_cast<char>(code);
    ++position;
    // A full field leaves the cursor just after it, on the same row.
    c.placeCursor(f.row, f.col + position);
    return true;
  }

  // The backspace rule; false in an empty field.
  bool backspace() {
    if (position == 0) return false;
    --position;
    buffer[static_cast<std::size_t>(position)] = ' ';
    c.writeAt(f.row, f.col + position, ".");
    c.placeCursor(f.row, f.col + position);
    return true;
  }

  // What has been typed so far, without trailing blanks.
  std::string text() const {
    std::string t = buffer.substr(0, static_cast<std::size_t>(position));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
};

FieldResult editField(Console& c, Keyboard& keyboard, Field f, Copy copy) {
  Edit edit{c, Field{f.row, f.col, f.width < 1 ? 1 : f.width}};
  c.setColours(pens::WhiteOnBlack);
  c.showCursor();
  c.placeCursor(f.row, f.col);
  for (;;) {
    const KeyInput in = keyboard.waitInput();
    const Key k = in.key;
    if (k.is(keys::Enter)) {
      std::string text = edit.text();
      c.writeAt(f.row, f.col, text, LineEnd::Yes);
      return {FieldEnd::Entered, text};
    }
    bool taken = false;
    if (in.pasted) {
      // Pasted text is typed: nothing in a paste is a command or a Backspace.
      taken = !k.extended && k.code >= 32 && edit.type(k.code);
    } else {
      FieldEnd end;
      if (k.is(keys::Esc)) return {FieldEnd::MenuKey, edit.text()};
      if (commandKey(copy, k, end)) {
        if (end == FieldEnd::HelpKey || end == FieldEnd::RestartLineKey) dotFill(c, edit.f);
        if (end == FieldEnd::ReviewKey) return {end, edit.text()};
        return {end, {}};
      }
      if (k.is(keys::Backspace))
        taken = edit.backspace();
      else
        taken = !k.extended && k.code >= 32 && edit.type(k.code);
    }
    // Keys refused together share one tone: a long paste into a short
    // field, or keys typed ahead in one go, hold the field up once.
    if (!taken) keyboard.refuse(in);
  }
}

}  // namespace

FieldResult editLineField(Console& console, Keyboard& keyboard, Field f) {
  return editField(console, keyboard, f, Copy::LineField);
}

FieldResult editPromptField(Console& console, Keyboard& keyboard, Field f) {
  return editField(console, keyboard, f, Copy::PromptField);
}

}  // namespace quillory
