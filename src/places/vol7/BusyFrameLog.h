#pragma once
// A toy's frame log: one tab-separated row a frame into the file an environment variable names, looked at once
// on the first step, opened for the effect's life and closed with it.
#include <cstdint>
#include <cstdio>

namespace lum {

class BusyFrameLog {
 public:
  BusyFrameLog() = default;
  BusyFrameLog(const BusyFrameLog&) = delete;
  BusyFrameLog& operator=(const BusyFrameLog&) = delete;
  ~BusyFrameLog();

  // On the first call only: reads `variable`; when it names a file, opens it (replacing it) and writes the
  // heading "# <toy> frame log", a tab, "seed", a tab and the seed, then `more` (such as further tab-separated
  // pairs), then `columns`, each ending its line; a file that cannot be written is reported once with the tag.
  // Answers whether rows are written.
  bool open(const char* tag, const char* variable, const char* toy, std::uint32_t seed, const char* columns,
            const char* more = "");
  // The file rows are written into after `open` answered true, else null.
  std::FILE* file() const { return file_; }
  // Starts a row: its number (from 0); counts the row and adds `dt` to the summed seconds given back.
  double startRow(double dt);
  void endRow();

 private:
  std::FILE* file_ = nullptr;
  bool lookedAt_ = false;
  std::uint32_t rows_ = 0;
  double seconds_ = 0;
};

}  // namespace lum
