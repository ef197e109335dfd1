// The whole of a file as bytes, read with one system call where it fits:
// the hand-over file and the screen library are read at every start of a
// program, and the stream library would cost more than the reading.
#pragma once
#include <string>

namespace quillory {

// The bytes of the file at `path`; false when it cannot be opened or read.
bool readFileText(const char* path, std::string& text);

}  // namespace quillory
