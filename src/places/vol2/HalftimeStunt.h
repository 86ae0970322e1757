#pragma once
// The Sports crowd's card stunt: which picture each of the two slots holds, and a state machine that raises the
// cards, holds a picture, flips the block to the other slot in one of nine wave patterns, stows the cards now
// and then for a Mexican wave or a sway, and lowers them when the music stops or the picture's shape changes.
// In silence the far stand's block spells the request for music in cycles of 15.05 s. The cards' shaders draw
// the flip from what the stunt hands them; the effect does the loading, projecting and building it asks for.
#include <array>
#include <cstdint>
#include <memory>

namespace lum {

class RenderTarget;
class Texture;

enum class StuntState : std::uint8_t {
  silence = 0,
  lowering,
  raising,
  plain,
  flipping,
  holding,
  idle,
  stowing,
  waiting,
  waving,
  swaying,
};

enum class SlotKind : int { plain = 0, cardPicture = 1, chosenPicture = 2, projectedPlace = 3 };

struct PictureSlot {
  SlotKind kind = SlotKind::plain;
  std::shared_ptr<Texture> picture;
  std::shared_ptr<RenderTarget> target;  // made the first time the slot projects a place, then kept
};

const char* stuntStateName(StuntState state);
const char* cardWaveName(int wave);

inline constexpr int kCardWaves = 9;
// One silence cycle: down for 3 s, up, the flip to the message 5.6 s in, down again from 14.45 s.
inline constexpr double kSilenceCycle = 15.05;

// How far the silence block is raised `q` seconds into its cycle.
float silenceRaised(double q);

// What the stunt asks of the effect.
class StuntHands {
 public:
  virtual ~StuntHands() = default;
  virtual void buildCardBlock(int asked) = 0;
  virtual void buildStandCards(float aspect) = 0;
  // Fills the slot with the picture on offer or a projected place; false when there is neither.
  virtual bool loadSlot(int slot) = 0;
  virtual void closeProjection() = 0;
};

// What the frame step heard, for this frame's stunt.
struct StuntCues {
  bool quiet = true;
  bool newBeat = false;
  bool loudHit = false;
  bool projector = false;
  bool placeRequested = false;
  std::shared_ptr<Texture> offer;  // the slideshow's picture on offer, or none
  std::uint32_t generation = 0;    // the slideshow's
  bool stepped = false;            // the user stepped the pictures since the last frame
};

// What the cards, crowd and blimp are handed.
struct StuntShow {
  float raised = 0;
  float sinceFlip = 0;
  float wave = 0;
  float activeSlot = 0;
  float fade = 0;
  std::array<float, 2> kinds{};
  float waveAngle = 0, waveStart = 0, waveEnvelope = 0, waveDirection = 1;
  float sway = 0;
  int shownSlot = 1;
  float shownKind = 0;
  float shownAspect = 1;
};

class HalftimeStunt {
 public:
  static constexpr double kNoFlip = 1000000;

  HalftimeStunt();

  void setBaseWave(int wave) { wave_ = baseWave_ = wave; }
  // One frame at the place's time `now`; `stowRequest` is cleared when a stow starts, `counter` drawn from.
  void step(double now, const StuntCues& cues, bool& stowRequest, std::uint32_t& counter, StuntHands& hands);

  StuntState state() const { return state_; }
  int wave() const { return wave_; }
  const StuntShow& show() const { return show_; }
  std::array<PictureSlot, 2>& slots() { return slots_; }
  const std::array<PictureSlot, 2>& slots() const { return slots_; }
  // The picture the cards showed last, so that an offer of the same one is nothing new.
  void setLastShown(std::shared_ptr<Texture> picture) { lastShown_ = std::move(picture); }
  // The card picture that fills both slots in silence.
  void setCardPicture(std::shared_ptr<Texture> picture) { cardPicture_ = std::move(picture); }
  void rememberGeneration(std::uint32_t generation) { generation_ = generation; }
  // Lets go of every picture and target.
  void release();

 private:
  void go(StuntState state, double now);
  void lowerFrom(double now);
  bool settle(double now, const StuntCues& cues);
  void stepSilence(double now, double t, const StuntCues& cues, StuntHands& hands);
  void stepLowering(double now, double t, const StuntCues& cues, StuntHands& hands);
  void stepHolding(double now, double t, const StuntCues& cues, bool settled, bool& stowRequest,
                   std::uint32_t& counter, StuntHands& hands);
  void startBreak(double now, std::uint32_t& counter);
  void handOver(double now);
  void logChange();

  StuntState state_ = StuntState::silence;
  double stateStart_ = 0;
  float raised_ = 0;
  float raisedAtStart_ = 0;
  float fade_ = 0;
  int active_ = 0;
  int wave_ = 0;
  int baseWave_ = 0;
  double flipStart_ = -kNoFlip;
  double holdTime_ = 0;
  float layoutAspect_ = 1;
  std::shared_ptr<Texture> lastShown_;
  std::shared_ptr<Texture> cardPicture_;
  std::uint32_t generation_ = 0;
  double pendingChange_ = -1;
  double waitingStart_ = 0;
  double waveAngle_ = 0, waveStart_ = 0;
  float waveDirection_ = 1, waveEnvelope_ = 0;
  float sway_ = 0;
  bool waveNext_ = true;
  double lastFrame_ = 0;
  float offerAspect_ = 1;
  std::array<PictureSlot, 2> slots_;
  StuntShow show_;
  int loggedState_ = -1;
  int loggedWave_ = -1;
};

}  // namespace lum
