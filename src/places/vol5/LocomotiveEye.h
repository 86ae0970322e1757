#pragma once
// The steam train's eye: a camera that directs itself. While music plays it rides beside the train at one of
// four places and cuts between them on new 32-beat slots and sections; when the music stops it swings up to look
// down on the line and lets the train run on, and once the train has left it far behind it comes back ahead of
// the train and waits. Lengths are metres: x along the track (the engine's front near 0, the coaches behind at
// negative x), y up, z across (the near side positive).
#include <array>
#include <cstdint>
#include <optional>

namespace lum {

// Where the eye stands, what it looks at, its up direction and its lens, as the train's block carries them.
struct LocomotiveView {
  std::array<float, 3> position{}, aim{}, up{};
  float lens = 0.3f;
};

// One aim of the director: the lead along the track and the view (angle, distance, aim offset, aim height).
struct LocomotivePlace {
  double lead;
  std::array<double, 4> view;
  double lens;
};

struct LocomotiveEye {
  static constexpr int kPlaces = 4;
  static constexpr int kCoaches = 5;
  static constexpr double kStartLead = 110;
  static constexpr std::array<double, 4> kStartView = {0.0611, 32, 0, 2.6};

  double lead = kStartLead;
  double swing = 0;
  double presence = 0;
  bool music = false;
  bool fresh = true;
  double leadSpeed = 0;
  double swingSpeed = 0;
  std::uint32_t place = 0;
  double sideAim = 1, side = 1, sideSpeed = 0;
  bool sideFlipped = false;
  double overAim = 1, over = 1, overSpeed = 0;
  bool overFlipped = false;
  std::int32_t cuts = 0;
  bool passed = false;
  double lastSlot = 0;
  std::array<double, 4> view = kStartView;
  double lens = 0.3;
  std::array<double, 4> viewSpeeds{};
  double lensSpeed = 0;
  std::int32_t coach = 0;
  std::int32_t lastSection = 0;
  bool hasRun = false;

  // The aims of a place, riding beside `coach` at place 0.
  static LocomotivePlace aims(std::uint32_t place, std::int32_t coach);

  // One frame of the director. It may move `metresGone` back when it comes back ahead of the train.
  void update(double& metresGone, double heardLevel, double dt, std::int32_t section, double beats);

  // The eye as the director's state places it, or one of the four fixed views (0..3).
  LocomotiveView frame(std::optional<std::uint32_t> fixedView) const;

  // A cut with its drawn number g, whose bits choose a flip, the next place or the next coach. Arrivals come only
  // at the passing places 1 and 2; places 0 and 3 cut on new phrases.
  void cut(std::uint32_t g);

 private:
  void follow(double t);
  void leaveBehind(double& metresGone, double t);
  void comeBack(double& metresGone);
  void leavePlace(std::uint32_t g);
};

}  // namespace lum
