// The page face of the real programs, loaded on first use from the page
// module installed beside them (see pages_entry.h): a start that prints no
// pages loads none of the drawing libraries.
#pragma once
#include <string>

#include "platform/pages/pages_entry.h"

namespace quillory {

// The module's entry, loaded once; null with `why` set when it cannot be.
const PagesEntry* loadedPages(std::string& why);

// Pages through the loaded module; without it, a document whose error says why.
class LoadedPageMaker : public PageMaker {
 public:
  std::unique_ptr<PageWriter> pdf(ByteSink sink) override;
};

// writePicture through the loaded module; without it, why.
std::string writeLoadedPicture(const Sheet& sheet, PictureFormat format, const std::string& path,
                               double dotsPerInch);

}  // namespace quillory
