#pragma once
// Upper-casing as DOS does it: the ASCII letters a to z only; every other
// byte (code-page characters included) stays as it is.

#include <string>
#include <string_view>

namespace dos {

inline char upper_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

inline std::string upper_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_char(c);
  return out;
}

}  // namespace dos
