#pragma once
// The layout of CONFIGWC.BBS, the host BBS's main configuration: one record
// of 11769 bytes. This is the only place its offsets are written down; the
// door's reader, the installer and the BBS builder all go through it. Fields
// the door does not use are not described (their bytes are the host's).

#include <cstddef>

#include "shared/record_codec.h"

namespace shared::configwc {

inline constexpr const char* kFileName = "CONFIGWC.BBS";
inline constexpr std::size_t kRecordSize = 11769;

inline constexpr TextField kSysopFirstName{17, 16};
inline constexpr TextField kSysopLastName{33, 16};
inline constexpr TextField kBbsName{144, 31};
inline constexpr TextField kAreaFilesDir{611, 68};
inline constexpr TextField kFilespecDir{747, 68};
inline constexpr TextField kNodeinfoDir{883, 68};

// Area i (from 1) is the file area with letter 'A' + i - 1.
inline constexpr TextSlots kAreaNames{4209, 31, 26};
inline constexpr TextSlots kAreaPaths{5015, 31, 26};

// Entry i of the three level tables belongs together.
inline constexpr IntSlots kLevelFileLimits{6727, 2, 50};
inline constexpr IntSlots kLevelNumbers{6827, 2, 50};
inline constexpr TextSlots kLevelAreaSets{8477, 27, 50};

inline constexpr IntField kComPort{11626, 1};
inline constexpr IntField kNodeNumber{11627, 1};
inline constexpr IntField kAreaCount{11665, 2};
inline constexpr IntField kLevelCount{11667, 2};

inline constexpr std::size_t kMaxAreas = kAreaNames.slots;
inline constexpr std::size_t kMaxLevels = kLevelNumbers.slots;

// The fields lie where the host puts them, one after another without
// overlap, inside the record.
static_assert(kSysopFirstName.end() == kSysopLastName.offset);
static_assert(kAreaNames.end() == kAreaPaths.offset);
static_assert(kAreaPaths.end() == 5821);
static_assert(kLevelFileLimits.end() == kLevelNumbers.offset);
static_assert(kLevelNumbers.end() == 6927);
static_assert(kLevelAreaSets.end() == 9827);
static_assert(kComPort.end() == kNodeNumber.offset);
static_assert(kAreaCount.end() == kLevelCount.offset);
static_assert(kLevelCount.end() <= kRecordSize);
static_assert(kAreaPaths.slots == kAreaNames.slots);
static_assert(kLevelAreaSets.slots == kLevelNumbers.slots &&
              kLevelFileLimits.slots == kLevelNumbers.slots);

}  // namespace shared::configwc
