/*
 * Checks the renderer and the character tables beneath it by comparing exact bytes. The CP437
 * tests take the system's iconv as their reference, so a mistake in the project's own table cannot
 * confirm itself. The renderer tests feed a Screen to a Renderer and read the string that comes
 * back, with no terminal involved. A Renderer remembers its last frame, so within a test the order
 * of the frame() calls decides what each one returns.
 */
#include "platform/console/renderer.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "platform/console/cp437.h"

namespace console {
namespace {

// The system's own CP437 converter, as an independent reference.
std::string iconv_cp437(unsigned char code) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "?";
  char in[1] = {static_cast<char>(code)};
  char out[8] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  // The result is not checked: the distance op has moved gives the length, so a failed conversion
  // comes back as an empty string.
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return std::string(out, static_cast<size_t>(op - out));
}

TEST(Cp437, UpperHalfMatchesTheSystemConverter) {
  // Stops here when the converter is missing, or all 128 comparisons below would fail against "?".
  ASSERT_NE(iconv_cp437(0xB0), "?") << "no CP437 converter on this system";
  for (int code = 128; code < 256; ++code)
    EXPECT_EQ(cp437_to_utf8(static_cast<std::uint8_t>(code)),
              iconv_cp437(static_cast<unsigned char>(code)))
        << "code " << code;
}

TEST(Renderer, ShowsEveryUpperHalfCodeAsItsUnicodeCharacter) {
  Screen s;
  std::string codes;
  for (int code = 128; code < 256; ++code) codes.push_back(static_cast<char>(code));
  // The 128 codes are wider than a row: 128 to 207 fill the 80 columns of row 3, and 208 to 255
  // take 48 cells of row 4. One colour throughout keeps escape sequences out of each run, so a
  // plain find() can match it whole.
  s.put(3, 1, codes.substr(0, 80), colour(7, 0));
  s.put(4, 1, codes.substr(80), colour(7, 0));
  Renderer r;
  std::string out = r.frame(s);
  std::string row3, row4;
  for (int code = 128; code < 208; ++code) row3 += iconv_cp437(static_cast<unsigned char>(code));
  for (int code = 208; code < 256; ++code) row4 += iconv_cp437(static_cast<unsigned char>(code));
  EXPECT_NE(out.find(row3), std::string::npos);
  EXPECT_NE(out.find(row4), std::string::npos);
}

TEST(Cp437, PictureCharactersAndReverseMapping) {
  EXPECT_EQ(cp437_to_utf8(16), "\u25BA");
  EXPECT_EQ(cp437_to_utf8(24), "\u2191");
  EXPECT_EQ(cp437_to_utf8(25), "\u2193");
  EXPECT_EQ(cp437_to_utf8('A'), "A");
  EXPECT_EQ(unicode_to_cp437(U'\u2550'), 205);
  EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 130);
  EXPECT_FALSE(unicode_to_cp437(U'\u4E00').has_value());
  // A round trip that holds for each code also proves that no two of them share a Unicode
  // character.
  for (int code = 32; code < 256; ++code)
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(static_cast<std::uint8_t>(code))), code);
}

TEST(Renderer, AttributesBecomeAnsiColours) {
  struct Case {
    Attr attr;
    const char* sgr;
  } cases[] = {
      {colour(7, 0), "\x1b[0;37;40m"},      {colour(9, 0), "\x1b[0;94;40m"},  // light blue
      {colour(12, 0), "\x1b[0;91;40m"},                                       // light red
      {colour(14, 0), "\x1b[0;93;40m"},                                       // yellow
      {colour(23, 0), "\x1b[0;5;37;40m"},                                     // blinking light grey
      {colour(16, 15), "\x1b[0;5;30;107m"},  // blinking black on bright white
      {colour(0, 7), "\x1b[0;30;47m"},      {pc_attr(0x1E), "\x1b[0;93;44m"},  // yellow on blue
      {pc_attr(0xC0), "\x1b[0;30;101m"},  // bright red background
  };
  // For example, 0x1E splits into background 1 and foreground 14: PC blue is ANSI 4, giving 44,
  // and yellow is 93.
  for (const Case& c : cases) EXPECT_EQ(sgr_for(c.attr), c.sgr) << c.attr;
}

TEST(Renderer, DrawsOnlyWhatChanged) {
  Screen s;
  Renderer r;
  std::string first = r.frame(s);
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("\x1b[25;1H"), std::string::npos);
  EXPECT_EQ(r.frame(s), "");  // nothing changed: nothing sent

  s.set_attr(colour(14, 0));
  s.write("Hi\xcd");
  std::string second = r.frame(s);
  // Three cells were written from column 1, so the cursor ends at column 4.
  EXPECT_EQ(second, "\x1b[1;1H\x1b[0;93;40mHi\u2550\x1b[0m\x1b[1;4H");

  s.put(25, 70, "Z", colour(0, 7));
  s.move_to(5, 5);
  EXPECT_EQ(r.frame(s), "\x1b[25;70H\x1b[0;30;47mZ\x1b[0m\x1b[5;5H");

  s.show_cursor(false);
  EXPECT_EQ(r.frame(s), "\x1b[?25l");
  s.bell();
  // The cursor is put back after a bell even while hidden, but the hide sequence is not repeated.
  EXPECT_EQ(r.frame(s), "\a\x1b[5;5H");
}

TEST(Renderer, FullFrameShowsEveryRowIncludingTheStatusRow) {
  Screen s;
  s.put(25, 1, "STATUS", colour(0, 7));
  s.put(24, 80, "\xdb", colour(15, 0));
  Renderer r;
  std::string out = r.frame(s);
  EXPECT_NE(out.find("\x1b[0;30;47mSTATUS"), std::string::npos);
  EXPECT_NE(out.find("\u2588"), std::string::npos);
  r.invalidate();
  // Equal bytes show that a full redraw depends on the screen alone, with nothing left over from
  // the earlier frame.
  EXPECT_EQ(r.frame(s), out);
}

}  // namespace
}  // namespace console
