/*
 * Converts between the bytes of the configuration file and its struct, and builds the archive base
 * name stored as one of the values. Decoder and encoder list the same members in the same order,
 * and that order alone ties a value to its place in the file.
 */
#include "shared/arkscope_cfg.h"

#include <array>

#include "platform/dos/dos.h"  // error numbers
#include "platform/dos/text_reader.h"

namespace shared {

Decoded<ArkscopeConfig> decode_arkscope_cfg(std::string_view bytes) {
  dos::TextReader reader(bytes);
  Decoded<ArkscopeConfig> result;
  ArkscopeConfig& c = result.value;
  std::array<std::string*, 5> fields = {&c.bbs_phone, &c.bbs_dir, &c.work_path, &c.myfile_path,
                                        &c.myfile_area};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // i is also the number of fields already read: "a,b,c,d" fails at i = 4 and is reported as 4
    // of 5.
    if (!reader.read_field(*fields[i])) {
      return decode_failure<ArkscopeConfig>(
          std::string(kArkscopeCfgName) + ": holds " + std::to_string(i) +
              " of its 5 values (phone, BBS directory, work directory, personal archive, area)",
          dos::kInputPastEnd);
    }
  }
  return result;
}

std::string encode_arkscope_cfg(const ArkscopeConfig& config) {
  std::string out;
  for (const std::string* line : {&config.bbs_phone, &config.bbs_dir, &config.work_path,
                                  &config.myfile_path, &config.myfile_area}) {
    out += *line;
    out += "\r\n";
  }
  out += kArkscopeCfgLastLine;
  out += "\r\n";
  return out;
}

std::string node_two_digits(int node_number) {
  // 3 becomes "03" and 123 is cut to "12"; a negative number gets no padding, so -5 stays "-5".
  if (node_number >= 0 && node_number < 10) return "0" + std::to_string(node_number);
  return std::to_string(node_number).substr(0, 2);
}

std::string myfile_base(std::string_view dir, int node_number) {
  return std::string(dir) + "\\MYFILE" + node_two_digits(node_number) + ".";
}

}  // namespace shared
