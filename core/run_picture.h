// The first labels of a run as a picture shows them: on their stock, at
// their true proportions, between the stock's pin-feed margins, with the
// gaps between labels; a long run's labels in columns of stock side by side.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/page.h"

namespace quillory {

// How many labels a picture of a run shows at most.
inline constexpr std::size_t PictureLabels = 50;

// The stock around the labels (inches).
inline constexpr double PinFeedMargin = 0.5;  // each side, holes in it
inline constexpr double LabelGap = 1.0 / 16;  // of the label's pitch, between labels
inline constexpr double ColumnHeight = 10;    // a column of stock is no taller
inline constexpr double SheetBorder = 0.25;

// The labels' pages (the first PictureLabels of them) laid on their stock.
Sheet runPicture(const std::vector<Page>& labels);

}  // namespace quillory
