/*
 * Decodes terminal bytes one at a time with a small state machine: `state_` says which kind of
 * sequence is being read, and each byte is handled according to it. Parameter bytes gather in
 * `params_` until a final byte comes; then `finish_csi` or `finish_ss3` parses them, finds the
 * scan code in the tables and lets `make_key` work in the modifiers. A byte that cannot continue a
 * sequence goes back through `ground`, so it still counts as input. The caller must call `timeout`
 * when input pauses, or a held ESC stays unreported.
 */
#include "platform/console/key_decoder.h"

#include <array>
#include <optional>

#include "platform/console/cp437.h"

namespace console {

namespace {

struct FinalKey {
  char final_byte;
  std::uint8_t scan;
};

// ESC [ x and ESC O x, with x the final byte.
constexpr std::array<FinalKey, 10> kFinalKeys{{
    {'A', scan::kUp},
    {'B', scan::kDown},
    {'C', scan::kRight},
    {'D', scan::kLeft},
    {'H', scan::kHome},
    {'F', scan::kEnd},
    {'P', scan::kF1},
    {'Q', scan::kF1 + 1},
    {'R', scan::kF1 + 2},
    {'S', scan::kF1 + 3},
}};

// The numbers have gaps (no 16 or 22), so the table is searched by number; the scan code cannot be
// computed as an offset.
struct TildeKey {
  int number;
  std::uint8_t scan;
};

// ESC [ n ~ (vt220, xterm, rxvt, the Linux console).
constexpr std::array<TildeKey, 20> kTildeKeys{{
    {1, scan::kHome},    {2, scan::kInsert},   {3, scan::kDelete},  {4, scan::kEnd},
    {5, scan::kPageUp},  {6, scan::kPageDown}, {7, scan::kHome},    {8, scan::kEnd},
    {11, scan::kF1},     {12, scan::kF1 + 1},  {13, scan::kF1 + 2}, {14, scan::kF1 + 3},
    {15, scan::kF1 + 4}, {17, scan::kF1 + 5},  {18, scan::kF1 + 6}, {19, scan::kF1 + 7},
    {20, scan::kF1 + 8}, {21, scan::kF10},     {23, scan::kF11},    {24, scan::kF12},
}};

// ESC [ [ x on the Linux console: F1 to F5.
constexpr std::string_view kLinuxFinals = "ABCDE";

bool is_function_key(std::uint8_t s) { return s >= scan::kF1 && s <= scan::kF10; }

// The xterm modifier parameter (1 + shift 1, alt 2, ctrl 4) as PC flags.
std::uint8_t modifier_flags(int modifier) {
  // Parameters 0 and 1 both mean no modifier. 6 gives bits 5, which is Shift and Ctrl; bits above
  // 4 are ignored.
  int bits = modifier > 1 ? modifier - 1 : 0;
  std::uint8_t flags = 0;
  if (bits & 1) flags |= kFlagShift;
  if (bits & 2) flags |= kFlagAlt;
  if (bits & 4) flags |= kFlagCtrl;
  return flags;
}

// With several modifiers on F1 to F10, Ctrl picks the scan code before Alt, and Alt before Shift,
// while the flags keep them all. F3 (61) with modifier 6 has index 2 and becomes 94 + 2 = 96 with
// flags 6.
KeyEvent make_key(std::uint8_t s, int modifier) {
  std::uint8_t flags = modifier_flags(modifier);
  if (is_function_key(s)) {
    int index = s - scan::kF1;
    if (flags & kFlagCtrl)
      return extended_key(static_cast<std::uint8_t>(scan::kCtrlF1 + index), flags);
    if (flags & kFlagAlt)
      return extended_key(static_cast<std::uint8_t>(scan::kAltF1 + index), flags);
    if (flags & kFlagShift)
      return extended_key(static_cast<std::uint8_t>(scan::kShiftF1 + index), flags);
    return extended_key(s, flags);
  }
  // F11 and F12 lie outside the F1 to F10 range and keep their codes under modifiers. They must
  // return here, or they would get the cursor-block flag below.
  if (s == scan::kF11 || s == scan::kF12) return extended_key(s, flags);
  return extended_key(s, static_cast<std::uint8_t>(flags | kFlagExtended));
}

// Splits "a;b" into its numbers; missing ones are 0 (first) and 1 (modifier).
void parse_params(const std::string& params, int& first, int& modifier) {
  // An empty field leaves its default: "1;3" gives 1 and 3, while ";5" gives 0 and 5. Whatever
  // follows a second semicolon is not read.
  first = 0;
  modifier = 1;
  int* target = &first;
  bool any = false;
  int value = 0;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      // The cap keeps a long run of digits from overflowing int; 1000 is above every number in
      // `kTildeKeys`, so a capped first number matches no key there.
      if (value > 1000) value = 1000;
      any = true;
    } else if (c == ';') {
      if (any) *target = value;
      if (target == &modifier) return;
      target = &modifier;
      value = 0;
      any = false;
    } else {
      first = -1;  // private or intermediate bytes: not a key
      return;
    }
  }
  if (any) *target = value;
}

std::optional<std::uint8_t> final_scan(std::uint8_t final_byte) {
  for (const FinalKey& k : kFinalKeys)
    if (k.final_byte == static_cast<char>(final_byte)) return k.scan;
  return std::nullopt;
}

// The parameter range also takes in bytes such as '?' and '<', so a private sequence is read to
// its final byte before `parse_params` rejects it.
bool is_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool is_param(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }

}  // namespace

void KeyDecoder::ground(std::uint8_t byte, std::vector<KeyEvent>& out) {
  if (byte == 27) {
    state_ = State::escape;
  } else if (byte == 0) {
    // Ctrl+Space and line noise: no key.
  } else if (byte < 0x80) {
    out.push_back(char_key(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::utf8;
    // The lead byte gives the count of continuation bytes and the top bits. E2 95 90 starts with 2
    // left and value 2, then grows to 0x95 and 0x2550.
    utf8_left_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    utf8_cp_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
  }
  // Other bytes of 128 and up are not UTF-8 lead bytes: dropped.
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::ground:
      ground(byte, out);
      return;

    case State::escape:
      // '[' and 'O' are tested before the Alt+key cases, so Alt+[ and Alt+O can come only from
      // `timeout`.
      if (byte == '[') {
        state_ = State::csi;
        params_.clear();
      } else if (byte == 'O') {
        state_ = State::ss3;
        params_.clear();
      } else if (byte == 27) {
        // The state stays `escape`, because the second ESC may itself open a sequence.
        out.push_back(char_key(27));  // ESC ESC: the first was a lone Escape
      } else if (byte >= 'a' && byte <= 'z') {
        reset();
        out.push_back(extended_key(char_key(byte).scan, kFlagAlt));
      } else if (byte >= 'A' && byte <= 'Z') {
        reset();
        out.push_back(extended_key(char_key(byte).scan, kFlagAlt | kFlagCapsLock));
      } else if (byte == 127 || byte == 8) {
        reset();
        out.push_back(extended_key(scan::kBackspace, kFlagAlt));
      } else if (byte > 32 && byte < 127 && char_key(byte).scan != 0) {
        reset();
        out.push_back(extended_key(char_key(byte).scan, kFlagAlt));
      } else {
        // The reset must come before `ground`, which may set a new state: ESC followed by C3 gives
        // Escape and leaves a UTF-8 character begun.
        reset();
        out.push_back(char_key(27));
        ground(byte, out);
      }
      return;

    case State::csi:
      // '[' is also in the final-byte range, so the Linux form has to be tested first. After a
      // parameter, '[' is just an unknown final byte.
      if (params_.empty() && byte == '[') {
        state_ = State::csi_linux;
      } else if (is_param(byte)) {
        add_param(byte);
      } else if (is_final(byte)) {
        finish_csi(byte, out);
      } else {
        reset();
        ground(byte, out);
      }
      return;

    case State::csi_linux:
      if (is_final(byte)) {
        // The position in `kLinuxFinals` is the offset from F1: 'C' is at 2, so 59 + 2 = 61, F3.
        std::size_t i = kLinuxFinals.find(static_cast<char>(byte));
        reset();
        if (i != std::string_view::npos)
          out.push_back(extended_key(static_cast<std::uint8_t>(scan::kF1 + i)));
      } else {
        reset();
        ground(byte, out);
      }
      return;

    case State::csi_ignore:
      if (is_final(byte)) {
        reset();
      } else if (!is_param(byte)) {
        reset();
        ground(byte, out);
      }
      return;

    case State::ss3:
      if ((byte >= '0' && byte <= '9') || byte == ';') {
        add_param(byte);
      } else if (is_final(byte)) {
        finish_ss3(byte, out);
      } else {
        reset();
        ground(byte, out);
      }
      return;

    case State::utf8:
      // A byte that does not continue the character drops the unfinished part and is handled
      // afresh, so an ESC here still starts a sequence.
      if ((byte & 0xC0) != 0x80) {
        reset();
        ground(byte, out);
        return;
      }
      utf8_cp_ = (utf8_cp_ << 6) | (byte & 0x3F);
      if (--utf8_left_ == 0) {
        reset();
        if (auto code = unicode_to_cp437(utf8_cp_)) out.push_back(char_key(*code));
      }
      return;
  }
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, std::vector<KeyEvent>& out) {
  int first = 0;
  int modifier = 1;
  parse_params(params_, first, modifier);
  // `reset` clears `params_`, so it must follow the parsing. Done before the returns below, it
  // leaves the decoder in the ground state on each path.
  reset();
  if (first < 0) return;
  if (final_byte == '~') {
    for (const TildeKey& k : kTildeKeys)
      if (k.number == first) out.push_back(make_key(k.scan, modifier));
    return;
  }
  if (auto s = final_scan(final_byte)) out.push_back(make_key(*s, modifier));
}

// For ESC O 2 P the parser yields first 2 and modifier 1; the 2 is then moved to the modifier and
// the key is Shift+F1, scan code 84.
void KeyDecoder::finish_ss3(std::uint8_t final_byte, std::vector<KeyEvent>& out) {
  int first = 0;
  int modifier = 1;
  parse_params(params_, first, modifier);
  // ESC O 2 P: some terminals put the modifier alone before the final byte.
  if (modifier == 1 && first > 1) modifier = first;
  reset();
  if (first < 0) return;
  if (auto s = final_scan(final_byte)) out.push_back(make_key(*s, modifier));
}

void KeyDecoder::timeout(std::vector<KeyEvent>& out) {
  switch (state_) {
    case State::escape:
      out.push_back(char_key(27));
      break;
    case State::csi:
      // Once a parameter byte has followed ESC [, the bytes can no longer be a plain Alt+[, so
      // nothing is reported.
      if (params_.empty()) out.push_back(extended_key(char_key('[').scan, kFlagAlt));
      break;
    case State::ss3:
      if (params_.empty())
        out.push_back(extended_key(char_key('O').scan, kFlagAlt | kFlagCapsLock));
      break;
    default:
      break;
  }
  reset();
}

}  // namespace console
