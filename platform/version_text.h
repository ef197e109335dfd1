// What every command of the suite answers to --version, in the form of the
// GNU programs: its name, the suite and the version, then the copyright and
// the licence (the file LICENSE).
#pragma once
#include <string>
#include <string_view>

namespace quillory {

inline std::string versionText(std::string_view command) {
  return std::string(command) +
         " (Quillory) " QUILLORY_VERSION
         "\n"
         "Copyright (C) 2026 Quillory authors\n"
         "License MIT: <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace quillory
