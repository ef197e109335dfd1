// What a DOS file name can hold: a name part of 1 to 8 characters and a type
// of up to 3, neither with blanks, control bytes or the characters that DOS
// keeps for itself, and no device name (CON, PRN, LPT1 and the like) as the
// name part. Letter case is that of DOS: A to Z and the letters of code page
// 437 that have both cases (cp437::upperCase).
#pragma once
#include <string>
#include <string_view>

namespace quillory::dosname {

// Whether `c` may stand in a DOS name: codes 33 to 255 except DEL and
// " * + , . / : ; < = > ? [ \ ] |.
bool isNameCharacter(unsigned char c);
// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, in any case.
bool isDeviceName(std::string_view base);
// A name part: 1 to 8 name characters, not a device name.
bool isBaseName(std::string_view base);
// A whole name "NAME.TYP" or "NAME": a name part, then "." and 1 to 3 name
// characters when a type is given.
bool isFileName(std::string_view name);

std::string upperCase(std::string_view text);
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace quillory::dosname
