#pragma once
// The geese's diagnostic table: when LUM_GEESE_LOG names a file, one tab-separated row a frame of what was
// heard and where the geese landing, swimming or taking off are, to study them against the music frame by frame.
// The variable is read once, on the first frame; the file stays open until the log is destroyed.
#include <cstdint>
#include <cstdio>
#include <string>

namespace lum {

class GeeseWorld;
struct GeeseHeard;

class GeeseFrameLog {
 public:
  GeeseFrameLog() = default;
  ~GeeseFrameLog();
  GeeseFrameLog(const GeeseFrameLog&) = delete;
  GeeseFrameLog& operator=(const GeeseFrameLog&) = delete;

  // Opens `path` on the first call when it is not empty (the tag names the place in the one failure line), then
  // writes this frame's row.
  void write(const char* tag, const char* path, std::uint32_t seed, const GeeseHeard& heard, const GeeseWorld& world);
  bool open() const { return file_ != nullptr; }

 private:
  void row(const GeeseHeard& heard, const GeeseWorld& world);

  bool variableRead_ = false;
  std::FILE* file_ = nullptr;
  std::uint32_t rows_ = 0;
  double seconds_ = 0;
};

}  // namespace lum
