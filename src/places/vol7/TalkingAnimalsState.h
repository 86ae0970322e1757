#pragma once
// The talking animals' scene: a cow, a sheep, a goat, a dog and a duck (0 to 4) at a fence, each answering one
// of five bands of the music with its mouth and one percussive event with a jump of its jaw. One animal at a
// time is the star; the music's section events bring a chorus, a hidden star, new outfits and animals changing
// places; a fly keeps near the star and a little bird loops over the meadow; silence puts everyone to sleep.
// Scene units: x across with 0 in the middle (the picture spans ±aspect/2), y up from 0 at the foot to 1.
#include <array>
#include <cstdint>
#include <span>

namespace lum {

constexpr int kTalkingAnimals = 5;

using AnimalFloats = std::array<float, kTalkingAnimals>;
using AnimalInts = std::array<std::int32_t, kTalkingAnimals>;

struct TalkingAnimalsInput {
  AnimalFloats bandLevel{};
  AnimalFloats bandTilt{0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  float kickStrength = 0;
  float hatStrength = 0;
  float onsetStrength = 0;
  float fourthStrength = 0;
  float fourthLevel = 0;
  bool kick = false;
  bool onset = false;
  bool fourthEvent = false;
  bool hat = false;
  double beats = 0;
  std::int32_t section = 0;  // a one-frame event
  bool melodyVoiced = false;
  float melodyNote = 0;
  double dt = 0;
  bool paused = false;
  float aspect = 16.0f / 9.0f;
};

// The five-band split of the band levels (30–150 Hz, 150–500 Hz, 0.5–1.5 kHz, 1.5–4.5 kHz, 4.5–16 kHz spread
// over `bands` on a logarithmic scale): each band's mean level and the share of its sum in its upper half.
void splitFiveBands(std::span<const float> bands, AnimalFloats& level, AnimalFloats& tilt);

struct TalkingAnimalsState {
  static constexpr std::size_t kBlockFloats = 120;

  // A state with its defaults, seeded choices when `seed` is not 0, laid out for 16:9.
  static TalkingAnimalsState make(std::uint32_t seed);
  // The fence for a picture of `aspect` (16:9 when not finite or not positive).
  void layout(float aspect);
  void step(const TalkingAnimalsInput& input);
  // Floats 2 onward of the block; the picture's size (0, 1) is the caller's.
  void fillUniforms(std::span<float, kBlockFloats> block) const;

  // Listening.
  std::array<double, kTalkingAnimals> bandPeak{0.02, 0.01, 0.006, 0.004, 0.0025};
  std::array<double, kTalkingAnimals> bandFloor{0.02, 0.01, 0.006, 0.004, 0.0025};
  std::array<double, kTalkingAnimals> peakTime{8, 8, 8, 8, 8};
  // Each band's level held over the short gaps between its hits, for the mouths: the upper bands sound in hits a
  // frame or two long (hats, cymbals, consonants), and their levels between hits fall to a tenth of their peaks,
  // so those animals barely spoke; held, a band hit on every half beat keeps its animal talking. How loud the music
  // is, and whether the animals sleep, still follow the levels as heard.
  std::array<double, kTalkingAnimals> bandHeld{};
  static constexpr double kHoldSeconds = 0.3;

  // Layout.
  float aspect = 16.0f / 9.0f;
  AnimalFloats headY{};
  AnimalFloats scale{};
  AnimalFloats placeX{};

  // Places and changes of places.
  AnimalInts place{0, 1, 2, 3, 4};
  AnimalInts fromPlace{0, 1, 2, 3, 4};
  AnimalFloats animalX{};
  AnimalFloats changeHop{};
  float swapProgress = 1;
  std::int32_t leaper = -1;
  std::int32_t swapParity = 0;
  std::int32_t swapCount = 0;
  std::int32_t outfitCounter = 0;
  std::int32_t outfit = 0;
  std::int32_t outfitIndex = 0;
  AnimalInts outfitOrder{0, 1, 2, 3, 4};
  double twirlCount = 0;
  double twirlShown = 0;

  // Mouths and faces.
  AnimalFloats smoothLevel{};
  AnimalFloats baseline{};
  AnimalFloats hitGlow{};
  AnimalFloats drive{};
  AnimalFloats mouth{};
  AnimalFloats mouthShape{0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
  AnimalFloats bend{};
  AnimalFloats singing{1, 0.22f, 0.22f, 0.22f, 0.22f};
  AnimalFloats jaw{};
  AnimalFloats jawSpeed{};
  AnimalFloats swayA{};
  AnimalFloats swaySpeedA{};
  AnimalFloats swayB{};
  AnimalFloats swaySpeedB{};
  AnimalFloats duck{};
  AnimalFloats blink{};
  AnimalFloats perk{};
  AnimalFloats liveliness{};
  AnimalFloats lookX{};
  AnimalFloats brow{};
  AnimalFloats spotlight{};
  std::array<double, kTalkingAnimals> blinkCount{};
  bool blinkStarted = false;
  float loudness = 0;
  float sleep = 0;
  float lastFourthLevel = 0;
  float melodyCentre = 60;
  bool hasMelody = false;
  float melodyAmount = 0;

  // The star and the section events.
  std::int32_t star = 0;
  bool hasStar = false;
  double lastStarChange = 0;
  double lastNewThing = 0;
  bool quieter = false;
  bool hidden = false;
  double chorusUntil = -1;
  double outfitShowUntil = -1;
  double hiddenUntil = -1;
  float chorusGlow = 0;
  double lastBeats = 0;
  bool hasLastBeats = false;
  double beatPhase = 0;

  // Phases of the scenery.
  float wanderPos = 0;
  float wanderPhase = 0;
  float swingPhase = 0;

  // The fly that keeps near the star.
  float flyX = 0;
  float flyY = 0;
  float flyWing = 0;
  float flyFlap = 0;
  float flyTilt = 0;

  // The little bird.
  double birdPath = 0;
  std::array<float, 3> birdOffset{};
  float birdX = 0;
  float birdY = 0;
  float birdWing = 0;
  float birdFlap = 0;
  float birdTilt = 0;
  float birdBob = 0;
  std::int32_t perch = -1;
  bool birdPlaced = false;

 private:
  struct Hits;
  void sectionEvent(std::int32_t section, double b);
  void unhide();
  void advanceOutfit();
  void changePlaces(double db);
  void stepAnimal(int i, const TalkingAnimalsInput& in, const Hits& hits, double h, double b, double db,
                  bool crossedBeat);
  void chooseStar(double b, bool crossedBar);
  void moveFly(double h, double b, double db);
  void moveBird(double h, double b, double db);
  void loopTarget(float& x, float& y) const;
};

}  // namespace lum
