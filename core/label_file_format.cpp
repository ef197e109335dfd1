// The label file's records and names.
#include "core/label_file_format.h"

#include "platform/dos_file_name.h"

namespace quillory {

// Copies each text in layout order; putRecords relies on the same order to put them back.
std::vector<std::string> recordsOf(const LabelDesign& d, const std::vector<DesignField>& layout) {
  std::vector<std::string> records;
  records.reserve(layout.size());
  for (DesignField f : layout) records.push_back(fieldOf(d, f));
  return records;
}

void putRecords(LabelDesign& d, const std::vector<DesignField>& layout,
                const std::vector<std::string>& records) {
  // Stops at the shorter list, so neither is read past its end.
  for (std::size_t i = 0; i < layout.size() && i < records.size(); ++i)
    fieldOf(d, layout[i]) = records[i];
}

std::string testFileOf(std::string_view fileType) {
  return std::string(TestFileName) + std::string(fileType);
}

bool isQuitName(std::string_view name) {
  return name == "Q" || name == "q";
}

bool isUsableLabelName(std::string_view name) {
  return dosname::isBaseName(name);
}

// Case is ignored because DOS ignores it: "intal" plus the file type would be the drive-test file,
// so it is refused here.
bool isSavableLabelName(std::string_view name) {
  return isUsableLabelName(name) && !dosname::equalIgnoringCase(name, TestFileName);
}

}  // namespace quillory
