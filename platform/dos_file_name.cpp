// The rules of DOS file names.
#include "platform/dos_file_name.h"

#include "platform/cp437.h"

namespace quillory::dosname {
namespace {

constexpr std::string_view Reserved = "\"*+,./:;<=>?[\\]|";

char upper(char c) {
  return cp437::upperCase(c);
}

// True for an empty text, so callers test for emptiness themselves.
bool allNameCharacters(std::string_view s) {
  for (char c : s)
    if (!isNameCharacter(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

bool isNameCharacter(unsigned char c) {
  if (c <= 32 || c == 127) return false;
  return Reserved.find(static_cast<char>(c)) == std::string_view::npos;
}

// COM and LPT need exactly one digit from 1 to 9 after them: "COM0" and "COM10" are ordinary
// names.
bool isDeviceName(std::string_view base) {
  std::string u = upperCase(base);
  if (u == "CON" || u == "PRN" || u == "AUX" || u == "NUL") return true;
  if (u.size() == 4 && (u.starts_with("COM") || u.starts_with("LPT")))
    return u[3] >= '1' && u[3] <= '9';
  return false;
}

bool isBaseName(std::string_view base) {
  return !base.empty() && base.size() <= 8 && allNameCharacters(base) && !isDeviceName(base);
}

// Splits at the first ".". As "." is no name character, "A.B.C" fails on its type "B.C", and
// "NAME." fails on an empty one. The device check covers the name part alone: "CON.TXT" is
// refused, "A.CON" passes.
bool isFileName(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return isBaseName(name);
  std::string_view type = name.substr(dot + 1);
  return isBaseName(name.substr(0, dot)) && !type.empty() && type.size() <= 3 &&
         allNameCharacters(type);
}

std::string upperCase(std::string_view text) {
  std::string u(text);
  for (char& c : u) c = upper(c);
  return u;
}

// Lengths are compared first, so one index fits both texts.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

}  // namespace quillory::dosname
