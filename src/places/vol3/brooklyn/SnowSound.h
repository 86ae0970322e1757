#pragma once
// What Brooklyn keeps of the sound from frame to frame: how loud it is against its own recent loudest, the three
// band means against theirs, smoothed, and how long it has been quiet or low. The snow's rate, the wind and the
// street's figures are read from these.
#include <span>

namespace lum {

struct FrameUniforms;

struct SnowSound {
  float level = 0;
  float peak = 0;
  float loudCeiling = 0;
  float relative = 0;
  float smoothLoud = 0;
  float bands[3] = {0, 0, 0};
  float bandCeilings[3] = {0, 0, 0};
  float relativeBands[3] = {0, 0, 0};
  float smoothBass = 0;
  float smoothMid = 0;
  float smoothTreble = 0;
  float quietTime = 10000;
  float lowTime = 0;
  bool lull = false;

  // One frame of `dt` seconds (above 0): the newest samples and the frame's band means (absent: all zero).
  void step(std::span<const float> wave, const FrameUniforms* uniforms, float dt);

 private:
  void hearLevel(std::span<const float> wave, float decay);
  void hearBands(const FrameUniforms* uniforms, float decay, float dt);
  void makeFinite();
};

}  // namespace lum
