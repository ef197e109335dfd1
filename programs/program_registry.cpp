// The profiles of the programs of the list, in its order.
#include "programs/program_registry.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "programs/program_profiles.h"

namespace quillory {
namespace {

// Texts of different length are unequal. The casts matter because std::toupper is undefined for
// negative char values.
bool sameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

// `key` picks the profile field to compare, so the searches by file type and by name share this
// loop; the first match wins.
template <typename Key>
const ProgramProfile* find(std::string_view wanted, Key key) {
  for (const ProgramProfile* p : labelPrograms())
    if (sameLetters(key(*p), wanted)) return p;
  return nullptr;
}

}  // namespace

std::span<const ProgramProfile* const> labelPrograms() {
  // Built at the first call and kept for the life of the program, so the returned span stays
  // valid.
  static const auto all = [] {
    std::array<const ProgramProfile*, programs::profiles.size()> list{};
    // The table holds functions that return profiles, and each is called here once.
    std::ranges::transform(programs::profiles, list.begin(),
                           [](const ProgramProfile& (*profile)()) { return &profile(); });
    return list;
  }();
  return all;
}

const ProgramProfile* programForFileType(std::string_view fileType) {
  return find(fileType, [](const ProgramProfile& p) { return p.fileType; });
}

const ProgramProfile* programNamed(std::string_view name) {
  return find(name, [](const ProgramProfile& p) { return p.name; });
}

}  // namespace quillory
