/*
 * Answers questions about the label programs from a fixed table of entries. The sentences that
 * name programs or file types pick one field of each entry and share one helper to join them.
 * Functions that take a list use the whole table unless the caller passes another.
 */
#include "programs/program_list.h"

#include <vector>

#include "platform/dos_file_name.h"
#include "platform/help_text.h"
#include "programs/program_table.h"

namespace quillory {
namespace {

template <typename Part>
std::string listed(ProgramList list, Part part) {
  std::vector<std::string> items;
  for (const ProgramEntry* p : list) items.emplace_back(part(*p));
  return oneOf(items);
}

// "man stripa" for the page "stripa.1".
std::string manCommand(const ProgramEntry& p) {
  // A page name without a dot is kept whole, as rfind then gives npos.
  return "man " + std::string(p.manPage.substr(0, p.manPage.rfind('.')));
}

}  // namespace

ProgramList programList() {
  return programs::all;
}

const ProgramEntry* programEntryNamed(std::string_view name, ProgramList list) {
  for (const ProgramEntry* p : list)
    if (dosname::equalIgnoringCase(p->name, name)) return p;
  return nullptr;
}

std::string programNamesText(ProgramList list) {
  return listed(list, [](const ProgramEntry& p) { return p.name; });
}

std::string fileTypesText(ProgramList list) {
  return listed(list, [](const ProgramEntry& p) { return p.fileType; });
}

// The list must not be empty, as its first entry is read unconditionally.
std::string manualText(const ProgramEntry& program, ProgramList list) {
  const ProgramEntry& first = *list.front();
  if (program.manPage == first.manPage)
    return "Full documentation, with the hand-over file, drives and printer targets:\n" +
           manCommand(program) + "\n";
  return fillParagraph("Full documentation: " + manCommand(program) +
                       "; the hand-over file, drives and printer targets: " + manCommand(first));
}

}  // namespace quillory
