// A label as a page for a page printer: the page's size and each printed
// line's text, where it stands and how wide its characters are. Inches
// throughout; the page's top left corner is (0, 0).
#pragma once
#include <string>
#include <vector>

namespace quillory {

struct PageLine {
  std::string text;     // code page 437 bytes, as the raw printer gets them
  double left;          // where the first character's cell begins
  double top;           // the top of the line's band
  double baseline;      // where the characters stand, below the page's top
  double charsPerInch;  // the advance of every character is 1 / charsPerInch
};

struct Page {
  double width = 0;
  double height = 0;
  std::vector<PageLine> lines;  // only lines with something on them
};

// A picture: pages placed on a sheet, with lines and boxes around them.
struct Sheet {
  double width = 0;  // inches
  double height = 0;
  struct Placed {
    Page page;
    double left;  // where the page's top left corner is on the sheet
    double top;
  };
  std::vector<Placed> pages;
  // What is drawn under the pages, in inches: the stock's edges, its
  // pin-feed margins and their holes.
  struct Box {
    enum class Kind { Edge, Margin, Hole };  // Hole: the circle inside the box
    Kind kind;
    double left, top, width, height;
  };
  std::vector<Box> boxes;
};

// How tall a printed line's band is: printers feed 6 lines an inch.
inline constexpr double LinesPerInch = 6.0;

}  // namespace quillory
