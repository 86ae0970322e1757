#pragma once
// The Zurevadiv Uzazi: an art deco station hall in the small hours, a split-flap board at its far end. The hall is
// still geometry built once on the processor and traced in software through its triangle tree from three fixed
// eyes, each with a progressive bake of its own, so that every eye's picture converges on its own and can be kept
// and taken up again by a later run. The music chooses which eye is shown.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "effect/Effect.h"
#include "places/vol5/DepartureEyes.h"
#include "places/vol5/DepartureFlaps.h"
#include "places/vol5/DepartureFrameRecord.h"
#include "places/vol5/DepartureHall.h"
#include "places/vol5/DepartureHallTree.h"
#include "places/vol5/DepartureHostFacts.h"
#include "places/vol5/DeparturePigeon.h"
#include "places/vol5/DepartureStillHall.h"
#include "places/vol5/DepartureWatch.h"
#include "places/vol5/DepartureTally.h"
#include "rays/RaysBake.h"
#include "rays/RaysPlaceKeeper.h"
#include "rays/TracePace.h"

namespace lum {

class Buffer;
class DepartureFigureDrawing;
class Pipeline;
class RenderTarget;

class DepartureEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "DepartureEffect 0.1";
  static constexpr int kEyes = 3;
  // Each eye: its position and 0, then the point it looks at and the tangent of half its vertical field of view.
  using EyeRecord = std::array<float, 8>;
  static constexpr std::array<EyeRecord, kEyes> kEyeRecords = {{
      {-8.5f, 0.55f, 9.0f, 0.0f, 2.5f, 13.0f, 60.0f, 0.6f},
      {0.0f, 1.6f, 42.0f, 0.0f, 0.0f, 4.6f, 60.0f, 0.3f},
      {10.5f, 10.5f, 34.0f, 0.0f, -4.0f, 1.0f, 54.0f, 0.42f},
  }};

  DepartureEffect();
  ~DepartureEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  void keepBeforeClosing() override;
  void setOwnClock(bool own) override { keeper_.ownClock = own; }
  std::string_view hint() override;
  float readiness() override;
  BakeProgress bakeProgress() override;

  int shownEye() const { return tally_.eye; }
  const DepartureFlaps& flaps() const { return flaps_; }
  const DepartureFrameRecord& frameRecord() const { return frameRecord_; }
  // The live frame at half the frame's size, which the screen pass scales up; none before the first is drawn.
  const RenderTarget* liveFrame() const { return frameDrawn_ ? framePicture_.get() : nullptr; }
  const RaysBake& eye(int index) const { return eyes_[std::size_t(index)]; }
  // The shown eye's bake.
  const RaysBake& bake() const { return eyes_[std::size_t(std::clamp(tally_.eye, 1, kEyes) - 1)]; }
  std::uint64_t faces() const { return faces_; }
  // The working figures drawn over the shown picture; none before `create`.
  const DepartureFigureDrawing* figures() const { return figures_.get(); }

  // The trace settings every pass of every eye starts from; on a device that draws with the processor a sweep may
  // be cut into more, smaller parts.
  static RaysPassSettings settingsTemplate(bool processor = false);
  // `LUM_DEPARTURE_EYE` read as a whole number, held to 1..3; 0 when unset.
  static int eyeAskedFrom(const char* value);

 private:
  // What each eye's bake draws its guides with: the still hall's meshes seen from that eye, at the aspect the
  // bake last traced with.
  class EyeGuides final : public RaysGuideMaker {
   public:
    EyeGuides(DepartureStillHall& hall, const RaysBake& bake, const EyeRecord& eye)
        : hall_(hall), bake_(bake), eye_(eye) {}
    bool draw(FramePasses& passes, RenderTarget& facingGuide, RenderTarget& paintGuide) override {
      return hall_.drawEyeGuides(passes, facingGuide, paintGuide, eye_, bake_.aspect);
    }

   private:
    DepartureStillHall& hall_;
    const RaysBake& bake_;
    const EyeRecord& eye_;
  };

  EyeProgress progressOf(int index, RaysSize bakeSize) const;
  RaysPassBinds treeBinds() const;
  // Looks at one eye's grain: a small pass counts its grainy pixels into the eye's buffer, read back and handed
  // to the watch when the frame completes; nothing while a look of that eye is in flight.
  void looks(const FrameEncoder& encoder, int eye);
  // The first eye from the working one that is presentable, unfinished and due a look.
  int eyeToLook(int working, RaysSize bakeSize) const;
  // The frame's bake work, in order: the pictures taken up at the bake size, the eye chosen to bake and its
  // pixels, the hall's tree when anything traces it, the pass of rays, a grain look and the shown eye kept at
  // size. False when the tree cannot be made, and nothing more may be recorded.
  bool bakeFrame(const FrameEncoder& traced, const FrameEncoder& encoder, RaysSize bakeSize);
  // One eye's smoothing rounds a frame, shared scratch pictures, the eye chosen in turn.
  void smoothOne(const FrameEncoder& traced, int shownEye, const RaysPassBinds& binds);
  // The live frame at half the frame's size: the shown eye's best picture with the board, the clock, the
  // figures, their shadows and reflections and the clerk's pane laid over it.
  void drawFrame(const FrameEncoder& encoder, const RaysBake& shownBake);
  void keepAll();

  RaysPlaceKeeper keeper_;
  bool processor_ = false;  // the processor draws: the eyes trace the live frame's size, a few pixels a frame
  RenderDevice* device_ = nullptr;
  bool platesWritten_ = false;
  std::array<RaysBake, kEyes> eyes_;
  std::shared_ptr<Pipeline> livePipeline_, showPipeline_, darkPipeline_, grainPipeline_;
  std::shared_ptr<RenderTarget> grainTarget_;
  std::shared_ptr<DepartureWatch> watch_;
  std::array<std::shared_ptr<Buffer>, kEyes> grainBuffers_;
  std::array<GrainLook, kEyes> looksSeen_{};
  DepartureHall hall_;
  DepartureStillHall stillHall_;
  std::vector<std::unique_ptr<EyeGuides>> eyeGuides_;
  DepartureHallTree hallTree_;
  std::uint64_t faces_ = 0;
  std::string machineName_;
  std::int32_t memoryGigabytes_ = 0;
  HostFacts facts_;
  DepartureHostAsker asker_;
  DepartureTally tally_;
  DepartureFlaps flaps_;
  DepartureBird bird_;
  std::unique_ptr<DepartureFigureDrawing> figures_;
  DepartureFrameRecord frameRecord_{};
  std::shared_ptr<RenderTarget> framePicture_;
  bool frameDrawn_ = false;
  std::array<std::shared_ptr<RenderTarget>, 2> smoothScratch_;
  int smoothingEye_ = -1;
  std::uint64_t smoothTurn_ = 0;
  // Each eye's rays a pixel when its last smoothing began: on the processor an eye is smoothed again only once a
  // whole sweep has added to them, not after every part of one.
  std::array<std::uint64_t, kEyes> smoothedRays_{};
  // `LUM_DEPARTURE_BAKING`: the eyes bake and are looked at, but no live frame is drawn.
  bool bakingOnly_ = false;
  std::int32_t secondsOfDay_ = 0;
  bool boardMade_ = false;
  int eyeAsked_ = 0;
  bool pinned_ = false;
  TracePace pace_;
  bool bakedUnready_ = false;
  std::uint64_t bakeTurn_ = 0;
  double step_ = 0;
  float aspect_ = 1;
  std::string hint_;
};

std::unique_ptr<EffectModule> makeDeparture();

}  // namespace lum
