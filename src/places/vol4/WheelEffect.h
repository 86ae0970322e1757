#pragma once
// The Potter's Wheel: a potter's studio with shelves of finished pots, traced progressively by one bake (see
// TracedPlace), with a small second bake tracing the light around the wheel. The pot on the turning wheel is
// drawn live over the traced picture from its record and glaze; the music throws it (WheelClay). When the next
// song starts a finished pot is lifted onto the shelves and only the slots that changed are traced again
// (WheelShelf). Command 17 copies the pot as OBJ text for printing.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "places/common/ChangePacer.h"
#include "places/traced/TracedPlace.h"
#include "places/vol4/WheelClay.h"
#include "places/vol4/WheelShelf.h"

namespace lum {

class Pipeline;
class SectionSource;

class WheelEffect final : public TracedPlace {
 public:
  static constexpr const char* kTag = "WheelEffect 1.0";
  static constexpr std::uint8_t kCopyPot = 17;
  static constexpr std::uint32_t kProbeSide = 64;
  static constexpr double kCopyMessageSeconds = 20;

  WheelEffect();
  ~WheelEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  void keepBeforeClosing() override;
  CommandResult command(std::uint8_t code, std::int32_t direction) override;
  std::string_view hint() override;

  // The show pass's block: sixteen rows of four floats (see the show fragment).
  std::array<float, 64> showBlock(bool probeBound) const;
  // The studio's pictures change once a pot goes onto the shelves: kept and shipped ones no longer match.
  bool studioChanged() const;
  const WheelClay& clay() const { return clay_; }
  const WheelShelf& shelf() const { return shelf_; }
  const RaysBake& probe() const { return probe_; }
  const RenderTarget* probePicture() const { return probe_.shownPicture(); }
  std::uint64_t potsCopied() const { return potsCopied_; }

 private:
  void retraceRequested();
  RaysPassSettings studioSettings() const;
  RaysPassSettings probeSettings() const;

  RaysBake probe_;
  std::shared_ptr<Pipeline> showPipeline_, darkPipeline_;
  WheelClay clay_;
  WheelShelf shelf_;
  SectionSource* sectionSource_ = nullptr;
  ChangePacer pacer_;
  std::string copyMessage_;
  std::string hint_;
  double secondsSinceStart_ = 0;
  double copyMessageUntil_ = 0;
  std::uint64_t potsCopied_ = 0;
  std::int32_t machineGrade_ = 0;
  double beatClock_ = 0;
  double step_ = 0;
  float aspect_ = 1;
  std::uint32_t pictureHeight_ = 1;
  float tallest_ = 0;
  std::uint64_t kicksHeard_ = 0;
};

// How far a sphere-tracing step may go along a pot of this record: 1 / √(1 + s²) for the steepest slope s of
// its profile, counting its rings and slump when `withRingsAndSlump`; `collapse` is the clay's slump, 0..1.
float potMarchFactor(const PotRecord& pot, float collapse, bool withRingsAndSlump);

// The studio is traced at a half of each side, at a third on a machine of the lesser grade (any device that draws
// with the processor is one).
std::uint32_t wheelTraceDivisor(bool lesserGrade);

std::unique_ptr<EffectModule> makeWheel();

}  // namespace lum
