#pragma once
// Sports: a stadium at half time seen from a skycam hanging over the pitch, lit by the local hour, a blimp
// crossing now and then, its crowd of 55,840 holding up cards that flip in waves to the user's chosen pictures
// or the live picture of another place; in silence a block of the far stand spells "PLAY" / "SOMETHING!".
// The whole stadium is drawn in the screen pass; only a projected place draws in a pass of its own. On a device
// that draws with the processor only the people the skycam can see are handed to the crowd's draw each frame,
// each without the torso's sides and with hanging arms drawn as a widened torso front: there every person's
// corners are worked out and every triangle set up on the processor, seen or not.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol2/HalftimeCrowd.h"
#include "places/vol2/HalftimeStep.h"
#include "places/vol2/HalftimeStunt.h"
#include "places/vol2/HalftimeUniforms.h"

namespace lum {

class Buffer;
class DynamicBuffer;
class EncodeScope;
class Pipeline;
class ProjectedEffect;
class Texture;
class TextureReadView;

// The places the cards can show, in the order they are tried.
inline constexpr std::array<const char*, 9> kProjectablePlaces = {
    "passion", "murmur", "spark", "sea", "checkmead", "catch", "camping", "sandrift", "dancing"};

// The arrow keys' answer: steps the pictures when there are some to step (and sets `stepped`).
CommandResult halftimeArrows(PhotoSlideshow* photos, std::int32_t direction, bool& stepped);

class HalftimeEffect final : public EffectModule, private StuntHands {
 public:
  static constexpr const char* kTag = "HalftimeEffect 1.0";

  HalftimeEffect();
  ~HalftimeEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  CommandResult command(std::uint8_t code, std::int32_t direction) override;

  const HalftimeUniforms& uniforms() const { return uniforms_; }
  const HalftimeStunt& stunt() const { return stunt_; }
  std::uint32_t cardCount() const { return cardCount_; }
  // The index of the place the cards show, or -1.
  int shownPlace() const { return shownPlace_; }

 private:
  void buildStadium();
  void placeCrowd(bool processor);
  void gatherPeopleInView();
  void drawCrowd(EncodeScope& scope);
  void makeCardPicture(const EffectContext& context);
  void buildCards(const std::vector<CardInstance>& cards);
  void buildCardBlock(int asked) override;
  void buildStandCards(float aspect) override;
  bool loadSlot(int slot) override;
  void closeProjection() override;
  bool projectPlace(int slot);
  void stepSky(const Hearing& hearing);
  void stepEvents(const Hearing& hearing, float peak);
  StuntCues cues() const;
  const TextureReadView* slotPicture(int slot) const;

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> sky_, bowl_, bowlCut_, person_, card_, blimp_, flag_, glow_;
  std::shared_ptr<Buffer> stadium_;
  std::uint32_t stadiumCount_ = 0, firstPart_ = 0;
  std::shared_ptr<Buffer> people_;
  std::uint32_t personCount_ = 0;
  // On the processor: the whole crowd, the people in view this frame and their buffer; empty elsewhere.
  std::vector<PersonInstance> crowd_;
  std::vector<PersonInstance> seenCrowd_;
  std::shared_ptr<DynamicBuffer> seenPeople_;
  bool seenFresh_ = false;
  std::shared_ptr<Buffer> flags_;
  std::uint32_t flagCount_ = 0;
  std::shared_ptr<Buffer> glows_;
  std::uint32_t glowCount_ = 0;
  std::shared_ptr<Buffer> cards_;
  std::uint32_t cardCount_ = 0;
  int cardColumns_ = 0;
  std::shared_ptr<Texture> cardPicture_;
  PhotoSlideshow* photos_ = nullptr;
  EffectProjector* projector_ = nullptr;
  std::unique_ptr<ProjectedEffect> projected_;
  int projectedSlot_ = -1;
  int shownPlace_ = -1;
  HalftimeStunt stunt_;

  double ownTime_ = 0;
  float blimpOffset_ = 0;
  QuietWatch quiet_;
  HalftimeTempo tempo_;
  std::uint32_t counter_ = 1;
  bool newBeat_ = false;
  bool loudHit_ = false;
  double lastBeats_ = 0;
  float smoothedPeak_ = 0;
  int requestedPlace_ = -1;
  int sectionCountdown_ = 0;
  bool stowRequest_ = false;
  bool stepped_ = false;
  std::uint64_t frames_ = 0;
  float hourShown_ = 0;
  float sunElevation_ = 0;
  bool hourTold_ = false;
  bool moonTold_ = false;
  Hearing kept_;
  HalftimeUniforms uniforms_{};
};

std::unique_ptr<EffectModule> makeHalftime();

}  // namespace lum
