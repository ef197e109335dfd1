// Pages made one label at a time into one document.
#include "core/page_job.h"

#include <cstdio>

#include "core/label_page.h"
#include "platform/failure_numbers.h"

namespace quillory {

PageBytes::PageBytes(const ProgramProfile& program, PageMaker& maker, PageSize size)
    : program_(program),
      size_(size),
      writer_(maker.pdf([this](std::string_view bytes) { take(bytes); })) {}

PageBytes::~PageBytes() {
  if (spill_) std::fclose(spill_);
}

void PageBytes::take(std::string_view bytes) {
  made_.append(bytes);
  if (!closing_ || made_.size() < EndPart || spillFailed_) return;
  // What closing the document writes grows with its pages (their entries in
  // the cross-reference table and the page tree, about 90 bytes a page):
  // megabytes for a long job, all written at once. It waits in a file of
  // its own, not in memory, until the device takes it part by part.
  if (!spill_) {
    spill_ = std::tmpfile();
    // Unbuffered: what a write took is in the file, so that a disk that
    // fills up loses nothing.
    if (spill_) std::setvbuf(spill_, nullptr, _IONBF, 0);
  }
  const std::size_t written = spill_ ? std::fwrite(made_.data(), 1, made_.size(), spill_) : 0;
  made_.erase(0, written);
  // Without room on the disk the rest waits in memory, after what went to
  // the file.
  if (!made_.empty()) spillFailed_ = true;
}

std::string PageBytes::taken() {
  std::string bytes;
  bytes.swap(made_);
  return bytes;
}

std::string PageBytes::labelBody(const LabelDesign& design) {
  writer_->add(labelPage(program_, design));
  return taken();
}

std::string PageBytes::jobEnd() {
  if (!finished_) {
    closing_ = true;
    writer_->finish();
    closing_ = false;
    // A file that cannot be read back is as good as none: what it holds is
    // lost, and so is the document.
    if (spill_ && std::fseek(spill_, 0, SEEK_SET) != 0) spillLost_ = true;
  }
  finished_ = true;
  return moreEnd();
}

std::string PageBytes::moreEnd() {
  if (!spill_) return taken();
  std::string part(EndPart, '\0');
  const std::size_t n = spillLost_ ? 0 : std::fread(part.data(), 1, part.size(), spill_);
  if (n != 0) {
    part.resize(n);
    return part;
  }
  if (std::ferror(spill_)) spillLost_ = true;
  std::fclose(spill_);
  spill_ = nullptr;
  return spillLost_ ? std::string() : taken();
}

int PageBytes::failure() const {
  return writer_->error().empty() && !spillLost_ ? failures::None : failures::DeviceFault;
}

std::string PageBytes::testLabel(const LabelDesign& design) {
  writer_->add(testLabelPage(program_, design));
  std::string all = taken() + jobEnd();
  for (std::string more; !(more = moreEnd()).empty();) all += more;
  return all;
}

PageSize pageSizeOf(const ProgramProfile& program, const LabelDesign& design) {
  const Page page = labelPage(program, design);
  return {page.width, page.height};
}

}  // namespace quillory
