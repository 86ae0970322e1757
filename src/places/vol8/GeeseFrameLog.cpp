/*
 * Writes the diagnostic table. On the first call it opens the named file, if there is one, and
 * writes a seed line and the column header. Each call then appends one tab-separated row: what was
 * heard, then every goose whose skein is in state 4, 5 or 6. A failed open is reported once and
 * leaves the log silent.
 */
#include "places/vol8/GeeseFrameLog.h"

#include "os/Log.h"
#include "places/vol8/GeeseWorld.h"

namespace lum {

GeeseFrameLog::~GeeseFrameLog() {
  if (file_) std::fclose(file_);
}

void GeeseFrameLog::write(const char* tag, const char* path, std::uint32_t seed, const GeeseHeard& heard,
                          const GeeseWorld& world) {
  // The path is looked at only on the first call. A later path, even a different one, is ignored,
  // and a null or empty one logs nothing.
  if (!variableRead_) {
    variableRead_ = true;
    if (path && path[0] != '\0') {
      file_ = std::fopen(path, "w");
      if (!file_) {
        logErr("%s: %s names %s, which could not be written; nothing is logged.\n", tag, "LUM_GEESE_LOG", path);
      } else {
        std::fprintf(file_, "# geese frame log\tseed\t%u\n", static_cast<unsigned>(seed));
        static constexpr char kHeader[] =
            "frame\tseconds\tdt\tbeats\trate\tonset\tkick\tpaused\tsection\taspect\tloudness\tbass\tlowMid\tmid\t"
            "high\tgeese\tthen for each: skein\tgoose\tkind\tx\ty\tz\tyaw\twater\n";
        // Writing sizeof less one leaves out the terminating zero.
        std::fwrite(kHeader, 1, sizeof kHeader - 1, file_);
      }
    }
  }
  if (file_) row(heard, world);
}

void GeeseFrameLog::row(const GeeseHeard& heard, const GeeseWorld& world) {
  // The seconds column adds up only unpaused frame times.
  seconds_ += heard.paused ? 0 : heard.dt;
  // Every argument is converted to the type its format names: a 32-bit count is not a long everywhere.
  std::fprintf(file_, "%ld\t%.6f\t%.17g\t%.17g\t%.17g\t%d\t%d\t%d\t%d\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g\t%.9g",
               static_cast<long>(rows_), seconds_, heard.dt, heard.beats, heard.rate, heard.onset ? 1 : 0,
               heard.kick ? 1 : 0, heard.paused ? 1 : 0, static_cast<int>(heard.section),
               static_cast<double>(heard.aspect), static_cast<double>(heard.loudness), static_cast<double>(heard.bass),
               static_cast<double>(heard.lowMid), static_cast<double>(heard.mid), static_cast<double>(heard.high));
  ++rows_;
  const auto listed = [&](const GeeseBird& bird) {
    if (!bird.inUse || bird.skein < 0) return false;
    const std::int32_t state = world.skeins[static_cast<std::size_t>(bird.skein)].state;
    return state >= 4 && state <= 6;
  };
  // The goose count is written before the per-goose groups, and both passes use the same test, so
  // a reader knows how many groups of eight fields follow.
  int count = 0;
  for (const GeeseBird& bird : world.birds) count += listed(bird) ? 1 : 0;
  std::fprintf(file_, "\t%d", count);
  for (std::size_t i = 0; i < world.birds.size(); ++i) {
    const GeeseBird& bird = world.birds[i];
    if (!listed(bird)) continue;
    // The kind column is the skein's state; the goose column is the goose's index in the world's
    // list.
    std::fprintf(file_, "\t%d\t%zu\t%d\t%.6f\t%.6f\t%.6f\t%.6f\t%d", static_cast<int>(bird.skein), i,
                 static_cast<int>(world.skeins[static_cast<std::size_t>(bird.skein)].state),
                 static_cast<double>(bird.position.x), static_cast<double>(bird.position.y),
                 static_cast<double>(bird.position.z), static_cast<double>(bird.yaw), bird.onWater ? 1 : 0);
  }
  std::fputc('\n', file_);
}

}  // namespace lum
