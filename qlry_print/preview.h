// --preview: printer bytes made without control strings, shown as text.
#pragma once
#include <string>
#include <string_view>

namespace quillory::qprint {

// Code page 437 bytes as UTF-8 text, each CR LF a line end ("\n").
std::string previewText(std::string_view printerBytes);

}  // namespace quillory::qprint
