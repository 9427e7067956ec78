/*
 * Turns character codes into PC key events and plays back scripted keys. `char_key` first settles
 * the codes that have a key of their own, then Ctrl+letter, and looks up the rest in a US keyboard
 * table. `MemoryKeyboard::type` queues its events through `char_key`, and `poll` takes them from
 * the front.
 */
#include "platform/console/key_event.h"

#include <array>
#include <string_view>

namespace console {

namespace {

struct ScanRow {
  std::uint8_t scan;
  std::string_view chars;  // the characters this key gives, plain and shifted
};

// The US main block: which key gives which character.
constexpr std::array<ScanRow, 47> kMainBlock{{
    {2, "1!"},  {3, "2@"},   {4, "3#"},  {5, "4$"},  {6, "5%"},  {7, "6^"},  {8, "7&"},
    {9, "8*"},  {10, "9("},  {11, "0)"}, {12, "-_"}, {13, "=+"}, {16, "qQ"}, {17, "wW"},
    {18, "eE"}, {19, "rR"},  {20, "tT"}, {21, "yY"}, {22, "uU"}, {23, "iI"}, {24, "oO"},
    {25, "pP"}, {26, "[{"},  {27, "]}"}, {30, "aA"}, {31, "sS"}, {32, "dD"}, {33, "fF"},
    {34, "gG"}, {35, "hH"},  {36, "jJ"}, {37, "kK"}, {38, "lL"}, {39, ";:"}, {40, "'\""},
    {41, "`~"}, {43, "\\|"}, {44, "zZ"}, {45, "xX"}, {46, "cC"}, {47, "vV"}, {48, "bB"},
    {49, "nN"}, {50, "mM"},  {51, ",<"}, {52, ".>"}, {53, "/?"},
}};

// Gives 0 for a character on none of these keys, such as 130; `char_key` passes that on as an
// unknown scan code.
std::uint8_t scan_of(std::uint8_t ch) {
  for (const ScanRow& row : kMainBlock)
    if (row.chars.find(static_cast<char>(ch)) != std::string_view::npos) return row.scan;
  return 0;
}

}  // namespace

std::string KeyEvent::text() const {
  if (ch != 0) return std::string(1, static_cast<char>(ch));
  // The braces build a two-character string that keeps the zero byte: cursor up gives 0, then 72.
  return std::string{'\0', static_cast<char>(scan)};
}

KeyEvent char_key(std::uint8_t ch) {
  switch (ch) {
    case 27:
      return {27, scan::kEscape, 0};
    case 8:
    case 127:
      return {8, scan::kBackspace, 0};
    case 9:
      return {9, scan::kTab, 0};
    case 13:
    case 10:
      return {13, scan::kEnter, 0};
    case ' ':
      return {' ', scan::kSpace, 0};
    default:
      break;
  }
  // Codes 8, 9, 10 and 13 have already returned above, so they never count as Ctrl+letter. Code 3
  // maps to 'c', scan code 46, with the Ctrl flag.
  if (ch >= 1 && ch <= 26) return {ch, scan_of(static_cast<std::uint8_t>('a' + ch - 1)), kFlagCtrl};
  return {ch, scan_of(ch), 0};
}

void MemoryKeyboard::type(std::string_view text) {
  for (unsigned char c : text) keys_.push_back(char_key(c));
}

std::optional<KeyEvent> MemoryKeyboard::poll() {
  if (keys_.empty()) return std::nullopt;
  KeyEvent k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace console
