#pragma once
// Which of a painting's cameras is shown: the one a setting names, else a new one when the music has gone on for
// long enough (16 bars, or 8 after a change of section), and only once the next camera's lamp groups are ready,
// so that a switch never shows a grainy picture.
#include <cstdint>
#include <functional>

namespace lum {

struct CameraChoice {
  std::int32_t count = 0;
  std::int32_t camera = 0;  // the camera shown, from 0
  double beatTotal = 0;
  double lastBeats = 0;
  bool haveLastBeats = false;
  std::uint64_t bar = 0, barAtSwitch = 0;
  std::uint64_t sections = 0, sectionsAtSwitch = 0;  // frames with a section value, in all and at the last switch

  // One frame: `fixed` is the 1-based camera a setting names (0 when none); `ready` says whether every lamp group
  // of a camera is ready to be shown.
  void step(std::int32_t fixed, double beats, std::int32_t section, const std::function<bool(int)>& ready);
};

}  // namespace lum
