/*
 * Runs the installer's dialogue from start to end on the screen, windows, editor and files it is
 * handed. Run::go() checks CONFIGWC.BBS first, then collects four answers, and writes ARKSCOPE.CFG
 * and VIEWCOMP.BAT only when it has them all. Every early exit goes through fail() and the normal
 * one through finish(); both bring back the cursor that go() hid and leave the whole screen
 * active.
 */
#include "installer/installer.h"

#include <optional>
#include <string>

#include "installer/attributes.h"
#include "shared/arkscope_cfg.h"
#include "shared/configwc_layout.h"
#include "shared/record_codec.h"
#include "shared/viewcomp_bat.h"

namespace installer {
namespace {

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kErrorRow = 23;
constexpr int kConfigwcErrorRow = 1;
// Two rows below the main window's bottom edge at 16, so that what follows on the terminal does
// not overwrite it.
constexpr int kEndRow = 18;
constexpr const char* kInputEndedText = "ERROR - Input ended; nothing was written.";

// The prompt window's texts, each as wide as the others so that one covers
// the one before.
constexpr const char* kGenerating = " Generating ARKSCOPE.CFG   ";
constexpr const char* kPhoneHeading = " Enter The BBS Telephone # ";
constexpr const char* kPhoneHint = "     (XXX) XXX-XXXX        ";
constexpr const char* kWorkHeading = " Enter Full Work Area Path ";
constexpr const char* kPathHint = "      [drive]:\\[path]      ";
constexpr const char* kMyfileHeading = " Enter Full Path To MyFile ";
constexpr const char* kAreaHeading = " Enter Wildcat File Area   ";
constexpr const char* kAreaHint = "         A - Z             ";

console::WindowSpec window_spec(int left, int top, int right, int bottom, console::Attr attr) {
  console::WindowSpec spec;
  spec.left = left;
  spec.top = top;
  spec.right = right;
  spec.bottom = bottom;
  spec.frame = true;
  spec.clear = true;
  spec.inside_attr = spec.frame_attr = spec.header_attr = attr;
  return spec;
}

// n must not be negative: the cast would turn it into a huge length.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The two values the installer takes from CONFIGWC.BBS.
struct HostValues {
  int node_number = 0;
  int area_count = 0;
};

// One installation. It keeps references to the caller's parts, which must outlive it.
class Run {
 public:
  explicit Run(InstallerParts& parts)
      : p_(parts), a_(attributes_for(parts.video_mode)), w_(parts.windows) {}

  InstallerResult go();

 private:
  bool open_window(int left, int top, int right, int bottom, console::Attr attr);
  InstallerResult fail(int row, const std::string& text, int code);
  InstallerResult finish();
  void heading(const char* head, const char* hint);
  std::optional<std::string> ask_text(int col, const char* prompt, int length);

  InstallerParts& p_;
  const Attributes& a_;
  console::WindowKit& w_;
};

// The window is displayed only if it could be made; false from either step is reported by go() as
// lack of memory.
bool Run::open_window(int left, int top, int right, int bottom, console::Attr attr) {
  return w_.make(window_spec(left, top, right, bottom, attr)) && w_.display();
}

InstallerResult Run::fail(int row, const std::string& text, int code) {
  w_.write_at(row, 1, text, a_.error);
  w_.restore_cursor();
  w_.set_whole_screen();
  // The cursor ends on the lower of the error's row and row 18: an error on row 1 leaves it at 18,
  // one on row 23 at 23.
  w_.move_cursor(row > kEndRow ? row : kEndRow, 1);
  p_.screen.write("\n");
  // The text goes back with the code because a caller without a terminal has no other way to show
  // it.
  return {code, text};
}

InstallerResult Run::finish() {
  w_.restore_cursor();
  w_.set_whole_screen();
  w_.move_cursor(kEndRow, 1);
  p_.screen.write("\n");
  return {kExitOk, ""};
}

void Run::heading(const char* head, const char* hint) {
  w_.write_centred(1, head, a_.prompt);
  w_.write_centred(3, hint, a_.prompt);
}

std::optional<std::string> Run::ask_text(int col, const char* prompt, int length) {
  console::FieldResult r =
      p_.editor.read_text(12, col, prompt, length, {a_.field, a_.field, a_.field});
  // Ended input gives nothing, which keeps it distinct from an answer that is an empty text.
  if (r.end == console::FieldEnd::kClosed) return std::nullopt;
  return r.text;
}

InstallerResult Run::go() {
  // 1. A clean screen, the attribute set, no cursor.
  p_.screen.set_attr(console::pc_attr(0x07));
  p_.screen.clear_all();
  w_.hide_cursor();

  // 2, 3. The main window and its title.
  if (!open_window(8, 8, 72, 16, a_.main)) return fail(kErrorRow, kNoMemoryText, kExitNoMemory);
  w_.write_centred(1, kTitleText, a_.title);

  // 4. The host's configuration.
  namespace cw = shared::configwc;
  ReadOutcome config = p_.files.read_start(cw::kFileName, cw::kRecordSize);
  // A missing file ends the run with a message but with kExitOk, unlike a short one.
  if (!config.opened) return fail(kConfigwcErrorRow, kNoConfigwcText, kExitOk);
  // Must come before the fields are decoded, since get_int() reads at fixed places in the record.
  // A longer file passes, because read_start() stops at the record size.
  if (config.bytes.size() < cw::kRecordSize)
    return fail(kConfigwcErrorRow,
                "ERROR - CONFIGWC.BBS is damaged: " + std::to_string(config.bytes.size()) +
                    " of its " + std::to_string(cw::kRecordSize) + " bytes!",
                kExitBadConfigwc);
  HostValues host{shared::get_int(config.bytes, cw::kNodeNumber),
                  shared::get_int(config.bytes, cw::kAreaCount)};

  // 5. The directories are not examined; each area only blanks the message.
  w_.write_centred(4, "Validating Directories!", a_.message);
  // 23 blanks are exactly as long as the message. With an area count of zero the loop does not run
  // and the message stays.
  for (int i = 0; i < host.area_count; ++i) w_.write_centred(4, blanks(23), a_.message);

  // 6, 7. The prompt window, the node and the BBS directory.
  if (!open_window(10, 10, 70, 14, a_.prompt)) return fail(kErrorRow, kNoMemoryText, kExitNoMemory);
  // Read once and used for the configuration, the batch file's path and its contents, so that the
  // three agree.
  std::string bbs_dir = p_.files.current_directory();

  // 8. From here on every typed letter is a capital.
  w_.write_centred(1, kGenerating, a_.prompt);
  w_.write_centred(2, blanks(27), a_.prompt);
  w_.write_centred(3, blanks(27), a_.prompt);
  p_.editor.set_capitals(true);

  // 9 to 13. The four answers; lines 2 and 6 are the installer's own.
  shared::ArkscopeConfig cfg;
  heading(kPhoneHeading, kPhoneHint);
  std::optional<std::string> phone = ask_text(27, " BBS # : ", 14);
  // No file has been written before the last answer is in, so ended input at any of the four
  // questions leaves the disk as it was.
  if (!phone) return fail(kErrorRow, kInputEndedText, kExitNoKeyboard);
  cfg.bbs_phone = *phone;
  cfg.bbs_dir = bbs_dir;

  heading(kWorkHeading, kPathHint);
  std::optional<std::string> work = ask_text(12, " Path : ", 48);
  if (!work) return fail(kErrorRow, kInputEndedText, kExitNoKeyboard);
  cfg.work_path = *work;

  heading(kMyfileHeading, kPathHint);
  std::optional<std::string> myfile = ask_text(12, " Path : ", 48);
  if (!myfile) return fail(kErrorRow, kInputEndedText, kExitNoKeyboard);
  // The node number goes into the file name: C:\MYF on node 7 becomes C:\MYF\MYFILE07. with its
  // closing dot.
  cfg.myfile_path = shared::myfile_base(*myfile, host.node_number);

  // The path field began at column 12 and took up to 56 columns, while the area prompt starts at
  // column 27. Without the blanks, parts of the old path would stay beside it.
  w_.write_centred(2, blanks(58), a_.prompt);
  heading(kAreaHeading, kAreaHint);
  // kLetters limits the answer to one capital letter, so the value stored below is always one
  // character long.
  std::optional<char> area = p_.editor.read_char(12, 27, " MyFile Area : ", kLetters, a_.field);
  if (!area) return fail(kErrorRow, kInputEndedText, kExitNoKeyboard);
  cfg.myfile_area = std::string(1, *area);

  // 14, 15. The two files, each whole or not at all.
  std::string error =
      p_.files.write_whole(shared::kArkscopeCfgName, shared::encode_arkscope_cfg(cfg));
  if (!error.empty())
    return fail(kErrorRow, "ERROR - ARKSCOPE.CFG not written: " + error, kExitWriteFailed);
  // Reached only once the configuration is written. A failure here leaves the new ARKSCOPE.CFG in
  // place.
  error = p_.files.write_whole(shared::viewcomp_bat_path(bbs_dir),
                               shared::encode_viewcomp_bat(bbs_dir));
  if (!error.empty())
    return fail(kErrorRow, "ERROR - VIEWCOMP.BAT not written: " + error, kExitWriteFailed);

  // 16. Back to the main window with the result.
  w_.remove_top();
  for (int row = 3; row <= 5; ++row) w_.write_centred(row, blanks(50), a_.title);
  w_.write_centred(4, kDoneText, a_.message);

  // 17. The cursor below the main window, which stays on the screen.
  return finish();
}

}  // namespace

InstallerResult run_installer(InstallerParts& parts) { return Run(parts).go(); }

}  // namespace installer
