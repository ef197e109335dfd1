// A program's label file as the save and load steps see it: the records
// drawn from the LabelDesign and put back, the drive-test file, and which
// typed names may name a label file.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "core/label_design.h"

namespace quillory {

// The texts of the records, in the order of `layout`.
std::vector<std::string> recordsOf(const LabelDesign& d, const std::vector<DesignField>& layout);
// Replaces every field of `layout` with its record; `records` holds one text
// for each field, so a design is never left half replaced.
void putRecords(LabelDesign& d, const std::vector<DesignField>& layout,
                const std::vector<std::string>& records);

// The drive-test file of the data path check: "INTAL" + the file type.
inline constexpr std::string_view TestFileName = "INTAL";
std::string testFileOf(std::string_view fileType);
// "Q" or "q": the name that leaves the save or load.
bool isQuitName(std::string_view name);
// Whether a typed name can name a label file of the data directory: a DOS
// name part (1 to 8 characters, no blanks, control bytes, "\", "/", ":",
// ".", "*", "?" and the like) that is not a device name such as PRN or LPT1.
bool isUsableLabelName(std::string_view name);
// Whether a save may write under the name: a usable name other than the
// drive-test file, which the next data path check would empty.
bool isSavableLabelName(std::string_view name);

}  // namespace quillory
