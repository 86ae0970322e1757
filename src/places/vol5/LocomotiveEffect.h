#pragma once
// The Steam Train: a big American express engine at dusk drawn every frame by full-screen fragment functions.
// The beat sets the train's speed (17 metres a beat, 24 to 45 metres a second), the heard level the engine's work,
// the beat its puffs, and thirteen hems follow the shape of the sound wave. A self-directing eye chooses where
// the train is seen from. The haze of steam and smoke may first be drawn into two smaller pictures, smoothed, and
// read by the final draw in the program's screen pass.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "effect/Effect.h"
#include "places/vol5/LocomotiveEye.h"
#include "places/vol5/LocomotiveHems.h"
#include "render/FramePasses.h"

namespace lum {

class DepthState;
class Pipeline;

// The block the four fragment functions read: twelve rows of four values.
struct LocomotiveBlock {
  float rows[12][4] = {};
};
static_assert(sizeof(LocomotiveBlock) == 192);

// The train's run along its line.
struct LocomotiveRun {
  double metresGone = 0;
  double metresThisFrame = 0;
  double metresASecond = 24;
  double wheelAngle = 0;
};

// What the engine is doing: its work, its puffs counted and the beat rate that drives them.
struct LocomotiveSteam {
  double work = 0;
  double puff = 0;
  double beatRate = 0;
};

class LocomotiveEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "LocomotiveEffect 0.2";
  static constexpr double kLine = 7200;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  static LocomotiveBlock block(float aspect, const LocomotiveView& view, const LocomotiveRun& run,
                               const LocomotiveHems& hems, const LocomotiveSteam& steam, std::int32_t divisor,
                               PixelSize size);
  // The haze's pictures for a frame drawn smaller by `divisor` each way.
  static PixelSize hazeSize(PixelSize frame, std::int32_t divisor);

  // The smoothed haze the screen pass reads; empty until the haze is drawn smaller.
  const std::array<std::shared_ptr<RenderTarget>, 2>& hazePictures() const { return smoothed_; }
  const LocomotiveRun& run() const { return run_; }
  const LocomotiveEye& eye() const { return eye_; }
  const LocomotiveHems& hems() const { return hems_; }
  const LocomotiveSteam& steam() const { return steam_; }
  std::int32_t hazeDivisor() const { return hazeDivisor_; }

 private:
  void drive(double beats, double t);
  void listen(const Hearing& hearing, double t);
  void breathe(double beats, double t);
  bool makeHaze(PixelSize frame);
  bool hazePass(const FrameEncoder& encoder, const char* label, const std::shared_ptr<Pipeline>& pipeline,
                const std::array<std::shared_ptr<RenderTarget>, 2>& targets,
                const std::array<std::shared_ptr<RenderTarget>, 2>* inputs, const LocomotiveBlock& block);
  LocomotiveBlock blockFor(PixelSize size, std::int32_t divisor) const;

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> plain_;
  std::shared_ptr<Pipeline> hazePipeline_;
  std::shared_ptr<Pipeline> softHaze_;
  std::shared_ptr<Pipeline> hazed_;
  std::shared_ptr<DepthState> hazeDepth_;
  std::array<std::shared_ptr<RenderTarget>, 2> haze_;
  std::array<std::shared_ptr<RenderTarget>, 2> smoothed_;
  PassDescription hazeDescription_;
  std::int32_t hazeDivisor_ = 4;
  PixelSize hazeDrawn_;
  LocomotiveRun run_;
  double lastBeat_ = 0;
  bool beatHeard_ = false;
  LocomotiveEye eye_;
  LocomotiveHems hems_;
  LocomotiveSteam steam_;
  double lastPuffBeat_ = 0;
  bool puffBeatHeard_ = false;
  double levelPeak_ = 0;
  double spectrumMean_ = 0;
  double heardLevel_ = 0;
  std::uint32_t spanLength_ = 0;
  std::optional<std::uint32_t> fixedView_;
  bool stands_ = false;
  float aspect_ = 1;
};

std::unique_ptr<EffectModule> makeLocomotive();

}  // namespace lum
