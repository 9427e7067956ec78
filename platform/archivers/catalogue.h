#pragma once
// What a header reader found in an archive: one plain record per entry, in
// archive order, and whether the archive could be read at all.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace archivers {

enum class Format { kZip, kLzh, kArc };

// A text of at most N - 1 bytes held in the record itself, with no heap
// block of its own: a member's DOS name has at most 12 characters, an LZH
// method id 5, and a listing of 65,535 members holds 65,535 of each.
template <std::size_t N>
class ShortText {
 public:
  ShortText() = default;
  ShortText(std::string_view text) { assign(text); }  // NOLINT: a text is a text
  ShortText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  // Keeps the first N - 1 bytes of a longer text.
  void assign(std::string_view text) {
    size_ = static_cast<unsigned char>(std::min(text.size(), N - 1));
    if (size_ > 0) std::memcpy(text_, text.data(), size_);
    text_[size_] = '\0';
  }
  void clear() { assign({}); }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const char* c_str() const { return text_; }
  char operator[](std::size_t i) const { return text_[i]; }
  operator std::string_view() const { return {text_, size_}; }  // NOLINT: read as a text
  std::string str() const { return std::string(text_, size_); }

  friend bool operator==(const ShortText& a, std::string_view b) {
    return std::string_view(a) == b;
  }
  friend std::string operator+(const ShortText& a, std::string_view b) { return a.str().append(b); }
  friend std::ostream& operator<<(std::ostream& out, const ShortText& t) {
    return out << std::string_view(t);
  }

 private:
  char text_[N] = {};
  unsigned char size_ = 0;
};

// Small fields packed together: a listing holds one of these per member.
struct Member {
  std::string stored_name;  // the bytes as the header holds them (path included)
  ShortText<13> dos_name;   // the name shown and matched (filled by assign_dos_names)
  ShortText<6> method_id;   // LZH: "-lh5-" as stored
  bool is_dir = false;      // folder entries are never shown
  bool is_link = false;     // a symbolic link: extracted as a file holding its text
  bool encrypted = false;
  bool truncated = false;  // its data run past the end of the file
  // ZIP: the local header matched the directory, and its bytes are its own
  // (no member earlier in the file reaches into them).
  bool header_ok = true;
  std::uint8_t attributes = 0x20;     // DOS attribute byte
  std::uint16_t flags = 0;            // ZIP general-purpose flags
  std::uint16_t version_needed = 20;  // ZIP
  std::uint16_t dos_date = 0;
  std::uint16_t dos_time = 0;
  int method = 0;         // ZIP and ARC method number; LZH: the digit of -lhN-
  std::uint32_t crc = 0;  // CRC-32 (ZIP) or CRC-16 (ARC, LZH)
  // An LZH link keeps its target in the header: 1 + the target's place in
  // Catalogue::link_texts (see link_text), 0 for none.
  std::uint32_t link_index = 0;
  std::uint64_t length = 0;         // uncompressed
  std::uint64_t packed = 0;         // compressed data bytes
  std::uint64_t header_offset = 0;  // where the member's (local) header starts
  std::uint64_t data_offset = 0;    // where its compressed data start
};

// Called by a header reader now and then (every kLetGoEvery members) while
// it walks the archive: a listing lets go of the pages read so far there, so
// that the archive's bytes never count whole as its memory. Pages let go of
// come back from the page cache when read again.
using LetGo = std::function<void()>;
inline constexpr std::size_t kLetGoEvery = 4096;

// Calls `let_go` (when given) after every kLetGoEvery members.
inline void let_go_now_and_then(std::size_t members, const LetGo& let_go) {
  if (let_go && members % kLetGoEvery == 0) let_go();
}

// What a reader's walk over an archive found, besides its members.
struct WalkEnd {
  // False when the file is not an archive of the format, or its first header
  // (ZIP: its directory and its first local header) cannot be read.
  bool readable = false;
  // True when reading stopped at a damaged header after some members.
  bool damaged_tail = false;
};

// Called by a reader's walk for each member, in archive order. The record,
// and `link` (an LZH link's target, else empty), last only for the call: a
// listing of many members looks at each in turn and keeps none.
using OnMember = std::function<void(const Member&, std::string_view link)>;

// Hands a member of a walk over and counts it. True when the walk ends with
// it: its data run past the end of the file (the archive is then readable,
// its tail damaged). Else lets go now and then.
inline bool hand_over(const Member& m, std::string_view link, const OnMember& on_member,
                      const LetGo& let_go, std::uint64_t& members, WalkEnd& end) {
  on_member(m, link);
  ++members;
  if (m.truncated) {
    end.readable = true;
    end.damaged_tail = true;
    return true;
  }
  let_go_now_and_then(members, let_go);
  return false;
}

struct Catalogue {
  Format format = Format::kZip;
  // False when the file is not an archive of the format, or its first header
  // (ZIP: its directory and its first local header) cannot be read.
  bool readable = false;
  // True when reading stopped at a damaged header after some members.
  bool damaged_tail = false;
  std::vector<Member> members;
  // The LZH link targets, few in any archive, kept here rather than in
  // every member's record.
  std::vector<std::string> link_texts;
};

// The text an LZH link member stands for ("" for any other member).
inline std::string_view link_text(const Catalogue& cat, const Member& m) {
  if (m.link_index == 0 || m.link_index > cat.link_texts.size()) return {};
  return cat.link_texts[m.link_index - 1];
}

}  // namespace archivers
