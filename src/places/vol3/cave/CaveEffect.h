#pragma once
// Cave: a painted rock wall lit by a simulated fire whose flicker and strength follow the music. On the beats two
// clubs strike the rock, stencils of hands and shapes are blown onto the wall in puffs of paint and footprints
// walk along the floor; when the music moves on to a new section a horse, or a pair that meets and dances,
// crosses the wall. The wall is drawn once for each picture size, from stored pictures when they ship, else
// baked by a shader over a few seconds of frames; everything else is drawn over it each frame.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "places/vol3/cave/CaveBakePlan.h"
#include "places/vol3/cave/CaveHorses.h"
#include "places/vol3/cave/CaveMarks.h"
#include "places/vol3/cave/CaveStoredFiles.h"
#include "places/vol3/cave/CaveWalker.h"
#include "render/FramePasses.h"

namespace lum {

class AppBundle;
class CampingFire;
class Pipeline;
class RenderDevice;
class Texture;

// What the compose shader reads: the light, its colour and glow, the clubs, the picture's shape and the prints.
struct CaveComposeBlock {
  std::array<float, 4> light{};
  std::array<float, 4> colour{};
  std::array<float, 4> glow{};
  CaveClubs clubs;
  std::array<float, 4> shape{};
  CaveFootprints prints;
};
static_assert(sizeof(CaveComposeBlock) == 352);

// What the hero shader reads for one horse: the light and its colour, the glow, the picture, then its strokes.
struct CaveHeroBlock {
  std::array<float, 4> light{};
  std::array<float, 4> colour{};
  std::array<float, 4> glow{};
  std::array<float, 4> picture{};  // aspect, strokes, width, height
  std::array<std::array<float, 4>, 96> segments{};
  std::array<std::array<float, 4>, 96> looks{};
};
static_assert(sizeof(CaveHeroBlock) == 3136);

// The fire's grid: 48 by 76 by 48 cells of a centimetre, its light on the wall traced at half the picture's side;
// on a device that draws with the processor the same box in cells twice as wide, an eighth of the cells to step,
// and its light (smooth across the rock) traced at a quarter of the side. The light is gathered from the level of
// the same block size either way (`traceLevel` levels above the one the light pass names first).
struct CaveFireCells {
  std::uint32_t x = 48, y = 76, z = 48;
  float cellSize = 0.01f;
  std::uint32_t traceLevel = 1;
  std::uint32_t lightDivisor = 2;

  static CaveFireCells forDevice(bool processor) {
    return processor ? CaveFireCells{24, 38, 24, 0.02f, 0, 4} : CaveFireCells{};
  }
};

class CaveEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CaveEffect 1.0";

  CaveEffect();
  ~CaveEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  // The wall, for tests: its targets, whether it is finished and how its bake went.
  const std::shared_ptr<RenderTarget>& wall(int which) const { return walls_[which]; }
  bool wallDone() const { return wallDone_; }
  const CaveBakePlan& bakePlan() const { return bake_; }
  // The targets the screen pass samples this frame, as the frame's keep hands them to the live screen pass.
  void addScreenReads(std::vector<const RenderTarget*>& reads) const;

 private:
  bool makePipelines();
  void makeFire();
  void drawSeeds(std::uint32_t launch);
  void hearLight(const Hearing& hearing, double dt);
  void logNow(const Hearing& hearing, double glowJitter);
  void fillLight(double flicker, double glowJitter);
  void hearMarks(const Hearing& hearing, double dt);
  void hearHorses(const Hearing& hearing, double dt);
  int diceChoice(const Hearing& hearing, double halfWidth, bool free);
  void startHorses(int choice, double halfWidth);
  void sizeScene(const Hearing& hearing);
  void loadStoredWall(const std::string& folder);
  bool loadStoredPicture(const std::string& folder, const std::string& name, std::shared_ptr<Texture>& picture,
                         CaveSize& size);
  bool loadStoredDistance(const std::string& folder, CaveSize& size);
  void encodeWall(FramePasses& passes);
  bool drawStoredWall(FramePasses& passes);
  bool bakePreview(FramePasses& passes);
  void bakePiece(FramePasses& passes);
  void encodeFire(FramePasses& passes);
  void encodePaint(FramePasses& passes);
  void drawHorses(EncodeScope& scope);
  void drawSprayingSlots(EncodeScope& scope);
  std::shared_ptr<RenderTarget> makeTarget(std::uint32_t width, std::uint32_t height) const;

  RenderDevice* device_ = nullptr;
  AppBundle* bundle_ = nullptr;
  std::string storedFolder_, keepFolder_;
  bool bakeOut_ = false, bakeOutSaid_ = false;
  struct Pipelines {
    std::shared_ptr<Pipeline> bake, stretch, stored, compose, blank, flame, fire, mist, dust, splat, hero, fade;
  } pipelines_;
  std::unique_ptr<CampingFire> fire_;
  CaveFireCells fireCells_;
  float fireParamB0_ = 0, fireParamC0_ = 0;

  double clock_ = 0;
  double glowFast_ = 0, glowSlow_ = 0;
  float stepTime_ = 0, stepDue_ = 0;
  std::uint32_t stepFrames_ = 0;
  double surge_ = 0;
  std::array<double, 4> surgeSettings_{3, 0.7, 1.2, 4};
  bool surgeSet_ = false;
  float lastNote_ = 63.5f;
  double logClock_ = 0, logBeats_ = 0;
  float aspect_ = 1;

  CaveComposeBlock compose_;
  std::array<float, 8> flameBlock_{};
  std::unique_ptr<CaveMarks> marks_;
  std::unique_ptr<CaveWalker> walker_;
  double fadeTimer_ = 0;
  bool paintCleared_ = false;
  int currentPaint_ = 0;

  std::array<CaveHorse, 2> horses_{};
  CaveHorsePair pair_;
  std::uint32_t sectionCounter_ = 0, overrideCounter_ = 0;
  std::string heroOverride_;
  bool heroSet_ = false, heroLog_ = false;

  int divisor_ = 0;
  std::array<std::shared_ptr<RenderTarget>, 2> walls_, previews_, paints_;
  std::shared_ptr<RenderTarget> fireLight_;
  bool fireLit_ = false;  // the fire light holds a traced picture since the targets were made
  std::array<float, 4> wallSize_{};
  bool wallReady_ = false, wallDone_ = false;
  CaveBakePlan bake_;
  std::shared_ptr<Texture> storedAlbedo_, storedFire_, storedDistance_;
  PassDescription pass_;
  std::array<HorseStroke, 96> strokes_{};
  CaveHeroBlock hero_;
};

std::unique_ptr<EffectModule> makeCave();

}  // namespace lum
