/*
 * Drives run_installer from typed keys to finished files and checks both the bytes written and the
 * cells drawn. A Harness is set up first (keys, CONFIGWC.BBS, directory, budget, video mode), and
 * run() then builds the window kit and line editor around its screen. Files and screen are
 * examined after the run, except through PromptWatcher, which copies the screen while a prompt
 * waits. cell() counts rows and columns from 1, but a row_text() string is indexed from 0, so
 * column 10 is index 9.
 */
#include "installer/installer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "installer/attributes.h"
#include "installer/install_files_fake.h"
#include "platform/console/line_editor_fake.h"
#include "platform/console/window_video.h"
#include "shared/configwc_layout.h"
#include "shared/record_codec.h"

namespace installer {
namespace {

namespace cw = shared::configwc;

// The fields go into a full-size record that is cut afterwards, so a small `size` loses bytes from
// the end: 11768 drops just the last of the 11769. Bytes outside the two fields are zero.
std::string configwc(int node, int areas, std::size_t size = cw::kRecordSize) {
  std::string record(cw::kRecordSize, '\0');
  shared::put_int(record, cw::kNodeNumber, node);
  shared::put_int(record, cw::kAreaCount, areas);
  record.resize(size);
  return record;
}

// The answers of the usual run, as typed keys.
const std::string kAnswers = "555-1234\rC:\\WORK\rC:\\BBS\\MYF\rm";

struct Harness {
  console::Screen screen;
  MemoryInstallFiles files;
  console::ScriptedKeys keys;
  std::size_t budget = console::WindowKit::kDefaultBudget;
  int video_mode = console::kColourTextMode;

  // Puts CONFIGWC.BBS in place under its bare name, so a test may still change `files.directory`
  // without losing it.
  explicit Harness(std::string keys_typed, int node = 3, int areas = 2) : keys(keys_typed) {
    files.files[cw::kFileName] = configwc(node, areas);
  }
  // The window kit and editor live for this call alone, while `screen` outlives them and keeps
  // what the run drew. `budget` and `video_mode` are read here, so tests set them beforehand. With
  // no `input` given, the harness's own keys are typed.
  InstallerResult run(console::EditorInput* input = nullptr) {
    console::WindowKit windows(screen, {}, nullptr, budget);
    console::LineEditor editor(screen, input ? *input : keys);
    // Must be set before the run gets the editor: the case that types 555,1234 and expects 5551234
    // relies on commas being refused.
    editor.set_refused(",");
    InstallerParts parts{screen, windows, editor, files, video_mode};
    return run_installer(parts);
  }
  std::string file(const std::string& name) const {
    auto it = files.files.find(name);
    return it == files.files.end() ? "<none>" : it->second;
  }
  bool wrote_nothing() const { return files.written.empty(); }
};

TEST(Installer, WritesBothFilesFromTheAnswers) {
  Harness h(kAnswers);
  InstallerResult r = h.run();
  EXPECT_EQ(r.exit_code, kExitOk);
  EXPECT_EQ(r.message, "");
  EXPECT_EQ(h.file("ARKSCOPE.CFG"),
            "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE03.\r\nM\r\nEXTRA\r\n");
  EXPECT_EQ(h.file("C:\\BBS\\VIEWCOMP.BAT"), "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n");
  // The order matters as well as the names: ARKSCOPE.CFG comes first and has no path, while
  // VIEWCOMP.BAT carries the BBS directory.
  EXPECT_EQ(h.files.written, (std::vector<std::string>{"ARKSCOPE.CFG", "C:\\BBS\\VIEWCOMP.BAT"}));

  // The main window stays with the title and the result; the prompt window is gone.
  const console::Screen& s = h.screen;
  EXPECT_EQ(s.row_text(9).substr(9, 60), kTitleText);
  EXPECT_EQ(s.cell(9, 10).attr, kColourAttributes.title);
  // The inside is 63 columns wide from column 9. The 20-character text leaves 43 blanks, 21 before
  // it and the odd one after, so it starts at column 30, the cell whose attribute is checked next.
  EXPECT_EQ(s.row_text(12).substr(8, 63), std::string(21, ' ') + kDoneText + std::string(22, ' '));
  EXPECT_EQ(s.cell(12, 30).attr, kColourAttributes.message);
  EXPECT_EQ(s.cell(8, 8).ch, 201);
  // While a prompt is up this cell holds the prompt window's corner (201, see the next test). A
  // blank in the main attribute shows that the main window's content came back.
  EXPECT_EQ(s.cell(10, 10).ch, ' ');
  EXPECT_EQ(s.cell(10, 10).attr, kColourAttributes.main);
  for (int row : {11, 13}) EXPECT_EQ(s.row_text(row).substr(8, 63), std::string(63, ' '));
  EXPECT_EQ(s.cell(17, 74).attr, console::WindowKit::kShadowAttr);
  // Cursor restored, on the line after row 18.
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.row(), 19);
  EXPECT_EQ(s.col(), 1);
  EXPECT_EQ(s.bells(), 2);  // one per window opened
}

// Snapshots the screen each time a prompt waits for its first key.
class PromptWatcher : public console::EditorInput {
 public:
  // `screen` must be the one the run draws on, as it is held by reference and copied at each
  // prompt.
  PromptWatcher(console::Screen& screen, std::string keys) : screen_(screen), keys_(keys) {}
  std::optional<int> read_key() override {
    // Copied before the key is fetched, so the shot shows the prompt with nothing typed in it yet.
    if (at_start_) shots.push_back(screen_);
    std::optional<int> key = keys_.read_key();
    // Ended input gives an empty optional, which never equals Enter. Four shots result because
    // three answers end with Enter and the fourth is a single letter; an Enter typed at the letter
    // prompt would add a fifth.
    at_start_ = key == console::kKeyEnter;  // the next key is the next prompt's first
    return key;
  }
  std::vector<console::Screen> shots;

 private:
  console::Screen& screen_;
  console::ScriptedKeys keys_;
  // Starts true because no Enter comes before the first prompt.
  bool at_start_ = true;
};

TEST(Installer, AsksFourQuestionsInThePromptWindow) {
  // No keys here: the watcher passed to run() supplies them.
  Harness h("");
  PromptWatcher watcher(h.screen, "555-1234\rC:\\WORK\rC:\\BBS\\MYF\rm");
  ASSERT_EQ(h.run(&watcher).exit_code, kExitOk);
  ASSERT_EQ(watcher.shots.size(), 4u);
  struct Expect {
    std::string heading, prompt, hint;
    int col;
  } expect[] = {
      {" Enter The BBS Telephone # ", " BBS # : ", "     (XXX) XXX-XXXX        ", 27},
      {" Enter Full Work Area Path ", " Path : ", "      [drive]:\\[path]      ", 12},
      {" Enter Full Path To MyFile ", " Path : ", "      [drive]:\\[path]      ", 12},
      {" Enter Wildcat File Area   ", " MyFile Area : ", "         A - Z             ", 27},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    const console::Screen& s = watcher.shots[i];
    const Expect& e = expect[i];
    // Inside 59 wide from column 11: the 27-wide texts start 16 columns in.
    EXPECT_EQ(s.row_text(11).substr(26, 27), e.heading) << i;
    EXPECT_EQ(s.row_text(13).substr(26, 27), e.hint) << i;
    EXPECT_EQ(s.cell(11, 27).attr, kColourAttributes.prompt);
    // `col` counts from 1, hence the - 1 for the string index. The telephone and area prompts
    // start at column 27 under the heading, the two path prompts at column 12.
    EXPECT_EQ(s.row_text(12).substr(e.col - 1, e.prompt.size()), e.prompt) << i;
    EXPECT_EQ(s.cell(12, e.col).attr, kColourAttributes.field) << i;
    EXPECT_EQ(s.cell(10, 10).ch, 201);
    EXPECT_EQ(s.row_text(9).substr(9, 60), kTitleText);
  }
  // The last text field (56 cells from column 12) is blanked before the letter.
  EXPECT_EQ(watcher.shots[3].row_text(12).substr(11, 15), std::string(15, ' '));
  // The area prompt is 15 wide from column 27, so it ends at column 41. The old path field ran
  // from 12 to 67; the line above checks 12 to 26, and this one checks 42 to 68, so leftovers on
  // either side would show.
  EXPECT_EQ(watcher.shots[3].row_text(12).substr(41, 27), std::string(27, ' '));
  // The 9-character prompt takes columns 27 to 35, which puts the first cell of the field at 36.
  EXPECT_EQ(watcher.shots[0].cell(12, 36).attr, kColourAttributes.field);  // the field itself
}

TEST(Installer, StoresTheAnswersAsTheFileFormatsNeedThem) {
  struct Case {
    const char* name;
    std::string keys;
    int node;
    std::string dir;
    std::string cfg;  // expected ARKSCOPE.CFG
    std::string bat_path, bat;
  } cases[] = {
      {"node 12", kAnswers, 12, "C:\\BBS",
       "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE12.\r\nM\r\nEXTRA\r\n",
       "C:\\BBS\\VIEWCOMP.BAT", "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n"},
      {"node 0", kAnswers, 0, "C:\\BBS",
       "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE00.\r\nM\r\nEXTRA\r\n",
       "C:\\BBS\\VIEWCOMP.BAT", "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n"},
      {"node 201 keeps two digits", kAnswers, 201, "C:\\BBS",
       "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE20.\r\nM\r\nEXTRA\r\n",
       "C:\\BBS\\VIEWCOMP.BAT", "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n"},
      {"small letters become capitals", "555-cafe\rd:\\door\\work\rd:\\bbs\\myf\rq", 3,
       "D:\\WC\\NODE2",
       "555-CAFE\r\nD:\\WC\\NODE2\r\nD:\\DOOR\\WORK\r\nD:\\BBS\\MYF\\MYFILE03.\r\nQ\r\nEXTRA\r\n",
       "D:\\WC\\NODE2\\VIEWCOMP.BAT", "@ECHO OFF\r\nD:\r\nCD\\WC\\NODE2\r\nARKSCOPE %1\r\n"},
      {"letter prompt ignores digits, Enter and Esc",
       "555-1234\rC:\\WORK\rC:\\BBS\\MYF\r7\r\x1b"
       "0b",
       3, "C:\\BBS", "555-1234\r\nC:\\BBS\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE03.\r\nB\r\nEXTRA\r\n",
       "C:\\BBS\\VIEWCOMP.BAT", "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n"},
      {"root directory", kAnswers, 3, "C:\\",
       "555-1234\r\nC:\\\r\nC:\\WORK\r\nC:\\BBS\\MYF\\MYFILE03.\r\nM\r\nEXTRA\r\n",
       "C:\\\\VIEWCOMP.BAT", "@ECHO OFF\r\nC:\r\nCD\\\r\nARKSCOPE %1\r\n"},
      {"trailing backslash kept as typed", "555-1234\rC:\\WORK\\\rC:\\BBS\\MYF\\\rm", 3, "C:\\BBS",
       "555-1234\r\nC:\\BBS\r\nC:\\WORK\\\r\nC:\\BBS\\MYF\\\\MYFILE03.\r\nM\r\nEXTRA\r\n",
       "C:\\BBS\\VIEWCOMP.BAT", "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n"},
      {"Esc ends a field with what it holds; commas are refused; fields stop at their length",
       "555,1234 ext 99999\x1b"
       "C:\\WO\x1b"
       "\r"
       "m",
       3, "C:\\BBS", "5551234 EXT 99\r\nC:\\BBS\r\nC:\\WO\r\n\\MYFILE03.\r\nM\r\nEXTRA\r\n",
       "C:\\BBS\\VIEWCOMP.BAT", "@ECHO OFF\r\nC:\r\nCD\\BBS\r\nARKSCOPE %1\r\n"},
  };
  for (const Case& c : cases) {
    Harness h(c.keys, c.node);
    h.files.directory = c.dir;
    EXPECT_EQ(h.run().exit_code, kExitOk) << c.name;
    EXPECT_EQ(h.file("ARKSCOPE.CFG"), c.cfg) << c.name;
    EXPECT_EQ(h.file(c.bat_path), c.bat) << c.name;
    // Refused keys and those past a field's length must be consumed too. A key left over would
    // mean that the run stopped reading early.
    EXPECT_EQ(h.keys.left(), 0u) << c.name;
  }
}

TEST(Installer, MonochromeSetOnAMonochromeMode) {
  // Same keys and positions as the colour run, so just the attribute set differs.
  Harness h(kAnswers);
  h.video_mode = console::kMonoTextMode;
  ASSERT_EQ(h.run().exit_code, kExitOk);
  EXPECT_EQ(h.screen.cell(8, 8).attr, kMonoAttributes.main);
  EXPECT_EQ(h.screen.cell(9, 10).attr, kMonoAttributes.title);
  EXPECT_EQ(h.screen.cell(12, 30).attr, kMonoAttributes.message);
}

TEST(Installer, FailuresReportAndWriteNothingHalfWay) {
  struct Case {
    const char* name;
    std::function<void(Harness&)> setup;
    // The code alone doesn't tell failure from success: a missing CONFIGWC.BBS gives kExitOk
    // together with a message.
    int code;
    int row;            // where the message is shown
    std::string shown;  // its start
    std::vector<std::string> written;
  } cases[] = {
      {"no CONFIGWC.BBS",
       [](Harness& h) { h.files.files.clear(); },
       kExitOk,
       1,
       kNoConfigwcText,
       {}},
      {"CONFIGWC.BBS shorter than a record",
       [](Harness& h) { h.files.files[cw::kFileName] = configwc(3, 2, 11768); },
       kExitBadConfigwc,
       1,
       "ERROR - CONFIGWC.BBS is damaged: 11768 of its 11769 bytes!",
       {}},
      {"empty CONFIGWC.BBS",
       [](Harness& h) { h.files.files[cw::kFileName] = ""; },
       kExitBadConfigwc,
       1,
       "ERROR - CONFIGWC.BBS is damaged: 0 of",
       {}},
      {"no memory for the main window",
       [](Harness& h) { h.budget = 10; },
       kExitNoMemory,
       23,
       kNoMemoryText,
       {}},
      {"no memory for the prompt window",
       [](Harness& h) { h.budget = 3000; },
       kExitNoMemory,
       23,
       kNoMemoryText,
       {}},
      {"ARKSCOPE.CFG cannot be written",
       [](Harness& h) { h.files.failing.insert("ARKSCOPE.CFG"); },
       kExitWriteFailed,
       23,
       "ERROR - ARKSCOPE.CFG not written: ARKSCOPE.CFG: disk full",
       {}},
      {"VIEWCOMP.BAT cannot be written",
       [](Harness& h) { h.files.failing.insert("C:\\BBS\\VIEWCOMP.BAT"); },
       kExitWriteFailed,
       23,
       "ERROR - VIEWCOMP.BAT not written",
       {"ARKSCOPE.CFG"}},
      {"keyboard gone at the phone",
       [](Harness& h) { h.keys = console::ScriptedKeys("555"); },
       kExitNoKeyboard,
       23,
       "ERROR - Input ended; nothing was written.",
       {}},
      {"keyboard gone at the letter",
       [](Harness& h) { h.keys = console::ScriptedKeys("1\r2\r3\r7"); },
       kExitNoKeyboard,
       23,
       "ERROR - Input ended; nothing was written.",
       {}},
  };
  // The keys are complete unless a case replaces them, so each failure comes from its own setup. A
  // budget of 10 is too small even for the main window; 3000 pays for that one but not for the
  // prompt window. In the last case the 7 is no letter, so the prompt is still waiting when the
  // input ends.
  for (const Case& c : cases) {
    Harness h(kAnswers);
    c.setup(h);
    InstallerResult r = h.run();
    EXPECT_EQ(r.exit_code, c.code) << c.name;
    // Compares the start only, as some messages go on with details that the table leaves out.
    EXPECT_EQ(r.message.substr(0, c.shown.size()), c.shown) << c.name;
    EXPECT_EQ(h.screen.row_text(c.row).substr(0, c.shown.size()), c.shown) << c.name;
    EXPECT_EQ(h.screen.cell(c.row, 1).attr, kColourAttributes.error) << c.name;
    // Failures before the first write must leave this list empty. When VIEWCOMP.BAT fails,
    // ARKSCOPE.CFG is already written and stays.
    EXPECT_EQ(h.files.written, c.written) << c.name;
    EXPECT_TRUE(h.screen.cursor_visible()) << c.name;
    EXPECT_GT(h.screen.row(), 18) << c.name;  // below the windows
  }
}

TEST(Installer, EachFileAreaBlanksTheValidatingMessage) {
  // With no memory for the prompt window the main window shows what step 5 left.
  struct Case {
    int areas;
    std::string row4;
  } cases[] = {{0, "Validating Directories!"},
               {-3, "Validating Directories!"},
               {1, std::string(23, ' ')},
               {26, std::string(23, ' ')}};
  // Zero and negative counts run no pass, so the message survives; a single area is enough to
  // blank it.
  for (const Case& c : cases) {
    Harness h(kAnswers, 3, c.areas);
    // Stops the run before the prompts and the final result can draw over row 12, the main
    // window's fourth inside row.
    h.budget = 3000;
    ASSERT_EQ(h.run().exit_code, kExitNoMemory);
    EXPECT_EQ(h.screen.row_text(9).substr(9, 60), kTitleText);
    // Centred in 63 columns from column 9: 20 columns in.
    EXPECT_EQ(h.screen.row_text(12).substr(28, 23), c.row4) << c.areas;
    // Holds for the blanked cases too: the blanks are drawn in the message attribute, not in the
    // window's own.
    EXPECT_EQ(h.screen.cell(12, 29).attr, kColourAttributes.message);
  }
}

}  // namespace
}  // namespace installer
