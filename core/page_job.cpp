// Pages made one label at a time into one document.
#include "core/page_job.h"

#include "core/label_page.h"
#include "platform/failure_numbers.h"

namespace quillory {

PageBytes::PageBytes(const ProgramProfile& program, PageMaker& maker, PageSize size)
    : program_(program),
      size_(size),
      writer_(maker.pdf([this](std::string_view bytes) { made_.append(bytes); })) {}

std::string PageBytes::taken() {
  std::string bytes;
  bytes.swap(made_);
  return bytes;
}

std::string PageBytes::labelBody(const LabelDesign& design) {
  writer_->add(labelPage(program_, design));
  ++pagesAdded_;
  return taken();
}

std::string PageBytes::jobEnd() {
  if (!finished_) {
    // What closing the document writes grows with its pages (their entries
    // in the cross-reference table and the page tree, about 90 bytes a
    // page) beside the embedded font: room made for it at once, so that it
    // is not copied again and again as it grows. Room not written to takes
    // no memory.
    made_.reserve(made_.size() + static_cast<std::size_t>(pagesAdded_) * EndBytesPerPage +
                  EndBytesBesidePages);
    writer_->finish();
  }
  finished_ = true;
  return taken();
}

int PageBytes::failure() const {
  return writer_->error().empty() ? failures::None : failures::DeviceFault;
}

std::string PageBytes::testLabel(const LabelDesign& design) {
  writer_->add(testLabelPage(program_, design));
  ++pagesAdded_;
  return taken() + jobEnd();
}

PageSize pageSizeOf(const ProgramProfile& program, const LabelDesign& design) {
  const Page page = labelPage(program, design);
  return {page.width, page.height};
}

}  // namespace quillory
