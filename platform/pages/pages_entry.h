// What the page module gives the programs: the page face behind two plain
// functions, found by one C name once the module is loaded.
#pragma once
#include <memory>
#include <string>

#include "platform/pages/cairo_pages.h"

namespace quillory {

struct PagesEntry {
  std::unique_ptr<PageWriter> (*pdf)(ByteSink sink);
  std::string (*writePicture)(const Sheet& sheet, PictureFormat format, const std::string& path,
                              double dotsPerInch);
};

}  // namespace quillory

// The one name the module exports.
#define QUILLORY_PAGES_ENTRY "quillory_pages_entry"
