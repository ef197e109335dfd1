// Where the program finds its own files: the directory of its executable
// and the data directory beside it, so that it runs the same from the build
// tree and from an installed prefix (bin/ and share/quillory/).
#pragma once
#include <filesystem>

namespace quillory {

// The directory that holds the running executable (symbolic links resolved).
// Throws FatalError when the system does not tell.
std::filesystem::path executableDir();

// <executable dir>/../share/quillory, which holds the screen library.
std::filesystem::path shareDir();

}  // namespace quillory
