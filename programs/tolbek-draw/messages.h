#pragma once

// What tolbek-draw says and how it ends: every message names the program, usage errors come in
// Japanese and English, and a status that says done is kept only when standard output took it all.

#include <string_view>

namespace tolbek_draw {

// 0 done; 1 refused: the entries were rejected, a record was not found, the store could not be
// read, or the chain does not hold; 2 a usage error; 3 drawn and printed but not recorded;
// 4 standard output could not be written.
enum Status { kDone = 0, kRefused = 1, kUsage = 2, kNotRecorded = 3, kNotPrinted = 4 };

// One line on standard error, after "tolbek-draw: ".
void Tell(std::string_view message);
// On a terminal, "tolbek-draw: message" in place of the progress line before; elsewhere nothing.
void Progress(std::string_view message);
// Clears the progress line on a terminal, for what is said next.
void ProgressDone();
// A usage error, in both languages, with a pointer to --help; returns kUsage.
int Usage(std::string_view japanese, std::string_view english);
// Standard output flushed and still whole; else says so.
bool Flushed();
// Says that standard output could not be written, and why.
void TellNotWritten();

// How a draw ends whose numbers were printed, or failed to be: recorded as record `number`, or
// not recorded for `why`; refused, its lot may not be inspected, so its numbers are no draw at all.
int DrawRecorded(bool printed, long long number);
int DrawNotRecorded(bool printed, std::string_view why, bool refused = false);

}  // namespace tolbek_draw
