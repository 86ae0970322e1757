#pragma once
// The one block every draw of the Sports place binds, rewritten once a frame: the skycam, the light of the
// hour, the card stunt, the blimp, the moon and the beat.
#include <cstddef>

namespace lum {

struct HalftimeUniforms {
  float camera[3];
  float aspect;
  float right[3];
  float halfView;  // tangent of half the vertical field of view
  float up[3];
  float time;
  float forward[3];
  float floodlights;
  float sun[3];
  float pixelAngle;  // 0.7279405 over the picture's height
  float sunlight[3];
  float spare92;
  float zenith[3];
  float spare108;
  float horizon[3];
  float spare124;
  float raised;
  float sinceFlip;
  float spare136[2];
  float wave;
  float activeSlot;
  float fade;
  float spare156;
  float kinds[2];
  float spare168[2];
  float blimp[3];
  float blimpProgress;
  float blimpKind;
  float blimpAspect;
  float blimpHeading;
  float spare204;
  float moon[3];
  float moonPhase;
  float night;
  float spare228[3];
  float waveAngle;
  float waveStart;
  float waveEnvelope;
  float waveDirection;
  float sway;
  float beatFraction;
  float beatPair;
  float spare268;
};
static_assert(sizeof(HalftimeUniforms) == 272);
static_assert(offsetof(HalftimeUniforms, raised) == 128);
static_assert(offsetof(HalftimeUniforms, wave) == 144);
static_assert(offsetof(HalftimeUniforms, kinds) == 160);
static_assert(offsetof(HalftimeUniforms, blimp) == 176);
static_assert(offsetof(HalftimeUniforms, moon) == 208);
static_assert(offsetof(HalftimeUniforms, waveAngle) == 240);
static_assert(offsetof(HalftimeUniforms, beatPair) == 264);

}  // namespace lum
