#pragma once
// Points standard output and standard error at the log file.
#include <string>

namespace lum::os {

// Truncates or creates the file and points both standard streams at it; with an empty path, or when the file
// cannot be opened, the streams go nowhere. In every case both streams are made unbuffered, so every line
// reaches the file at once. Answers whether both streams now lead to the file.
bool redirectLog(const std::string& path);

}  // namespace lum::os
