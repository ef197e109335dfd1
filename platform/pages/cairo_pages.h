// Pages drawn with cairo in DejaVu Sans Mono (found through fontconfig),
// each line's font sized so that its advance is the line's pitch: PDF
// documents of any number of pages, the text real text with the font
// embedded as a subset, and pictures (PNG, SVG) of pages placed on a sheet.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/page_writer.h"

namespace quillory {

// A PDF document whose bytes go to `sink` as cairo makes them.
std::unique_ptr<PageWriter> pdfPageWriter(ByteSink sink);

// The page face of the programs: its documents are pdfPageWriter's.
class CairoPageMaker : public PageMaker {
 public:
  std::unique_ptr<PageWriter> pdf(ByteSink sink) override { return pdfPageWriter(std::move(sink)); }
};

enum class PictureFormat { Png, Svg, Pdf };

// Pictures of a run are drawn at this resolution unless asked otherwise.
inline constexpr double PictureDotsPerInch = 150;

// Writes the sheet to `path` at `dotsPerInch` (PNG; SVG and PDF are drawn in
// points). Empty when it worked, otherwise what went wrong.
std::string writePicture(const Sheet& sheet, PictureFormat format, const std::string& path,
                         double dotsPerInch = PictureDotsPerInch);

}  // namespace quillory
