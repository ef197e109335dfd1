// LABEL as a name of the data directory or as a host path.
#include "qlry_print/label_lookup.h"

#include <algorithm>

#include "core/label_file_format.h"
#include "platform/cp437.h"
#include "platform/dos_file_name.h"
#include "platform/failure_numbers.h"
#include "platform/posix/posix_label_store.h"
#include "programs/program_list.h"
#include "qlry_print/bad_input.h"

namespace quillory::qprint {
namespace {

// The data directory as the programs show it: C:\LABELS\, or C:\ alone.
std::string dataDirectoryText(const HandoverBlock& b) {
  return b.dataDrive() + ":\\" + (b.dataDir().empty() ? std::string() : b.dataDir() + "\\");
}

// Both the directory listing and the record reading get their place from here. A drive of "" or
// "CD" becomes '\0', so such a block goes on to the store, and it is the store's failure number
// that ends the lookup.
DataDirectory dataDirectoryOf(const HandoverBlock& b) {
  // A drive that is not one letter is never ready, as in the programs.
  return DataDirectory{b.dataDrive().size() == 1 ? b.dataDrive()[0] : '\0', b.dataDir()};
}

// Names and directory texts are joined as code page 437 and converted here once, on their way into
// a message. Host paths do not go through it, as they are used just as they were typed.
std::string shown(const std::string& cp437Text) {
  return cp437::toUtf8(cp437Text);
}

FoundLabel loaded(const PrintProgram& p, const std::vector<std::string>& records,
                  std::string fileName) {
  FoundLabel found{&p, p.emptyDesign(), std::move(fileName)};
  // The records go into an empty design of the program's own, laid out by its record list;
  // preparing for print comes last because it works on the filled design.
  putRecords(found.design, p.records(), records);
  p.prepareForPrinting(found.design);
  return found;
}

FoundLabel fromPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot counts only in the last part of the path: in /data.d/box the dot is at 5 and the slash
  // at 7, so the file has no type and is refused. The caller passes only texts with a slash, so
  // `slash` is a real position.
  const PrintProgram* p = dot != std::string::npos && dot > slash
                              ? PrintProgram::forFileType(path.substr(dot))
                              : nullptr;
  if (!p) throw BadInput(path + ": not a label file (" + fileTypesText() + ")");
  std::vector<std::string> records;
  if (int n = readRecordFile(path, p->records().size(), records))
    throw BadInput(path + ": " + failureText(n));
  FoundLabel found = loaded(*p, records, path);
  found.hostPath = path;
  return found;
}

FoundLabel fromDataDirectory(const std::string& typed, const HandoverFile& h) {
  // Names are code page 437 on the data drive and UTF-8 on the command line
  // and in messages.
  const std::string label = cp437::fromUtf8(typed).value_or(typed);
  const std::string dirText = dataDirectoryText(h.block);
  PosixLabelStore store(h.mounts);
  const DataDirectory where = dataDirectoryOf(h.block);
  std::string base = label;
  std::vector<const PrintProgram*> candidates = PrintProgram::all();
  // The type starts at the first dot, so A.B.C asks for type .B.C and base A. Without a dot every
  // program stays a candidate.
  if (std::size_t dot = label.find('.'); dot != std::string::npos) {
    const PrintProgram* p = PrintProgram::forFileType(label.substr(dot));
    if (!p) throw BadInput(shown(dirText + label) + ": not a label file (" + fileTypesText() + ")");
    base = label.substr(0, dot);
    candidates = {p};
  }
  if (!isUsableLabelName(base))
    throw BadInput(shown(dirText + label) + ": " + failureText(failures::BadFileName));

  // Among the label files the load step would list, those of this name.
  std::vector<const PrintProgram*> matches;
  for (const PrintProgram* p : candidates) {
    FileNameList names;
    if (int n = store.listNames(where, std::string(p->fileType()), names))
      throw BadInput(shown(dirText) + ": " + failureText(n));
    // The comparison is exact and the wanted name is in upper case, so box finds BOX plus the
    // type.
    const std::string wanted = dosname::upperCase(base) + std::string(p->fileType());
    bool listed = false;
    for (std::size_t i = 0; i < names.size() && !listed; ++i) listed = names[i] == wanted;
    if (listed) matches.push_back(p);
  }
  if (matches.empty()) {
    if (candidates.size() == 1)
      throw BadInput(
          shown(dirText + dosname::upperCase(base) + std::string(candidates.front()->fileType())) +
          ": " + failureText(failures::FileNotFound));
    std::string types;
    for (const PrintProgram* p : candidates)
      types += (types.empty() ? "" : ", ") + std::string(p->fileType());
    throw BadInput(shown(dirText + dosname::upperCase(base)) + " (" + types +
                   "): " + failureText(failures::FileNotFound));
  }
  // Only a name typed without its type can get here; no program takes precedence over another.
  if (matches.size() > 1) {
    std::string list;
    for (const PrintProgram* p : matches)
      list += (list.empty() ? "" : ", ") + dosname::upperCase(base) + std::string(p->fileType());
    throw BadInput(shown(dirText + dosname::upperCase(base)) +
                   ": more than one label of that name: " + shown(list) + " (give the file type)");
  }
  const PrintProgram& p = *matches.front();
  const std::string fileName = dosname::upperCase(base) + std::string(p.fileType());
  std::vector<std::string> records;
  if (int n = store.readRecords(where, fileName, p.records().size(), records))
    throw BadInput(shown(dirText + fileName) + ": " + failureText(n));
  FoundLabel found = loaded(p, records, shown(dirText + fileName));
  // Having no host path does not stop the print: the name shown in messages stands in for it, so
  // hostPath need not be a path that opens.
  if (store.hostPathOf(where, fileName, found.hostPath) != 0) found.hostPath = found.fileName;
  return found;
}

}  // namespace

FoundLabel findLabel(const std::string& label, const HandoverFile& handover) {
  // One slash anywhere decides: ./BOX with its type is a host file, BOX alone is sought in the
  // data directory.
  if (label.find('/') != std::string::npos) return fromPath(label);
  return fromDataDirectory(label, handover);
}

}  // namespace quillory::qprint
