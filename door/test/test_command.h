#pragma once
// Menu T: the integrity test of the current archive.

#include "door/call/call.h"

namespace door {

// T: echoes "T". On the first T for the archive (test_done not set) it
// clears the screen, shows "Analyzing NAME........please wait !" in white,
// and runs the family's test command into QX!-III (a QX!-III of an earlier
// archive is deleted first, so it is never taken for this one's). Then it
// reads QX!-III (kept for later T commands), clears the screen and shows
// the table: "TESTING   FILENAME       CONDITION" in blue and its rule in
// yellow, then one row per member (test_rows), the text in yellow and
// "  PASS" in green or "  ERROR DETECTED !!!" in red, which sets
// test_failed; 20 rows a page with the page prompt between pages ("N" shows
// no more rows and goes to the summary). The summary is the verdict on every
// row of the output, shown or not (the rows after an "N" are read unseen),
// so every T for the archive gives the same one, and the log line with it:
// NAME + " is error free" in green, or NAME +
// " has error.  " + sysop_first_name + " was notified" in red; then the
// press-return prompt.
//
// The first test also writes two log lines: "      Test NAME integrity"
// and six blanks and the summary; test_done is then set, and a later T
// neither runs the archiver nor logs.
//
// A test output with no table in it (the archiver could not be started, or
// it was cut short before any row) is told in one red line,
// " NAME could not be tested", which is logged after the first line with
// six blanks before it; test_done stays clear, so the next T tries again.
void test_archive(Call& call);

}  // namespace door
