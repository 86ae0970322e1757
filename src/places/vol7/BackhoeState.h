#pragma once
// The backhoe's sandpit: a toy backhoe digs a round of sand every eight beats, holds with the bucket in the sand
// and over the truck until a kick (or a beat's worth of work), pours into a dump truck that drives left to the
// heap and tips. The heap keeps the song's sand and settles when a new song starts; now and then the bucket digs
// up a toy. x runs from -1.9 at the sandpit's left to 1.9 at its right; all arithmetic is in doubles.
#include <array>
#include <cstdint>

namespace lum {

struct BackhoeInput {
  double dt = 0;
  bool paused = false;
  float low = 0;  // mean band level of each third of the bands
  float mid = 0;
  float high = 0;
  bool kick = false;
  bool hat = false;
  std::int32_t section = 0;
  double beats = 0;
  double rate = 0;
};

// A band's level scaled against its recent peak, which decays but never below the floor.
struct BackhoePeak {
  double decay = 6;
  double floor = 0.002;
  double peak = 0.002;
  double level(double x, double dt);
};

struct BackhoeSpring {
  double position = 0;
  double velocity = 0;
  double hertz = 3;
  double damping = 0.3;
  void step(double dt);
};

struct BackhoeGrain {
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  double size = 0;
  bool flying = false;
};

enum class ToyPlace : std::int32_t { none = 0, bucket = 1, falling = 2, truck = 3, heap = 4 };

struct BackhoeToy {
  ToyPlace state = ToyPlace::none;
  std::int32_t kind = 0;    // 0..3
  std::int32_t colour = 0;  // 0..4
  std::int32_t seat = 0;
  double x = 0;
  double y = 0;
  double velocity = 0;
  double angle = 0;
  double spin = 0;
  std::int32_t number = 0;
};

struct BackhoeArm {
  std::array<double, 2> pivot{};
  std::array<double, 2> elbow{};
  std::array<double, 2> pin{};
  std::array<double, 2> bucketCentre{};
  std::array<double, 2> tip{};
  std::array<double, 2> truckTip{};     // where the bed's sand leaves the truck
  std::array<double, 2> truckGround{};  // the bed's height and the sand's height under the tipping point
};

struct BackhoeState {
  static constexpr std::size_t kColumns = 128;
  static constexpr double kColumnWidth = 0.0296875;
  static constexpr double kLeft = -1.9;
  static constexpr double kTruckHome = -0.58;

  BackhoePeak lowPeak{6, 0.002, 0.002};
  BackhoePeak midPeak{6, 0.002, 0.002};
  BackhoePeak highPeak{6, 0.001, 0.001};
  BackhoePeak overallPeak{10, 0.002, 0.002};
  double low = 0, mid = 0, high = 0, overall = 0;
  double digRate = 0;
  double midSlow = 0;
  double midLift = 0;
  double shake = 0;

  double digPhase = 0;
  bool holding = false;
  double holdTotal = 0;
  double lastBeats = 0;
  bool haveBeats = false;
  double digLow = 0;
  double load = 0, loadTaken = 0;
  double bucketAngle = -1.05;
  double bucketX = 0, bucketY = 0;
  double digSpot = -0.06;
  std::int64_t roundsDug = 0;
  BackhoeSpring wobble{0, 0, 2.2, 0.22};
  BackhoeSpring bodyBounce{0, 0, 3.2, 0.3};
  double jolt = 0;
  double wiggle = 0.3;  // how far the loaded bucket rocks on its way to the truck
  double raise = 0;     // lifts the carried bucket with the middle of the music

  std::int32_t truckState = 0;  // 0 waiting, 1 to the heap, 2 tipping, 3 lowering, 4 back
  double truckX = kTruckHome;
  double truckY = -0.12;  // the truck's height: its bed's floor lies 0.1 below it
  double bedAngle = 0;
  double truckLoad = 0;
  double wheelAngle = 0;
  std::int64_t tripsToHeap = 0;
  bool louderFlag = false;
  double dumpX = -0.84;
  BackhoeSpring truckBounce{0, 0, 2.6, 0.3};
  double stream = 0, streamTime = 0;

  double phaseA = 0, phaseB = 0, dustTime = 0;
  std::array<BackhoeSpring, 8> flags{};
  std::int32_t nextFlag = 0;

  std::array<double, kColumns> profile{};
  std::array<BackhoeGrain, 24> grains{};
  std::int32_t nextGrain = 0;
  std::uint32_t grainCount = 0;

  std::array<BackhoeToy, 10> toys{};
  std::int64_t toysFound = 0;
  std::int64_t lastFoundRound = -3;
  std::int64_t toysOnHeap = 0;

  double silence = 0;
  bool heardMusic = false;
  std::int64_t songs = 0;
  double newSongTimer = 0;
  double songIndex = 0;
  double songOffset = 0;

  BackhoeSpring beatBob{0, 0, 2.5, 0.3};
  double waveTimer = 0, pictureTimer = 0;
  double waveLevel = 0, pictureLevel = 0, idle = 1;
  std::array<double, 2> facing{-1.0, 0.0};

  double digOffset = 0, dumpOffset = 0, toyOffset = 0;
  std::uint32_t seed = 0;
  BackhoeArm arm{};

  // The starting state for `seed`; 0 gives the unseeded defaults (heap at -1.22, pit at -0.06).
  void resetArm(std::uint32_t seed);
  // Places the arm, the bucket and the truck's tipping points for the current dig phase.
  void reachArm();
  void step(const BackhoeInput& input);

  // The sand's height at x: the columns interpolated between their centres, 0.4 below the pit's rim.
  double sandHeight(double x) const;
  static double columnCentre(std::size_t k) { return kLeft + (double(k) + 0.5) * kColumnWidth; }
  static bool inHeap(std::size_t k) { return columnCentre(k) > -1.75 && columnCentre(k) < -0.78; }
  static bool inPit(std::size_t k) { return columnCentre(k) > -0.3 && columnCentre(k) < 0.26; }
  double heapSand() const;

 private:
  void listen(const BackhoeInput& in, double dt);
  void countSongs(double dt, double play);
  void turnCycle(const BackhoeInput& in, double dt, double beatAdvance);
  void endHold(const BackhoeInput& in, double work, double stopAt);
  void lift();
  void pour();
  void findToy();
  void throwGrains();
  void driveTruck(const BackhoeInput& in, double dt);
  void addSand(double x, double amount);
  void moveFlagsAndPhases(const BackhoeInput& in, double dt, double workRate);
  void bobAndWave(const BackhoeInput& in, double dt, double beatAdvance, double previousBeats);
  void moveGrains(double dt);
  void settleSand(double dt, double workRate);
  void moveToys(double dt);
  std::int32_t freeSeat() const;
};

}  // namespace lum
