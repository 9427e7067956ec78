#pragma once
// Test support: a DOOR.SYS with every one of its 52 lines, as a board
// writes it (the caller Ada Lovelace on COM1, the security level of line 15
// as given), for the adapter's unit tests and the whole calls.

#include <string>
#include <vector>

namespace bbs {

inline std::vector<std::string> door_sys_sample(const std::string& level = "50") {
  return {"COM1:",
          "38400",
          "8",
          "3",
          "115200",
          "Y",
          "Y",
          "Y",
          "Y",
          "Ada Lovelace",
          "London",
          "555 0100",
          "555 0101",
          "SECRET",
          level,
          "12",
          "12/31/26",
          "2700",
          "45",
          "GR",
          "25",
          "N",
          "1,2,3",
          "1",
          "12/31/99",
          "7",
          "Z",
          "0",
          "3",
          "0",
          "9999",
          "12/10/15",
          "C:\\BBS\\MAIN",
          "C:\\BBS\\GEN",
          "Jane Sysop",
          "ada",
          "00:00",
          "Y",
          "N",
          "Y",
          "7",
          "0",
          "12/31/26",
          "20:15",
          "19:00",
          "99",
          "0",
          "0",
          "10",
          "A comment",
          "2",
          "4"};
}

}  // namespace bbs
