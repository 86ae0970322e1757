#pragma once
// The clones' camera and its events: a camera that wanders over the field at eye height 8, and every few bars
// finds a spot for something to happen in front of it: a thing thrown into view by hand, or a trebuchet that is
// set up, fires a stone when the camera has it in sight, and is taken away once out of view. Stepped at a fixed
// 240 ticks a second of play time, so the flight is the same at every frame rate.
#include <cstdint>

#include "places/vol1/clones/ClonesTrebuchet.h"

namespace lum {

// A thrown path: from `from` at `start` to `to` at `end` under a gravity of 9.81.
struct ClonesPath {
  double start = 0;
  double end = 0;
  ClonesPoint from;
  ClonesPoint to;
};

struct ClonesArc {
  ClonesPoint position;
  ClonesPoint velocity;
  double elapsed = 0;
};

ClonesArc ballisticAt(const ClonesPath& path, double t);

// One of the two throws the place carries into its world: the trebuchet's stone, or the thing thrown by hand.
struct ClonesThrow {
  bool active = false;
  ClonesPath path;  // start and end are the throw's start and landing times on the flight's clock
  float radius = 0;
  int kind = 0;  // 0 ball, 1 bowling ball, 2 basketball, 3 anvil, 4 baseball

  double start() const { return path.start; }
  double landing() const { return path.end; }
  ClonesArc arc(double t) const { return ballisticAt(path, t); }
};

struct ClonesPose {
  ClonesPoint eye;
  ClonesPoint look;
};

// The vector lowered by `angle` in elevation, its length kept; left alone with no length or no horizontal part.
ClonesPoint pitchDown(ClonesPoint v, float angle);
// The vertical field of view that shows `horizontal` radians across at `aspect`.
float verticalFov(float horizontal, float aspect);

struct ClonesSettings {
  std::uint32_t seed = 0;
  bool trebuchetOn = false;
  bool ballsOn = false;
  int kind = -1;  // −1: the flight chooses
  bool demo = false;
};

class ClonesFlight {
 public:
  static constexpr double kTick = 1.0 / 240;

  explicit ClonesFlight(const ClonesSettings& settings);

  // Play time moves on by dt while the music stands at `beats`; answers the new play time.
  double advance(double dt, double beats);
  ClonesPose cameraPose() const;
  bool inView(ClonesPoint p, float radius, float margin, float far) const;

  double clock() const { return playTime_; }
  std::uint32_t eventNumber() const { return events_; }
  bool eventOn() const { return event_.active; }
  std::uint32_t handThrows() const { return handThrows_; }
  std::uint32_t trebuchets() const { return trebuchetCount_; }

  bool trebuchetStanding() const { return trebuchet_.standing; }
  float trebuchetX() const { return trebuchet_.x; }
  float trebuchetZ() const { return trebuchet_.z; }
  float trebuchetSide() const { return trebuchet_.side; }
  // When the stone leaves the sling, and when the arm began its swing.
  double releaseTime() const { return trebuchet_.release; }
  double swingStart() const { return trebuchet_.fireAt; }
  bool launched() const { return event_.launched; }

  ClonesThrow stoneThrow() const;
  ClonesThrow handThrow() const;

 private:
  struct Tick {
    double time = 0;
    float x = 1.5f;
    float z = 0;
    float heading = 0;
    float turnRate = 0;
    float look = 0;
    float lookRate = 0;
  };
  struct Event {
    bool active = false;
    double start = 0;
    double end = -1;  // below 0 until the event's end is known
    float orbitSide = 1;
    float aimX = 0;
    float aimZ = 0;
    float lastLookTarget = 0;
    bool lastWasEvent = false;
    bool launched = false;
    bool chain = false;
  };
  struct Trebuchet {
    bool standing = false;
    float x = 0;
    float z = 0;
    float side = 1;
    double fireAt = 0;
    bool stoneFlying = false;
    double release = 0;
    double landing = 0;
    ClonesPoint from;
    ClonesPoint to;
    float stoneRadius = 0.4f;
  };
  struct HandThrow {
    bool flying = false;
    double start = 0;
    double landing = 0;
    ClonesPoint from;
    ClonesPoint to;
    float radius = 0.4f;
    int kind = 0;
  };

  double draw();
  int freshCountdown();
  void tick(double beats);
  bool checkDue(double beats, double now);
  float wantedTurn(double now) const;
  void turnLook(double now);
  void maybeFire(double now);
  void endEvent(double now);
  void clearView(double now);
  bool target(double now, ClonesPoint& at) const;
  ClonesPoint stoneAt(double now) const;
  ClonesPoint handAt(double now) const;
  void chooseEvent(double now);
  bool spotFor(bool trebuchet, float& x, float& z) const;
  void startHandThrow(double now, int kind);

  std::uint32_t random_;
  bool trebuchetOn_;
  bool ballsOn_;
  int kind_;
  bool demo_;
  int lastKind_ = -1;
  std::uint32_t handThrows_ = 0;
  std::uint32_t trebuchetCount_ = 0;
  std::uint32_t events_ = 0;
  Tick previous_;
  Tick current_;
  double playTime_ = 0;
  double lastBeats_ = 0;
  bool beatsKnown_ = false;
  std::int64_t bar_ = 0;
  double lastCheck_ = 0;
  double beatsMovedAt_ = 0;
  double lastBeatsSeen_ = -1e300;
  float drift_ = 0;
  int countdown_ = 1;
  Event event_;
  Trebuchet trebuchet_;
  HandThrow hand_;
};

}  // namespace lum
