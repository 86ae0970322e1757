#pragma once
// Terminal B: an airport concourse seen upside down, its fountain two rings of water falling from the ceiling,
// travellers' suitcases walking the floor's lanes in time with the music. The hall is baked progressively (see
// TracedPlace), with a small probe of the hall round the fountain baked beside it; every frame the record pass
// writes this frame's moments of the fountain into the valves' record, and the live pass draws the hall, the
// suitcases on the floor, the pool and the falling water over the baked picture into the live frame, which the
// screen pass copies up. The user's pictures or videos show on a board in the hall.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "places/traced/TracedPlace.h"
#include "places/vol5/TerminalCases.h"
#include "places/vol5/TerminalFountain.h"
#include "places/vol5/TerminalLiveBlock.h"

namespace lum {

class DynamicBuffer;
class PassScope;
class Pipeline;
class RenderTarget;
class Texture;

class TerminalEffect final : public TracedPlace {
 public:
  static constexpr const char* kTag = "TerminalEffect 1.0";
  static constexpr std::uint32_t kProbeSide = 256;
  static constexpr std::uint32_t kStopBakes = 1u << 10, kLeaveCasesOut = 1u << 11, kShaderParts = 0x13FFu;
  // On a device that draws with the processor the probe traces a quarter of itself a frame, one sample a pixel.
  static constexpr std::uint32_t kProcessorProbePixels = kProbeSide * kProbeSide / 4;

  TerminalEffect();
  ~TerminalEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  void keepBeforeClosing() override;

  const TerminalCases& cases() const { return cases_; }
  const TerminalFountain& fountain() const { return fountain_; }
  const RaysBake& probe() const { return probe_; }
  std::uint32_t partsLeftOut() const { return partsLeftOut_; }
  std::int32_t fixedFigure() const { return fixedFigure_; }
  double pictureShare() const { return pictureShare_; }
  const RenderTarget* liveFrame() const { return frame_.get(); }
  const RenderTarget* valvesRecord() const { return record_.get(); }

  // The share of each side of a `width` by `height` picture the live passes draw: the share asked (1 when none),
  // and on a device that draws with the processor, which shades every live pixel itself, at most 640 by 360's
  // pixels.
  static double liveShare(std::uint32_t width, std::uint32_t height, double asked, bool processor);
  // The probe's settings of a frame after `seconds` of building, from the plate's.
  static RaysPassSettings probeSettings(RaysPassSettings plate, double seconds, bool processor);

 private:
  void readSettings();
  void hearShown(double step);
  void encodeBakes(const FrameEncoder& encoder);
  void record(const FrameEncoder& encoder);
  void live(const FrameEncoder& encoder);
  bool makeLiveTargets(PixelSize size);
  void fillBoards(TerminalLiveBlock& block);

  RaysBake probe_;
  std::shared_ptr<Pipeline> hallPipeline_, floorPipeline_, poolPipeline_, waterPipeline_;
  std::shared_ptr<Pipeline> copyPipeline_, darkPipeline_, recordPipeline_;
  std::shared_ptr<RenderTarget> frame_;
  std::array<std::shared_ptr<RenderTarget>, 3> attachments_;
  std::array<float, 2> frameSize_{1.0f, 1.0f};
  bool drawn_ = false;
  std::vector<std::uint8_t> caseBytes_;
  std::shared_ptr<DynamicBuffer> caseBuffer_;
  bool leashEverywhere_ = false;
  std::int32_t fixedFigure_ = -1;
  PhotoSlideshow* slideshow_ = nullptr;
  VideoWall* videos_ = nullptr;
  int shown_ = 0;
  std::shared_ptr<Texture> currentPicture_, previousPicture_;
  TerminalCases cases_;
  double beatClock_ = 0;
  std::uint32_t partsLeftOut_ = 0;
  double pictureShare_ = 1.0;
  double scaleAsked_ = 0;
  std::uint64_t framesHeard_ = 0;
  std::shared_ptr<RenderTarget> record_;
  bool recordCleared_ = false;
  TerminalFountain fountain_;
  TerminalFountainBlock fountainBlock_;
  double step_ = 0;
  float aspect_ = 1.0f;
};

std::unique_ptr<EffectModule> makeTerminal();

}  // namespace lum
