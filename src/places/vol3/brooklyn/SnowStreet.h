#pragma once
// What crosses Brooklyn's street besides the snow: three cats that cross and settle, two walkers who come to
// stand by them, two sleds that slide in and park, a string of pennants when the music stays loud and a ball on
// a strong kick. Everything moves in beats of the beat clock and starts only on a new beat; every paw, foot,
// runner and bounce leaves an imprint the snow kernels press into the field. Units: x across the street (0 in
// the middle), the row is a lane's depth, y a height.
#include <array>
#include <cstdint>
#include <span>

#include "places/vol3/brooklyn/SnowUniforms.h"

namespace lum {

// The switches read once from the environment (LUM_BROOKLYN_LOG, LUM_BROOKLYN_POSTER, LUM_BROOKLYN_SLEDS).
struct StreetSwitches {
  bool log = false;
  double poster = -1;  // the scene time of the composed moment; not above 0: never
  bool sleds = false;
  static StreetSwitches fromEnvironment();
};

// What the street reads of one frame.
struct StreetInput {
  double beats = 0;
  float dt = 0;
  double count = 0;  // the snow count
  double clock = 0;  // the scene clock, for the log lines
  float smoothLoud = 0;
  float smoothTreble = 0;
  float lowTime = 0;
  float kick = 0;
};

// A figure of the line-up: its number (0 to 2 the cats, 3 and 4 the walkers) and where it stands across.
struct StreetFigure {
  int figure = 0;
  float x = 0;
};

// Orders figures by x, smallest first (ties keep their order).
void sortFiguresByX(std::span<StreetFigure> figures);

struct StreetCats {
  int state = 0;  // 0 idle, 1 crossing, 2 seated, 3 leaving
  float x = 0;
  float direction = 1;
  float beatStartX = 0;
  float walkOrigin = 0;
  double startBeat = 0;
  double seatBeat = 0;
  float hop = 0;
  float walkPhase = 0;
  float beatFraction = 1;
  int mode = 0;  // 0 walking on a bare street, 1 hopping through snow, 2 seated
  double lastGone = -1;
  bool lineUpDone = false;
  bool composed = false;
};

struct StreetWalker {
  int state = 0;  // 0 idle, 1 walking in, 2 standing, 3 walking away
  float x = 0;
  float direction = 1;
  float startX = 0;
  double startBeat = 0;
};

struct StreetSled {
  int state = 0;  // 0 idle, 1 sliding in, 2 stopping, 3 parked, 4 leaving the stop, 5 sliding away
  float x = 0;
  float direction = 1;
  float startX = 0;
  float fade = 0;
  double startBeat = 0;
};

struct StreetPennants {
  bool flying = false;
  float x = 0;
  float startX = 0;
  float direction = -1;
  double startBeat = 0;
  double lastGone = -1e9;
  int loudBeats = 0;
};

struct StreetBall {
  bool flying = false;
  float direction = 1;
  float x = 0;
  float startX = 0;
  float height = 0;
  double startBeat = 0;
  double lastGone = -1e9;
  float kickHold = 0;
};

class SnowStreet {
 public:
  SnowStreet(float catDirection, int catOffset, StreetSwitches switches);

  // One frame; `lull` is the sound's lull flag, cleared when the cats set out. Writes rows 9 to 54.
  void step(const StreetInput& in, bool& lull, SnowUniforms& block);
  // Everyone home at once (the globe clears the street).
  void sendHome(double beats);

  const StreetCats& cats() const { return cats_; }
  const StreetWalker& walker(int which) const { return walkers_[which]; }
  const StreetSled& sled(int which) const { return sleds_[which]; }
  const StreetPennants& pennants() const { return pennants_; }
  const StreetBall& ball() const { return ball_; }
  int imprints() const { return imprints_; }

 private:
  void imprint(SnowUniforms& block, float x, float row, float radius, float strength);
  void setOut(const StreetInput& in, bool& lull);
  void moveCats(const StreetInput& in, SnowUniforms& block);
  void seatedCats(const StreetInput& in, SnowUniforms& block);
  void moveWalkers(const StreetInput& in, SnowUniforms& block);
  void compose(const StreetInput& in);
  void startSleds(const StreetInput& in);
  void moveSleds(const StreetInput& in, SnowUniforms& block);
  void movePennants(const StreetInput& in);
  void lineUp(const StreetInput& in);
  void moveBall(const StreetInput& in, SnowUniforms& block);
  void writeRows(const StreetInput& in, SnowUniforms& block) const;

  StreetSwitches switches_;
  int catOffset_ = 0;
  StreetCats cats_;
  std::array<StreetWalker, 2> walkers_{};
  std::array<StreetSled, 2> sleds_{};
  StreetPennants pennants_;
  StreetBall ball_;
  std::array<std::array<float, 4>, 5> lineUp_{};
  double beatNow_ = 0;  // M, this frame's floor of the beats
  double beatLast_ = 0;  // L
  bool newBeat_ = false;
  bool live_ = false;
  float seated_ = 0;  // u, the beats since the cats sat
  int imprints_ = 0;
};

}  // namespace lum
