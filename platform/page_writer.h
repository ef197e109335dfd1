// A document of pages made one page at a time, its bytes handed to a sink
// as they are made, so a long job never sits in memory whole.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/page.h"

namespace quillory {

class PageWriter {
 public:
  virtual ~PageWriter() = default;
  // Adds one page; its bytes may reach the sink now or with later pages.
  virtual void add(const Page& page) = 0;
  // Ends the document: the rest of its bytes go to the sink. A document
  // finished after any number of pages (none included) is whole.
  virtual void finish() = 0;
  // Empty while all is well; what went wrong otherwise (the font not found,
  // the drawing library out of memory).
  virtual std::string error() const = 0;
};

using ByteSink = std::function<void(std::string_view)>;

// The page face: makes PDF documents.
class PageMaker {
 public:
  virtual ~PageMaker() = default;
  // A PDF document whose bytes go to `sink` as they are made.
  virtual std::unique_ptr<PageWriter> pdf(ByteSink sink) = 0;
};

}  // namespace quillory
