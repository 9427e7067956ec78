#include "platform/archivers/zip_judge.h"

#include <sys/random.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/archivers/crc.h"
#include "platform/archivers/repack.h"
#include "platform/archivers/stop_signals.h"
#include "platform/archivers/tool_run.h"

namespace archivers {

namespace {

// Members in one copy: its directory counts entries (members and markers)
// in 16 bits.
constexpr std::size_t kBatch = 32000;
// What all members together may make past their lengths while their markers
// are looked for, besides the lengths themselves.
constexpr std::uint64_t kExtraAllowance = 16u << 20;

std::string random_marker() {
  std::string marker(24, '\0');
  std::size_t done = 0;
  while (done < marker.size()) {
    const ssize_t n = getrandom(marker.data() + done, marker.size() - done, 0);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Without the random source the marker is still a text no real member
  // is likely to hold at a member's end; a forged one gains nothing by it
  // but a wrong verdict on itself.
  if (done < marker.size()) marker = "\x01arks-marker\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b";
  return marker;
}

// Reads one run's output: members [first, end) of `members`, marker n
// (from 1) made in front of the run's n-th member and marker end - first + 1
// after the last. A member's bytes are those between its marker and the
// next one; a member that unzip skips makes neither (no byte: not tested).
class MarkedRun {
 public:
  MarkedRun(const std::vector<const Member*>& members, std::size_t first, std::size_t end,
            const std::string& marker, std::uint64_t& extra_left, std::vector<Condition>& found)
      : members_(members),
        first_(first),
        at_(first),
        end_(end),
        marker_(marker),
        whole_(marker_text(marker, 1).size()),
        extra_left_(extra_left),
        found_(found) {}

  // Takes the next bytes; false when the run is to be stopped (a member made
  // too much).
  bool feed(const char* data, std::size_t n) {
    const char* work = data;
    std::size_t size = n;
    if (!tail_.empty()) {
      joined_.assign(tail_);
      joined_.append(data, n);
      tail_.clear();
      work = joined_.data();
      size = joined_.size();
    }
    std::size_t pos = 0;
    while (!done_) {
      const void* hit = memmem(work + pos, size - pos, marker_.data(), marker_.size());
      if (hit == nullptr) {
        const std::size_t keep = std::min(whole_ - 1, size - pos);
        if (!take(work + pos, size - pos - keep)) return false;
        tail_.assign(work + size - keep, keep);
        return true;
      }
      const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(hit) - work);
      if (size - p < whole_) {  // its number is still to come
        if (!take(work + pos, p - pos)) return false;
        tail_.assign(work + p, size - p);
        return true;
      }
      // Marker n begins the run's n-th member (the one after the last ends
      // the run). A number out of order is no marker of this run.
      const std::size_t next = first_ + number_at(work + p + marker_.size()) - 1;
      if (next < first_ || next > end_ || (started_ && next <= at_)) {
        if (!take(work + pos, p + 1 - pos)) return false;
        pos = p + 1;
        continue;
      }
      if (started_ && !take(work + pos, p - pos)) return false;
      if (started_) finish();
      // Members between made no marker: unzip skipped them.
      while (at_ < next) finish();
      started_ = true;
      done_ = at_ == end_;
      pos = p + whole_;
    }
    return true;  // bytes after the last marker belong to no member
  }

  // After the run: the member it stopped in, if any, judged on what it made.
  // Returns where the next run starts.
  std::size_t close() {
    if (done_) return end_;
    made_ += started_ ? tail_.size() : 0;
    found_[at_] = made_ == 0 && !over_ ? Condition::kNotTested : Condition::kDamaged;
    return at_ + 1;
  }

 private:
  // The twelve digits of a marker's number; 0 (no member) when they are not.
  static std::size_t number_at(const char* digits) {
    std::size_t n = 0;
    for (int i = 0; i < 12; ++i) {
      if (digits[i] < '0' || digits[i] > '9') return 0;
      n = n * 10 + static_cast<std::size_t>(digits[i] - '0');
    }
    return n;
  }

  bool take(const char* data, std::size_t n) {
    if (!started_ || n == 0) return true;  // nothing comes before the first marker
    const Member& m = *members_[at_];
    made_ += n;
    if (made_ > m.length) {
      const std::uint64_t extra = std::min<std::uint64_t>(made_ - m.length, n);
      if (extra > extra_left_) {
        extra_left_ = 0;
        over_ = true;
        return false;
      }
      extra_left_ -= extra;
    }
    crc_ = crc32_update(crc_, data, n);
    return true;
  }

  // Judges the member at_ on what it made, and goes on to the next.
  void finish() {
    const Member& m = *members_[at_];
    if (made_ == m.length) {
      found_[at_] = crc_ == m.crc ? Condition::kOk : Condition::kCrcError;
    } else {
      found_[at_] = made_ == 0 ? Condition::kNotTested : Condition::kDamaged;
    }
    ++at_;
    made_ = 0;
    crc_ = 0;
  }

  const std::vector<const Member*>& members_;
  std::size_t first_, at_, end_;
  const std::string& marker_;
  std::size_t whole_;  // a marker with its number
  std::uint64_t& extra_left_;
  std::vector<Condition>& found_;
  std::string tail_, joined_;
  std::uint64_t made_ = 0;
  std::uint32_t crc_ = 0;
  bool started_ = false, done_ = false, over_ = false;
};

// One unzip -p run over members [first, end) and their markers, with `run`
// taking its output.
bool run_unzip(Bytes bytes, const std::vector<const Member*>& members, std::size_t first,
               std::size_t end, const std::string& marker, MarkedRun& run) {
  const std::vector<const Member*> part(members.begin() + static_cast<std::ptrdiff_t>(first),
                                        members.begin() + static_cast<std::ptrdiff_t>(end));
  TempFile copy;
  if (!copy.write(bytes, repack_zip_marked(part, marker))) return false;
  bool ran = false;
  run_tool_streaming(
      {"unzip", "-p", "-qq", copy.path()},
      [&](const char* data, std::size_t n) { return run.feed(data, n); }, ran, copy.pass_fd());
  return ran && stop_signal() == 0;
}

}  // namespace

std::vector<Condition> judge_zip(Bytes bytes, const std::vector<const Member*>& members) {
  std::vector<Condition> found(members.size(), Condition::kNotTested);
  std::uint64_t extra_left = kExtraAllowance;
  for (const Member* m : members) extra_left += m->length;
  // Every member's bytes end at its marker, so one run judges them all,
  // damaged or not: a run stops early only at a member that makes too much,
  // and the next starts after it.
  const std::string marker = random_marker();
  std::size_t first = 0;
  while (first < members.size()) {
    const std::size_t end = std::min(members.size(), first + kBatch);
    MarkedRun run(members, first, end, marker, extra_left, found);
    if (!run_unzip(bytes, members, first, end, marker, run)) break;
    first = run.close();
  }
  return found;
}

}  // namespace archivers
