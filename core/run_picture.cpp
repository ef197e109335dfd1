#include "core/run_picture.h"

#include <algorithm>
#include <cmath>

namespace quillory {
namespace {

constexpr double HoleEvery = 0.5;  // pin-feed holes, along the stock
constexpr double HoleSize = 5.0 / 32;

void addMargin(Sheet& s, double left, double top, double height) {
  s.boxes.push_back({.kind = Sheet::Box::Kind::Margin,
                     .left = left,
                     .top = top,
                     .width = PinFeedMargin,
                     .height = height});
  const double holeLeft = left + (PinFeedMargin - HoleSize) / 2;
  for (double y = top + (HoleEvery - HoleSize) / 2; y + HoleSize <= top + height; y += HoleEvery)
    s.boxes.push_back({.kind = Sheet::Box::Kind::Hole,
                       .left = holeLeft,
                       .top = y,
                       .width = HoleSize,
                       .height = HoleSize});
}

}  // namespace

Sheet runPicture(const std::vector<Page>& labels) {
  Sheet s;
  const std::size_t count = std::min(labels.size(), PictureLabels);
  double labelWidth = 1, pitch = 1.0 / 6;
  for (std::size_t i = 0; i < count; ++i) {
    labelWidth = std::max(labelWidth, labels[i].width);
    pitch = std::max(pitch, labels[i].height);
  }
  const auto perColumn =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(ColumnHeight / pitch + 1e-9)));
  const std::size_t columns = std::max<std::size_t>(1, (count + perColumn - 1) / perColumn);
  const double stockWidth = labelWidth + 2 * PinFeedMargin;
  const double columnHeight = static_cast<double>(std::min(count, perColumn)) * pitch;
  s.width = 2 * SheetBorder + static_cast<double>(columns) * stockWidth +
            static_cast<double>(columns - 1) * SheetBorder;
  s.height = 2 * SheetBorder + std::max(columnHeight, pitch);
  for (std::size_t c = 0; c < columns; ++c) {
    const double left = SheetBorder + static_cast<double>(c) * (stockWidth + SheetBorder);
    const std::size_t first = c * perColumn;
    const std::size_t inColumn = std::min(perColumn, count - std::min(count, first));
    const double height = static_cast<double>(std::max<std::size_t>(inColumn, 1)) * pitch;
    addMargin(s, left, SheetBorder, height);
    addMargin(s, left + PinFeedMargin + labelWidth, SheetBorder, height);
    s.boxes.push_back({.kind = Sheet::Box::Kind::Edge,
                       .left = left,
                       .top = SheetBorder,
                       .width = stockWidth,
                       .height = height});
    for (std::size_t i = 0; i < inColumn; ++i) {
      const Page& page = labels[first + i];
      const double top = SheetBorder + static_cast<double>(i) * pitch;
      s.boxes.push_back({.kind = Sheet::Box::Kind::Edge,
                         .left = left + PinFeedMargin,
                         .top = top,
                         .width = page.width,
                         .height = page.height - LabelGap});
      s.pages.push_back({.page = page, .left = left + PinFeedMargin, .top = top});
    }
  }
  return s;
}

}  // namespace quillory
