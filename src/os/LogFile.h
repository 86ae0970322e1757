#pragma once
// Points standard output and standard error at the log file.
#include <string>

namespace lum::os {

// Creates the file or empties it and points both standard streams at it, holding it (an advisory lock, kept
// for the process's life) so that a second copy of the program on the same folder cannot take it over. With
// an empty path, or when the file cannot be had, the streams go nowhere; a file that could not be had is said
// once on the standard error the process was given, before it goes. In every case both streams are made
// unbuffered, so every line reaches the file at once. Answers whether both streams now lead to the file.
bool redirectLog(const std::string& path);

// Called when a line could not be written to the log (a full disk): says so once, with the reason, on the
// standard error the process was given; later calls say nothing.
void tellLogUnwritable(int error);

}  // namespace lum::os
