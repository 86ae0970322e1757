#pragma once
// The Dancing place's choreography on the processor: empty shoes that stroll across a floor one footstep at a
// time. A walker is a pair of shoes; foot 0 is the right shoe, foot 1 the left. Floor coordinates are metres:
// x across the picture (0 in the middle), depth into it; a heading θ faces (cos θ, sin θ) in (x, depth).
// One Mersenne Twister makes every choice, so a seed repeats the same walk for the same music.
#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <span>
#include <vector>

namespace lum {

inline constexpr std::size_t kFeetMostWalkers = 12;

// What the effect hands the band each frame.
struct FeetBandInput {
  double time = 0;   // the effect's own clock, seconds
  double dt = 0;     // seconds since the last frame
  double beats = 0;  // the hearing's beat position
  bool sounding = false;
  bool swell = false;
  bool sectionChange = false;
  double levelDb = 0;
  float aspect = 0;  // width over height
};

// A pose on the floor: where a foot stands, a footfall lands or a walker is headed.
struct FeetWaypoint {
  double x = 0, depth = 0, heading = 0;
};

struct FeetStep {
  std::int32_t foot = 0;
  FeetWaypoint pose;
};

// One foot's step in progress; start and end are beat positions when onBeat, else seconds.
struct FeetStepMotion {
  FeetWaypoint from, to;
  double start = 0, end = 0;
  bool onBeat = false;
};

using FeetColour = std::array<float, 3>;

enum class FeetRole : std::uint8_t { stroller = 0, member = 1, leaving = 2 };
enum class FeetState : std::uint8_t { strolling = 0, band = 1, dispersing = 2 };
enum class FeetFormation : std::uint8_t { arc = 0, line = 1 };

struct FeetWalker {
  bool active = false;
  bool sneakerCameo = false;
  std::int32_t id = 0;
  std::int32_t kind = 0;  // 0 military boot … 6 sneaker
  FeetColour colourA{}, colourB{}, colourC{};
  double scale = 1;
  std::array<FeetWaypoint, 2> feet{};
  std::array<FeetStepMotion, 2> stepping{};
  std::array<bool, 2> lifted{};
  std::deque<FeetStep> steps;
  double nextFree = -1e9;
  FeetRole role = FeetRole::stroller;
  std::int32_t slot = -1;
  bool arranging = false;
  std::deque<FeetWaypoint> waypoints;
  FeetFormation formationAtRest = FeetFormation::arc;
  double tapPos = 0, tapTarget = 0, tapVel = 0;
};

// A newcomer waiting to enter the band; kind -1 takes the band's next default kind.
struct FeetArrival {
  std::int32_t kind = -1;
  bool cameo = false;
};

// A strand of gum from a blob on the floor (spotX, 0, spotDepth) up to the sole of a stuck shoe.
struct FeetStrand {
  double endTime = -1e9;     // the shoe comes unstuck
  std::int32_t walker = -1;  // index of the stuck walker, -1 when no strand runs
  std::int32_t foot = 0;
  bool stuck = false;
  bool spotShown = false;
  float spotX = 0, spotDepth = 0, spotRadius = 0;
  bool strandShown = false;
  float topX = 0, topHeight = 0, topDepth = 0;
  float thickness = 0;
};

// The band's choice at a section change.
enum class FeetAction : std::int32_t { none = -1, callCameo = 0, turnOver = 1, gumStrand = 2 };

// One shoe this frame. The origin lies 0.08 × scale behind the foot point; heelLift raises the toe about the
// heel pivot, toeLift the heel about the toe pivot (radians).
struct FeetShoePose {
  float x = 0, height = 0, depth = 0, heading = 0;
  float heelLift = 0, toeLift = 0, scale = 0;
  std::uint8_t left = 0;  // 1 for the left shoe, drawn mirrored
  std::int32_t kind = 0;
  FeetColour colourA{}, colourB{}, colourC{};
  std::int32_t id = 0;  // walker id × 2 + foot
};

class FeetBand {
 public:
  static constexpr double kSlotDepth = 1.38;

  FeetBand(std::uint32_t seed, std::uint32_t kindOffset);

  // The frame: strollers while quiet, a band of five after a second of sound that dances, takes newcomers, hosts
  // a cameo and answers section changes, everybody off after three seconds of silence; then the shoes and gum.
  void step(const FeetBandInput& input);

  // Half the floor's width at a depth: the x at which shoes enter and leave.
  static double floorHalfWidth(double depth, float aspect);
  // Where band slot j stands in a formation, facing the formation's centre turned a little toward the viewer.
  static FeetWaypoint slotPose(FeetFormation formation, std::int32_t slot);

  // Places a fresh pair of shoes in the first free slot; kind < 0 takes the band's next default kind.
  // Empty (and nothing drawn or counted) when every slot is taken.
  FeetWalker* addWalker(double x, double depth, double heading, std::int32_t kind);

  // Replaces the walker's footfalls by those that bring it to stand at the target.
  static void planSteps(FeetWalker& walker, const FeetWaypoint& target);
  // Lands feet whose step is over and lifts the next one, on the beat while the music sounds.
  static void advanceFeet(FeetWalker& walker, const FeetBandInput& input);
  // Moves the walker's tapping spring toward 1 while it stands in the band and the music sounds.
  void springTap(FeetWalker& walker, const FeetBandInput& input) const;
  static bool standsStill(const FeetWalker& walker);
  // Appends the walker's two shoes, foot 0 then foot 1: the step in progress, the dance of a tapping member and
  // the hop after a surge.
  void poseShoes(const FeetWalker& walker, const FeetBandInput& input);
  // Sticks a random band member's shoe in a blob of gum; then, each frame after the shoes are posed, the blob
  // and the strand up to the stuck sole while it lifts.
  void startStrand(const FeetBandInput& input);
  void updateStrand(const FeetBandInput& input);

  const std::array<FeetWalker, kFeetMostWalkers>& walkers() const { return walkers_; }
  FeetWalker& walker(std::size_t index) { return walkers_[index]; }
  const std::vector<FeetShoePose>& poses() const { return poses_; }
  FeetFormation formation() const { return formation_; }
  std::uint64_t formationChanges() const { return formationChanges_; }
  std::uint64_t cameos() const { return cameos_; }
  std::uint64_t turnovers() const { return turnovers_; }
  std::int32_t cameo() const { return cameo_; }
  std::int32_t visitSlot() const { return visitSlot_; }
  FeetAction action() const { return action_; }
  const std::vector<FeetArrival>& arrivals() const { return arrivals_; }
  const FeetStrand& strand() const { return strand_; }
  std::size_t activeWalkers() const;
  std::size_t bandMembers() const;
  // Members arranging, with footfalls queued or a foot in the air.
  std::size_t busyMembers() const;
  FeetState state() const { return state_; }
  // The sound's level in dB, followed over about 3 s and about 20 s.
  double fastLevel() const { return fastLevel_; }
  double slowLevel() const { return slowLevel_; }
  void setState(FeetState state) { state_ = state; }
  double lastSurge() const { return lastSurge_; }
  void setLastSurge(double time) { lastSurge_ = time; }

 private:
  float drawSingle();
  double drawDouble();
  const FeetColour& pickColour(std::span<const FeetColour> list);
  const FeetColour& pickColourOtherThan(std::span<const FeetColour> list, const FeetColour& other);
  void colourWalker(FeetWalker& walker);
  void hearLevels(const FeetBandInput& input);
  void moveWalkers(const FeetBandInput& input);
  void bandLogic(const FeetBandInput& input);
  void drawAction();
  void runAction(const FeetBandInput& input);
  void keepCameoBooks(const FeetBandInput& input);
  void sendStroller(const FeetBandInput& input);
  void gather(const FeetBandInput& input);
  void disperse(const FeetBandInput& input);
  void walkOff(FeetWalker& walker, float aspect);
  void arrange(FeetFormation formation);
  void considerFormation(const FeetBandInput& input);
  void topUpArrivals();
  void admitArrivals(const FeetBandInput& input);
  void callCameo(const FeetBandInput& input);
  void dismissCameo(const FeetBandInput& input);
  void turnOver(const FeetBandInput& input);
  void stepCameo(const FeetBandInput& input);
  void clearCameoSections();
  bool someoneLeaving() const;
  static void planTurn(FeetWalker& walker, double centreX, double centreDepth, double from, double to,
                       std::int32_t& lead);

  std::array<FeetWalker, kFeetMostWalkers> walkers_{};
  std::vector<FeetShoePose> poses_;
  std::mt19937 engine_;
  std::uint32_t kindOffset_ = 0;
  FeetState state_ = FeetState::strolling;
  std::int32_t nextId_ = 1;
  double lastSurge_ = -1e9;
  FeetFormation formation_ = FeetFormation::arc;
  bool forceLine_ = false;
  double soundingTime_ = 0, silenceTime_ = 0;
  double nextStroller_ = 0.5;
  double lastChangeBeats_ = 0;
  double lastBar_ = -1;
  double fastLevel_ = -120, slowLevel_ = -120;
  bool levelsSet_ = false;
  std::uint64_t formationChanges_ = 0;
  FeetAction action_ = FeetAction::none;
  bool cameoSettled_ = false, sectionWhileSettled_ = false, secondSection_ = false;
  double visitTime_ = -1e9, returnTime_ = -1e9;
  std::int32_t visitSlot_ = -1;
  std::int32_t cameo_ = -1;
  std::int32_t cameoSlot_ = -1;
  std::uint64_t cameos_ = 0, turnovers_ = 0;
  std::vector<FeetArrival> arrivals_;
  std::int32_t vacatedSlot_ = -1;
  FeetStrand strand_;
};

// The stance point of a foot around a walker's centre: half a spacing to its side of the heading.
FeetWaypoint feetStance(std::int32_t foot, double scale, double x, double depth, double heading);
// The shorter way round: the remainder of an angle by a full turn, in [-π, π].
double feetWrap(double angle);
// The phrase hash (a permuted congruential step) and its intermediate word.
std::uint32_t feetPhraseHash(std::uint32_t n);
std::uint32_t feetPhraseWord(std::uint32_t n);

}  // namespace lum
