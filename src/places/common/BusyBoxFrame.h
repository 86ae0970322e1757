#pragma once
// What every busy box shares: the loudness a toy hears, the view frame at the head of its block of values, the
// launch-seed convention of the toys that lay out alike on every run, and the common effect shape (a device, one
// fullscreen pipeline, a simulation state stepped in `hear` and one block of floats drawn in the screen pass).
#include <cstdint>
#include <memory>
#include <span>

#include "effect/Effect.h"

namespace lum {

class Pipeline;

// The first three floats of most toys' blocks: the picture's width and height in scene units, chosen so that a
// 4:3 stage always fits, and the size of one pixel in scene units.
struct BusyView {
  float width = 1;
  float height = 1;
  float pixel = 1;
};

BusyView busyView(float aspect, std::uint32_t height);

// 3 × the root mean square of the samples, within 0..1; a non-finite sample adds nothing but is counted.
float busyLoudness(std::span<const float> samples);

// The MurmurHash3 32-bit finaliser.
std::uint32_t murmurFinal(std::uint32_t x);

// The run's launch seed with its lowest bit cleared, XOR the toy's tag: the same layout on every run that shares
// the launch seed.
std::uint32_t busyLaunchSeed(std::uint32_t tag);

// The toys' seeded generator: one linear congruential step of `state`, its top 24 bits as a unit in [0, 1).
inline double busyDraw(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return double(state >> 8) * 0x1.0p-24;
}

// The same step as a whole number below `count` (`count` above 0).
inline std::uint32_t busyChoice(std::uint32_t& state, std::uint32_t count) {
  state = state * 1664525u + 1013904223u;
  return (state >> 8) % count;
}

// 1.0 for true, 0.0 for false, for the flags of a block.
inline float busyFlag(bool on) { return on ? 1.0f : 0.0f; }

// The shape the fullscreen toys share. A toy names its tag and fragment function, makes its state from the seed,
// steps it in `hear` and fills its block of floats; this class makes the pipeline, remembers the picture's size
// and draws the block with one fullscreen triangle.
class BusyBoxEffect : public EffectModule {
 public:
  bool create(const EffectContext& context) final;
  void drawToScreen(const ScreenDraw& screen) final;

 protected:
  BusyBoxEffect(const char* tag, const char* fragment) : tag_(tag), fragment_(fragment) {}

  const char* tag() const { return tag_; }
  // The seed the state is made from (each toy has its own rule).
  virtual std::uint32_t stateSeed(const EffectContext& context) const = 0;
  virtual void makeState(std::uint32_t seed) = 0;
  // The block for this frame, its first three floats left for the view frame; empty draws nothing.
  virtual std::span<float> fillBlock() = 0;
  // Writes the head of the block from the record's picture size: the view frame, unless the toy says otherwise.
  virtual void writeView(std::span<float> block, PixelSize size) const;
  // Takes the hearing's aspect when it is positive and its height, 0 counted as 1.
  void rememberPicture(const Hearing& hearing);

 private:
  BusyView viewOf(PixelSize size) const;

  const char* tag_;
  const char* fragment_;
  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  float aspect_ = 16.0f / 9.0f;
  std::uint32_t height_ = 1080;
};

}  // namespace lum
