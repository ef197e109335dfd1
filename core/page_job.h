// A job of pages: each label a page of one PDF document, made as the job
// goes, so that a job of thousands of copies never sits in memory whole.
// The page face (PageMaker) draws them; the print engine feeds the bytes to
// the device as it takes them.
#pragma once
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/label_design.h"
#include "core/print_engine.h"
#include "core/program_profile.h"
#include "platform/page_writer.h"

namespace quillory {

class PageBytes : public JobBytes {
 public:
  // Pages of `size` (pageSizeOf the job's design).
  PageBytes(const ProgramProfile& program, PageMaker& maker, PageSize size);
  ~PageBytes() override;
  PageBytes(const PageBytes&) = delete;
  PageBytes& operator=(const PageBytes&) = delete;

  std::string jobStart() override { return {}; }
  // The bytes the document has made by the time this label's page is in it.
  std::string labelBody(const LabelDesign& design) override;
  std::string labelEnd() override { return {}; }
  // The document closed: its end, or the first part of a long one.
  std::string jobEnd() override;
  // The next part of a long document end.
  std::string moreEnd() override;
  // A stopped job is still a whole document: it ends after the last page.
  std::string stopEnd() override { return jobEnd(); }
  bool cutsAhead() const override { return false; }
  std::optional<PageSize> pages() const override { return size_; }
  int failure() const override;

  // The whole document of the test label: one page.
  std::string testLabel(const LabelDesign& design);
  // What went wrong drawing the pages; empty while all is well.
  std::string error() const { return writer_->error(); }

 private:
  std::string taken();
  // Where the document's bytes go as they are made.
  void take(std::string_view bytes);

  const ProgramProfile& program_;
  PageSize size_;
  std::string made_;  // bytes the document made since they were last taken
  std::unique_ptr<PageWriter> writer_;
  bool finished_ = false;
  // The document's end while it is written: past a part's size it waits
  // in a temporary file (spill_), given back a part at a time.
  static constexpr std::size_t EndPart = 1 << 20;
  bool closing_ = false;
  std::FILE* spill_ = nullptr;
  bool spillFailed_ = false;  // the file took no more: the rest is in made_
  bool spillLost_ = false;    // the file cannot be read back
};

// The size of a job's pages, the label on its stock (inches).
PageSize pageSizeOf(const ProgramProfile& program, const LabelDesign& design);

}  // namespace quillory
