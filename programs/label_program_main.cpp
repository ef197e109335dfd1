/*
 * Starts a label program from its profile. The profile's name finds its entry in the list of
 * programs, and the help texts are made from that entry. The host then gets both the help and a
 * callback that runs the designer.
 */
#include "programs/label_program_main.h"

#include <cstdio>
#include <string>

#include "core/startup.h"
#include "platform/terminal/program_host.h"
#include "programs/program_list.h"

namespace quillory {

int labelProgramMain(int argc, char** argv, const ProgramProfile& profile) {
  // Each profile takes its name from its entry, so the entry is there.
  const ProgramEntry* entry = programEntryNamed(profile.name);
  if (!entry) {
    // A string_view need not end in a zero byte, so its length is passed along.
    std::fprintf(stderr, "%.*s: not in the list of programs\n",
                 static_cast<int>(profile.name.size()), profile.name.data());
    return StatusFatal;
  }
  const std::string summary = std::string(entry->summary) + "\n";
  const std::string manual = manualText(*entry);
  const LabelProgramHelp help{.name = entry->folder, .summary = summary, .manual = manual};
  return hostLabelProgram(argc, argv, help,
                          [&profile](Platform& platform, const HandoverBlock& block) {
                            return runLabelProgram(platform, block, profile);
                          });
}

}  // namespace quillory
