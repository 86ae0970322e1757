/*
 * Writes a toy's frame log: `open` looks at the environment once and keeps the file, `startRow`
 * and `endRow` bracket each frame's row while the caller writes the columns between them through
 * `file()`, and the destructor closes the file.
 */
#include "places/vol7/BusyFrameLog.h"

#include <cstdlib>

#include "os/Log.h"

namespace lum {

BusyFrameLog::~BusyFrameLog() {
  if (file_) std::fclose(file_);
}

bool BusyFrameLog::open(const char* tag, const char* variable, const char* toy, std::uint32_t seed,
                        const char* columns, const char* more) {
  // Later calls answer from that first look, so an unwritable file is reported only once.
  if (lookedAt_) return file_ != nullptr;
  lookedAt_ = true;
  const char* path = std::getenv(variable);
  if (!path || !*path) return false;
  file_ = std::fopen(path, "w");
  if (!file_) {
    logErr("%s: %s names %s, which could not be written; nothing is logged.\n", tag, variable, path);
    return false;
  }
  std::fprintf(file_, "# %s frame log\tseed\t%u%s\n", toy, seed, more);
  std::fputs(columns, file_);
  std::fputc('\n', file_);
  return true;
}

double BusyFrameLog::startRow(double dt) {
  seconds_ += dt;
  std::fprintf(file_, "%ld", static_cast<long>(rows_));
  ++rows_;
  return seconds_;
}

void BusyFrameLog::endRow() {
  std::fputc('\n', file_);
}

}  // namespace lum
