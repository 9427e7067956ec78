/*
 * Builds two texts from the call record and returns them as strings, without opening a file
 * itself: a framed notice and a plain list of fields.
 */
#include "door/menu/notice.h"

namespace door {
namespace {

constexpr const char* kCrLf = "\r\n";
constexpr std::size_t kBoxWidth = 73;

}  // namespace

std::string notice_text(const CallRecord& call) {
  const std::string name = myfile_name(call);
  const std::string v = "\xBA";
  std::string line5 = " " + v + " to download it: the password you log on with.  You must download";
  // The line holds 67 characters so far, so 5 blanks bring it to 72 and the bar makes 73. The test
  // keeps the unsigned subtraction from wrapping if the text grows.
  if (line5.size() + 1 < kBoxWidth) line5 += std::string(kBoxWidth - 1 - line5.size(), ' ');
  line5 += v;

  std::string out;
  out += std::string(" ") + kCrLf;
  out += std::string(" ") + kCrLf;
  out += " \xC9" + std::string(70, '\xCD') + "\xBB" + kCrLf;
  out += " " + v + " You created a file (" + name + ") which requires a password in order " + v +
         kCrLf;
  out += line5 + kCrLf;
  out += " " + v + " " + name + " before terminating your call or before using ARKSCOPE   " + v +
         kCrLf;
  out += " " + v + " again.  Failure to do so will delete the file and start all over.    " + v +
         kCrLf;
  out += " \xC8" + std::string(70, '\xCD') + "\xBC" + kCrLf;
  return out;
}

// Position alone tells the fields apart, so an empty one still leaves its line. filespec_dir must
// bring its own trailing separator.
std::string handoff_text(const CallRecord& call) {
  std::string out;
  out += call.sysop_name + kCrLf;
  out += call.caller_password + kCrLf;
  out += call.filespec_dir + "FILESPEC.DAT" + kCrLf;
  out += call.myfile_path + kCrLf;
  out += call.myfile_area + kCrLf;
  out += std::string(" ") + kCrLf;
  return out;
}

}  // namespace door
