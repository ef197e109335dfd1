// A job of pages: each label a page of one PDF document, made as the job
// goes, so that a job of thousands of copies never sits in memory whole.
// The page face (PageMaker) draws them; the print engine feeds the bytes to
// the device as it takes them.
#pragma once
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

  std::string jobStart() override { return {}; }
  // The bytes the document has made by the time this label's page is in it.
  std::string labelBody(const LabelDesign& design) override;
  std::string labelEnd() override { return {}; }
  // The document closed.
  std::string jobEnd() override;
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

  const ProgramProfile& program_;
  PageSize size_;
  std::string made_;  // bytes the document made since they were last taken
  std::unique_ptr<PageWriter> writer_;
  long pagesAdded_ = 0;
  bool finished_ = false;

  static constexpr std::size_t EndBytesPerPage = 128;
  static constexpr std::size_t EndBytesBesidePages = 256 * 1024;
};

// The size of a job's pages, the label on its stock (inches).
PageSize pageSizeOf(const ProgramProfile& program, const LabelDesign& design);

}  // namespace quillory
