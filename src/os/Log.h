#pragma once
// The program's log: standard output for progress and outcomes, standard error for problems; both lead to the
// same unbuffered file once the entry has redirected them. Every line starts with its area ("settings: ") or
// with a component's tag ("CanvasStage 1.0: "), written by the caller as part of the format.
#include <string_view>

namespace lum {

// The process-wide verbose switch, set once at start from LUM_VERBOSE and read by every component before it
// writes a verbose line.
bool verbose();
void setVerbose(bool on);

// True when LUM_VERBOSE's value asks for verbose lines: set, not empty, and not starting with "0".
bool verboseWanted(const char* value);

// printf-style lines to standard output (progress) and standard error (problems).
void logOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logErr(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Flushes standard output after a line that reports a change.
void flushLog();

}  // namespace lum
