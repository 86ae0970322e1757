// What the band decides each frame: strollers while it is quiet, a band of five after a second of sound, its
// formation with the loudness, newcomers, a cameo and the section-change actions, and the walk off in silence.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "os/Log.h"
#include "places/vol2/FeetBand.h"

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
// Behind the slots at kSlotDepth 1.38, so newcomers walk forward into place.
constexpr double kEntryDepth = 2;                         // newcomers enter from behind the band
constexpr double kEntryHeading = -2.0707963267948966;     // facing the viewer, turned a little
// gather trims or fills the floor to this many members, and topUpArrivals queues newcomers up to
// it.
constexpr std::size_t kBandSize = 5;
// lastSurge_ moves only when at least 0.7 s have passed since the previous surge; swells in
// between are ignored.
constexpr double kSurgeGap = 0.7;
// Seconds after a sneaker cameo enters before it visits a neighbour, and how long it stays there.
constexpr double kCameoVisitDelay = 18, kCameoVisitLength = 14;

// An arranging walker counts as busy even before any step is planned, since moveWalkers plans its
// waypoint only once its feet stand still.
bool busy(const FeetWalker& w) { return w.arranging || !w.steps.empty() || w.lifted[0] || w.lifted[1]; }

bool member(const FeetWalker& w) { return w.active && w.role == FeetRole::member; }

// The mean of where the walker's feet will stand once their steps in the air have landed.
FeetWaypoint plannedCentre(const FeetWalker& w) {
  // Takes the landing pose of a lifted foot, so sorting and walking off mid-step use where the
  // walker is going. The heading is left at 0.
  const FeetWaypoint a = w.lifted[0] ? w.stepping[0].to : w.feet[0];
  const FeetWaypoint b = w.lifted[1] ? w.stepping[1].to : w.feet[1];
  return {(a.x + b.x) / 2, (a.depth + b.depth) / 2, 0};
}

}  // namespace

// Each count walks all kFeetMostWalkers entries, skipping inactive ones.
std::size_t FeetBand::activeWalkers() const {
  return static_cast<std::size_t>(
      std::count_if(walkers_.begin(), walkers_.end(), [](const FeetWalker& w) { return w.active; }));
}

std::size_t FeetBand::bandMembers() const {
  return static_cast<std::size_t>(std::count_if(walkers_.begin(), walkers_.end(), member));
}

// While this is non-zero, formation changes, cameo calls, dismissals and turnovers all wait.
std::size_t FeetBand::busyMembers() const {
  return static_cast<std::size_t>(
      std::count_if(walkers_.begin(), walkers_.end(), [](const FeetWalker& w) { return member(w) && busy(w); }));
}

bool FeetBand::someoneLeaving() const {
  return std::any_of(walkers_.begin(), walkers_.end(),
                     [](const FeetWalker& w) { return w.active && w.role == FeetRole::leaving; });
}

// Order matters. Band decisions set waypoints, moveWalkers plans and lands steps, and the poses
// are rebuilt from scratch. Only then may a gum strand start, because the strand follows the posed
// shoes.
void FeetBand::step(const FeetBandInput& input) {
  // Latched in any state; forceLine_ stays set until considerFormation next changes the formation.
  if (input.sectionChange) forceLine_ = true;
  hearLevels(input);
  if (state_ == FeetState::band && input.swell && input.time >= lastSurge_ + kSurgeGap) lastSurge_ = input.time;
  switch (state_) {
    case FeetState::strolling:
      // One continuous second of sound gathers the band. Otherwise a new stroller sets off every 2
      // to 5 s while fewer than three walkers are out.
      if (soundingTime_ >= 1) {
        gather(input);
      } else if (input.time >= nextStroller_ && activeWalkers() < 3) {
        sendStroller(input);
        nextStroller_ = input.time + 2 + 3 * drawDouble();
      }
      break;
    case FeetState::band:
      bandLogic(input);
      break;
    case FeetState::dispersing:
      // Cameo bookkeeping and queued newcomers are dropped on every dispersing frame. If a second
      // of sound returns, whoever is still on the floor, leaving or not, is gathered again. Once
      // the floor is empty, strolling resumes a second later.
      cameo_ = -1;
      cameoSlot_ = -1;
      arrivals_.clear();
      if (soundingTime_ >= 1) {
        gather(input);
      } else if (activeWalkers() == 0) {
        state_ = FeetState::strolling;
        nextStroller_ = input.time + 1;
      }
      break;
  }
  moveWalkers(input);
  poses_.clear();
  for (const FeetWalker& w : walkers_) {
    if (w.active) poseShoes(w, input);
  }
  // A gum action drawn while a strand already runs is spent without starting another.
  if (state_ == FeetState::band && action_ == FeetAction::gumStrand) {
    action_ = FeetAction::none;
    if (strand_.walker < 0) startStrand(input);
  }
  updateStrand(input);
}

// Silence only counts time and freezes both levels. The first sounding frame seeds both followers,
// so they do not climb from −120 dB. Each frame moves a level by 1 − e^(−dt/τ) of the gap: at dt =
// 1/60 s that is about 0.55 % for the fast one (τ = 3 s) and 0.08 % for the slow one (τ = 20 s).
void FeetBand::hearLevels(const FeetBandInput& input) {
  if (!input.sounding) {
    silenceTime_ += input.dt;
    soundingTime_ = 0;
    return;
  }
  soundingTime_ += input.dt;
  silenceTime_ = 0;
  if (!levelsSet_) {
    fastLevel_ = slowLevel_ = input.levelDb;
    levelsSet_ = true;
  }
  fastLevel_ += (input.levelDb - fastLevel_) * (1 - std::exp(-input.dt / 3));
  slowLevel_ += (input.levelDb - slowLevel_) * (1 - std::exp(-input.dt / 20));
}

// An arranging walker waits for still feet, then plans toward its first waypoint. An idle walker
// with waypoints left drops the one it reached and plans the next, skipping the exit check that
// frame. A non-member holding at most its last waypoint is removed once its centre is within 0.3 m
// of the floor's edge. Members are never removed here.
void FeetBand::moveWalkers(const FeetBandInput& input) {
  for (FeetWalker& w : walkers_) {
    if (!w.active) continue;
    springTap(w, input);
    if (standsStill(w)) {
      w.formationAtRest = formation_;
      if (w.arranging) {
        w.arranging = false;
        if (!w.waypoints.empty()) planSteps(w, w.waypoints.front());
      }
    }
    advanceFeet(w, input);
    const bool idle = !w.arranging && w.steps.empty() && !w.lifted[0] && !w.lifted[1];
    if (idle && w.waypoints.size() >= 2) {
      w.waypoints.pop_front();
      planSteps(w, w.waypoints.front());
      continue;
    }
    if (idle && w.role != FeetRole::member && w.waypoints.size() <= 1) {
      const double x = (w.feet[0].x + w.feet[1].x) / 2, depth = (w.feet[0].depth + w.feet[1].depth) / 2;
      if (std::abs(x) >= floorHalfWidth(depth, input.aspect) - 0.3) w.active = false;
    }
  }
}

// Three seconds of silence sends everybody off and skips the rest. The top-up counts queued
// arrivals too, so 3 members with none queued queue 2 more. Nothing is queued while a cameo is in
// the band.
void FeetBand::bandLogic(const FeetBandInput& input) {
  if (silenceTime_ >= 3) {
    disperse(input);
    return;
  }
  considerFormation(input);
  if (bandMembers() + arrivals_.size() <= 4 && cameo_ < 0) topUpArrivals();
  admitArrivals(input);
  stepCameo(input);
  keepCameoBooks(input);
  if (input.sectionChange) drawAction();
  runAction(input);
}

// Counts section changes after the cameo first stands as an idle member. The first change only
// arms sectionWhileSettled_; the second sets secondSection_, which lets runAction dismiss the
// cameo and stops any later visit.
void FeetBand::keepCameoBooks(const FeetBandInput& input) {
  if (cameo_ < 0) return;
  const FeetWalker& c = walkers_[cameo_];
  if (!cameoSettled_ && member(c) && !busy(c)) cameoSettled_ = true;
  if (!input.sectionChange) return;
  if (sectionWhileSettled_) {
    secondSection_ = true;
  } else if (cameoSettled_) {
    sectionWhileSettled_ = true;
  }
}

// A one-in-five lottery; the action is one of three, drawn evenly from two bits of an output.
void FeetBand::drawAction() {
  // Both the chance and the bits are drawn on every section change, so the engine advances the
  // same way whether or not an action wins. Outputs whose low two bits are 3 are redrawn. A later
  // winning draw replaces an action still waiting.
  const double chance = drawDouble();
  std::uint32_t bits = 3;
  while (bits == 3) bits = engine_() & 3u;
  if (chance < 0.2) action_ = static_cast<FeetAction>(bits);
}

// An action waits until every member is idle. A turnover also waits out any cameo and any pending
// cameo arrival, and a cameo call waits for the arrivals queue to empty. gumStrand is left for
// step to handle.
void FeetBand::runAction(const FeetBandInput& input) {
  const std::size_t busyCount = busyMembers();
  const bool cameoPending =
      std::any_of(arrivals_.begin(), arrivals_.end(), [](const FeetArrival& a) { return a.cameo; });
  if (!cameoPending && busyCount == 0 && action_ == FeetAction::turnOver && cameo_ < 0) {
    action_ = FeetAction::none;
    turnOver(input);
  } else if (cameo_ < 0 && action_ == FeetAction::callCameo && busyCount == 0) {
    if (arrivals_.empty()) {
      action_ = FeetAction::none;
      callCameo(input);
    }
  } else if (cameo_ >= 0 && busyCount == 0 && secondSection_ && visitSlot_ < 0 && member(walkers_[cameo_])) {
    // Needs the second settled section change, no visit under way and the cameo still a member.
    dismissCameo(input);
  }
}

// A stroller walks straight across the floor: for side +1 it starts at −edge facing +x. Its depth
// is one of three lanes shifted by up to ±0.075 m, and the modulo keeps a draw of exactly 1 in
// range. The random draws are spent even when the floor is full and nobody appears.
void FeetBand::sendStroller(const FeetBandInput& input) {
  const double side = drawDouble() < 0.5 ? -1.0 : 1.0;
  constexpr double kLanes[] = {0.9, 1.4, 1.9};
  const double lane = kLanes[static_cast<std::size_t>(3 * drawDouble()) % 3];
  const double depth = lane + 0.15 * (drawDouble() - 0.5);
  const double edge = floorHalfWidth(depth, input.aspect);
  const double heading = side > 0 ? 0.0 : kPi;
  FeetWalker* w = addWalker(-side * edge, depth, heading, -1);
  if (w == nullptr) return;
  w->waypoints = {{side * edge, depth, heading}};
  planSteps(*w, w->waypoints.front());
}

void FeetBand::clearCameoSections() { cameoSettled_ = sectionWhileSettled_ = secondSection_ = false; }

// Walkers already on the floor are ranked by how near their planned centre is to the middle slot
// at (0, kSlotDepth), and those beyond five walk off, farthest first. Missing members enter behind
// the line positions: with two on the floor, newcomers start at x = 0, 0.33 and 0.66.
void FeetBand::gather(const FeetBandInput& input) {
  state_ = FeetState::band;
  formation_ = FeetFormation::arc;
  lastChangeBeats_ = input.beats;
  action_ = FeetAction::none;
  clearCameoSections();
  lastBar_ = std::floor(input.beats / 4);
  std::vector<std::size_t> listed;
  for (std::size_t i = 0; i < walkers_.size(); ++i) {
    if (walkers_[i].active) listed.push_back(i);
  }
  const auto distance = [this](std::size_t i) {
    const FeetWaypoint c = plannedCentre(walkers_[i]);
    return std::hypot(c.x, c.depth - kSlotDepth);
  };
  std::stable_sort(listed.begin(), listed.end(),
                   [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
  while (listed.size() > kBandSize) {
    walkOff(walkers_[listed.back()], input.aspect);
    listed.pop_back();
  }
  while (listed.size() < kBandSize) {
    const double a = static_cast<double>(listed.size()) - 2;
    const FeetWalker* w = addWalker(0.33 * a, kEntryDepth, kEntryHeading, -1);
    if (w == nullptr) break;
    listed.push_back(static_cast<std::size_t>(w - walkers_.data()));
  }
  cameo_ = -1;
  // Default kinds are 0…4, so a cameo is found only when a kind 5 or 6 walker is already on the
  // floor; the first one listed becomes the cameo.
  for (std::size_t i : listed) {
    walkers_[i].role = FeetRole::member;
    if (cameo_ < 0 && (walkers_[i].kind == 5 || walkers_[i].kind == 6)) cameo_ = static_cast<std::int32_t>(i);
  }
  arrange(FeetFormation::arc);
  // Resets the count, so the opening arc, which arrange just counted, is not a change.
  formationChanges_ = 0;
  if (cameo_ >= 0) {
    cameoSlot_ = walkers_[cameo_].slot;
    visitSlot_ = -1;
    returnTime_ = -1e9;
    visitTime_ = walkers_[cameo_].sneakerCameo ? input.time + kCameoVisitDelay : -1e9;
  }
}

// Leaving walkers stay active until moveWalkers finds them at the edge, and the dispersing state
// waits for that.
void FeetBand::disperse(const FeetBandInput& input) {
  state_ = FeetState::dispersing;
  for (FeetWalker& w : walkers_) {
    if (w.active) walkOff(w, input.aspect);
  }
}

// Steps back toward the viewer while turning to the nearer side, then walks off that side.
void FeetBand::walkOff(FeetWalker& w, float aspect) {
  // Setting arranging lets any step in the air land first. The walker steps back 0.34 m but stays
  // at depth 0.35 or more, and a centre at x = 0 leaves to −x.
  w.role = FeetRole::leaving;
  w.slot = -1;
  w.arranging = true;
  const FeetWaypoint c = plannedCentre(w);
  const double side = c.x <= 0 ? -1.0 : 1.0;
  const double depth = std::max(c.depth - 0.34, 0.35);
  const double heading = side > 0 ? 0.0 : kPi;
  w.waypoints = {{c.x, depth, heading}, {side * floorHalfWidth(depth, aspect), depth, heading}};
}

// Hands slots to members by planned x, left to right, so nobody crosses another on the way;
// stable_sort keeps array order for ties. Every call counts as one formation change.
void FeetBand::arrange(FeetFormation formation) {
  formation_ = formation;
  formationChanges_ += 1;
  std::array<FeetWalker*, kFeetMostWalkers> members{};
  std::size_t count = 0;
  for (FeetWalker& w : walkers_) {
    if (member(w)) members[count++] = &w;
  }
  const auto plannedX = [](const FeetWalker* w) { return plannedCentre(*w).x; };
  std::stable_sort(members.begin(), members.begin() + count,
                   [&](const FeetWalker* a, const FeetWalker* b) { return plannedX(a) < plannedX(b); });
  for (std::size_t j = 0; j < count; ++j) {
    members[j]->slot = static_cast<std::int32_t>(j);
    members[j]->waypoints = {slotPose(formation, static_cast<std::int32_t>(j))};
    members[j]->arranging = true;
  }
}

// Checked once per bar of four beats, and only when every member is idle, nobody is leaving and at
// least 8 bars have passed since the last change. A busy bar is skipped, not retried. With the
// slow level at −21 dB, an arc becomes a line when the fast level passes −20.25 dB, on a section
// change or after 16 bars, and a line breaks when the fast level drops below −21.75 dB.
void FeetBand::considerFormation(const FeetBandInput& input) {
  const double bar = std::floor(input.beats / 4);
  if (bar == lastBar_) return;
  lastBar_ = bar;
  if (busyMembers() > 0 || someoneLeaving()) return;
  const double bars = (input.beats - lastChangeBeats_) / 4;
  if (bars < 8) return;
  FeetFormation next = FeetFormation::arc;
  if (formation_ == FeetFormation::line) {
    if (fastLevel_ >= slowLevel_ - 0.75) next = FeetFormation::line;
  } else if (fastLevel_ > slowLevel_ + 0.75 || forceLine_ || bars >= 16) {
    next = FeetFormation::line;
  }
  if (next == formation_) return;
  lastChangeBeats_ = input.beats;
  forceLine_ = false;
  arrange(next);
}

// With n members and arrivals at 4 or fewer, queues 5 − n plain newcomers.
void FeetBand::topUpArrivals() {
  const std::size_t n = bandMembers() + arrivals_.size();
  if (n <= 4) arrivals_.resize(arrivals_.size() + (kBandSize - n), FeetArrival{});
}

// Waits until nobody is leaving, so a replaced member is off the floor first. All arrivals enter
// together behind the line positions from x = −0.66; a lone arrival for a vacated slot enters
// behind that slot instead. The whole band is then re-slotted in the current formation.
void FeetBand::admitArrivals(const FeetBandInput& input) {
  if (arrivals_.empty() || someoneLeaving()) return;
  double a = -2;
  for (const FeetArrival& arrival : arrivals_) {
    const double x = vacatedSlot_ >= 0 && arrivals_.size() == 1 ? 0.33 * (vacatedSlot_ - 2) : 0.33 * a;
    a += 1;
    FeetWalker* w = addWalker(x, kEntryDepth, kEntryHeading, arrival.kind);
    if (w == nullptr) {
      logErr("FeetBand 1.0: no room on the floor for the band.  This is a defect, not a look: kFeetMostWalkers is "
             "too small.\n");
      break;
    }
    w->role = FeetRole::member;
    // A cameo arrival becomes the cameo, restarts the section counting and, if it is a sneaker,
    // gets its visit time.
    if (!arrival.cameo) continue;
    cameo_ = static_cast<std::int32_t>(w - walkers_.data());
    cameoSlot_ = vacatedSlot_;
    clearCameoSections();
    w->sneakerCameo = w->kind == 6;
    visitTime_ = w->sneakerCameo ? input.time + kCameoVisitDelay : -1e9;
    returnTime_ = -1e9;
    visitSlot_ = -1;
  }
  arrivals_.clear();
  vacatedSlot_ = -1;
  arrange(formation_);
  formationChanges_ -= 1;  // taking newcomers in is not a change of formation
  if (cameo_ >= 0) cameoSlot_ = walkers_[cameo_].slot;
}

// Calls off the member whose slot is nearest the middle, keeping the first in array order on a
// tie. A cameo is queued in its place: a clown (kind 5) for draws under 0.35, otherwise a sneaker
// (kind 6).
void FeetBand::callCameo(const FeetBandInput& input) {
  FeetWalker* nearest = nullptr;
  for (FeetWalker& w : walkers_) {
    if (member(w) && (nearest == nullptr || std::abs(w.slot - 2) < std::abs(nearest->slot - 2))) nearest = &w;
  }
  if (nearest == nullptr) return;
  cameoSlot_ = nearest->slot;
  walkOff(*nearest, input.aspect);
  arrivals_.push_back({drawDouble() < 0.35 ? 5 : 6, true});
  vacatedSlot_ = cameoSlot_;
  cameos_ += 1;
}

// The cameo walks off and a plain newcomer is queued for its slot.
void FeetBand::dismissCameo(const FeetBandInput& input) {
  walkOff(walkers_[cameo_], input.aspect);
  arrivals_.push_back(FeetArrival{});
  vacatedSlot_ = cameoSlot_;
  cameo_ = -1;
  cameoSlot_ = -1;
  clearCameoSections();
}

// The whole band walks off together, and five plain newcomers are queued to enter once nobody is
// leaving.
void FeetBand::turnOver(const FeetBandInput& input) {
  for (FeetWalker& w : walkers_) {
    if (member(w)) walkOff(w, input.aspect);
  }
  cameo_ = -1;
  cameoSlot_ = -1;
  arrivals_.assign(kBandSize, FeetArrival{});
  clearCameoSections();
  turnovers_ += 1;
}

// The sneaker cameo visits the member beside it once, standing in front of it, then goes back to its slot.
void FeetBand::stepCameo(const FeetBandInput& input) {
  // Only an idle sneaker cameo visits. Its host is the member whose slot is nearest its own. The
  // cameo stands 0.34 m in front of the host's slot pose, at depth 0.45 or more, turned half a
  // turn from that pose's heading. After 14 s it takes back its slot, and visitTime_ = 1e9 stops
  // any second visit.
  if (cameo_ < 0) return;
  FeetWalker& c = walkers_[cameo_];
  if (!c.active || !c.sneakerCameo || busy(c)) return;
  if (visitSlot_ < 0) {
    if (input.time < visitTime_ || secondSection_) return;
    const FeetWalker* host = nullptr;
    for (const FeetWalker& w : walkers_) {
      if (&w == &c || !member(w) || w.slot < 0) continue;
      if (host == nullptr || std::abs(w.slot - c.slot) < std::abs(host->slot - c.slot)) host = &w;
    }
    if (host == nullptr) return;
    visitSlot_ = c.slot;
    const FeetWaypoint at = slotPose(formation_, host->slot);
    c.waypoints = {{at.x, std::max(at.depth - 0.34, 0.45), at.heading + kPi}};
    c.arranging = true;
    returnTime_ = input.time + kCameoVisitLength;
  } else if (input.time >= returnTime_) {
    c.slot = visitSlot_;
    c.waypoints = {slotPose(formation_, visitSlot_)};
    c.arranging = true;
    visitSlot_ = -1;
    visitTime_ = 1e9;
  }
}

}  // namespace lum
