/*
 * Turns start-up input into plain values and into the personal-archive fields of the call record,
 * with no DOS or port access of its own. The functions that fill the record depend on order:
 * apply_allowance needs the area, the level's limits and an open myfile_state set beforehand. It
 * subtracts in place, so a second run would charge the used files twice.
 */
#include "door/start/startup_rules.h"

#include "platform/dos/ascii.h"
#include "shared/arkscope_cfg.h"

namespace door {

std::string command_tail(const std::vector<std::string>& args) {
  std::string tail;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) tail += ' ';
    tail += args[i];
  }
  const std::size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  for (char& c : tail) c = dos::ascii_upper(c);
  return tail;
}

std::string derive_archive_name(std::string_view archive_path) {
  while (!archive_path.empty() && archive_path.back() == ' ') archive_path.remove_suffix(1);
  std::string name(archive_path.size() > 12 ? archive_path.substr(archive_path.size() - 12)
                                            : archive_path);
  // The end of D:\ANYPATH\A.ZIP is NYPATH\A.ZIP; its backslash at position 7 leaves A.ZIP.
  for (std::size_t pos = 7; pos >= 1; --pos) {
    if (name.size() >= pos && name[pos - 1] == '\\') name.erase(0, pos);
  }
  return dos::controls_shown_as(dos::ascii_upper(name));
}

int port_handshake(int com_port, std::string_view connection) {
  return com_port != 0 && !connection.starts_with("MNP") ? 2 : 0;
}

void apply_myfile_line(std::string_view line, CallRecord& call) {
  call.personal_on = line != shared::kPersonalOff;
  call.myfile_path = call.personal_on ? std::string(line) : "";
}

void apply_allowance(CallRecord& call) {
  call.files_left -= call.files_used;
  if (call.files_left < 1) call.myfile_state = MyfileState::closed_for_call;
  // An empty area needs its own test, since find would report an empty string as present in any
  // set.
  if (call.myfile_area.empty() || call.allowed_areas.find(call.myfile_area) == std::string::npos)
    call.myfile_state = MyfileState::closed_for_call;
}

bool personal_base_has_name(std::string_view myfile_path) {
  const std::size_t cut = myfile_path.find_last_of("\\/:");
  const std::string_view name =
      cut == std::string_view::npos ? myfile_path : myfile_path.substr(cut + 1);
  return !name.empty();
}

}  // namespace door
