#pragma once
// Recognises changes of section in the music from its loudness: louder or quieter against the long-term level,
// music back after a break, and a long stretch without change ending at a bar.
#include <cstdint>

namespace lum {

class SectionWatch {
 public:
  enum Code : std::int32_t { none = 0, louder = 1, quieter = 2, back = 3, longSection = 4 };

  // One frame: answers the code of a change recognised in it, or none.
  std::int32_t step(double dt, double rms, double peak, double beats);

  double fast = 0;         // loudness averaged over 1.5 s
  double slow = 0;         // loudness averaged over 12 s
  double silentRun = 0;    // seconds
  double breakLength = 2.5;
  double soundInBreak = 0;
  double beatRate = 0;     // beats a second
  double lastChange = 0;   // beat position of the last reported change
  double lastBeats = 0;
  bool inBreak = true;     // the watch starts inside a break, so the first music reports `back`
};

}  // namespace lum
