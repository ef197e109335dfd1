// A label program as the list of programs (programs.list) gives it: the
// facts that the menu program, qlry-print, the build and the help texts need
// without the program's profile.
#pragma once
#include <string_view>

namespace quillory {

struct ProgramEntry {
  std::string_view name;      // "STRIPA", as the screens and messages name it
  std::string_view folder;    // "stripa": its folder and its command
  std::string_view fileType;  // ".LB1", its label files' type
  std::string_view menuText;  // the menu item after its number and name
  std::string_view manPage;   // "stripa.1"
  std::string_view summary;   // what --help says it lays out, line by line
};

}  // namespace quillory
