// The field editor: text typed into a run of cells on one row, in two copies
// that share every editing rule and differ only in their command keys.
// editLineField serves label text entry; editPromptField the quantity and
// the file names.
#pragma once
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace quillory {

enum class FieldEnd {
  Entered,             // Enter (both)
  MenuKey,             // Esc (both)
  HelpKey,             // Alt-H (line field)
  RestartLineKey,      // Home (line field)
  ReviewKey,           // Ins (line field)
  EraseAndRestartKey,  // Del (line field)
  EraseAndMenuKey,     // End (line field)
  EndKey,              // End (prompt field)
};

struct Field {
  int row;
  int col;
  int width;  // at least 1
};

struct FieldResult {
  FieldEnd end;
  // For Entered, MenuKey (Esc) and ReviewKey (Ins): the text typed so far,
  // without trailing blanks; empty for the other ends.
  std::string text;
};

// A field drawn on `console` and typed at `keyboard`.
FieldResult editLineField(Console& console, Keyboard& keyboard, Field f);
FieldResult editPromptField(Console& console, Keyboard& keyboard, Field f);

}  // namespace quillory
