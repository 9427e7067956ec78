#pragma once
// The PC's character set (code page 437) against Unicode, as a table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace console {

// The glyph the PC shows for a code. Codes 1 to 31 and 127 are the PC's
// picture characters (so 16 is a right-pointing triangle, 24 an up arrow);
// code 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t code);
// The same glyph encoded as UTF-8.
std::string cp437_to_utf8(std::uint8_t code);
// The code whose glyph is `cp`, for the codes 32 and up (control codes are
// never produced), or nothing when the PC cannot show it.
std::optional<std::uint8_t> unicode_to_cp437(char32_t cp);
// UTF-8 for one code point.
void append_utf8(std::string& out, char32_t cp);
// A UTF-8 text (a host file name) in CP437: ASCII as it is, every other
// character as its code, or `unknown` for one the PC cannot show and for
// each byte that is not part of a well-formed UTF-8 character.
std::string utf8_to_cp437(std::string_view text, char unknown = '?');

}  // namespace console
