#pragma once
// Test support for the archive layer: the DOS layer on a temporary
// directory mapped as drive C.

#include "platform/dos/dos.h"
#include "platform/dos/temp_dir_for_test.h"

namespace door::testing_support {

using dos::testing::TempDir;

// Drive C is the directory; the DOS layer starts in its root.
inline dos::Dos dos_on(const TempDir& dir) {
  dos::DriveMap drives;
  drives.set('C', dir.path());
  dos::Dos dos(drives, 'C');
  dos.change_directory("C:\\");
  return dos;
}

}  // namespace door::testing_support
