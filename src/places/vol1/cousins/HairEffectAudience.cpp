// The cousins' frame step, its audience half: seats and outings, the styles and hair of every head, the hearing
// summary and the solve on the worker threads, the phones, the drawing records, the film and the blur list.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "os/Log.h"
#include "os/MachineFacts.h"
#include "places/vol1/cousins/HairEffect.h"
#include "places/vol1/cousins/HairQuads.h"
#include "render/Resources.h"

namespace lum {
namespace {

// The neck pivot lies this far below the head's centre, at (0, -1.5, 0) in head space; aboutNeck
// turns about it.
constexpr float kNeck = 1.5f;
// Sixteen boxes of four floats fill slots 0 to 63 of the 68-float block that these bytes hold;
// slot 64 takes the box count, 65 the height scale, and the last two stay zero.
constexpr std::size_t kBlurBoxes = 16;
constexpr std::size_t kBlurBytes = 272;

// Each row is a deep RGB then a light RGB; a head's palette_ entry, 0 to 5, picks its row.
constexpr std::array<std::array<float, 6>, 6> kHairColours = {{
    {0.62f, 0.56f, 0.42f, 0.94f, 0.91f, 0.80f},
    {0.72f, 0.53f, 0.24f, 0.98f, 0.86f, 0.55f},
    {0.78f, 0.56f, 0.20f, 1.00f, 0.89f, 0.52f},
    {0.76f, 0.47f, 0.28f, 0.99f, 0.83f, 0.62f},
    {0.66f, 0.55f, 0.34f, 0.95f, 0.88f, 0.68f},
    {0.80f, 0.75f, 0.62f, 1.00f, 0.98f, 0.92f},
}};

Matrix4 translation(float x, float y, float z) {
  Matrix4 m = Matrix4::identity();
  m.at(0, 3) = x;
  m.at(1, 3) = y;
  m.at(2, 3) = z;
  return m;
}

Matrix4 aboutVertical(float angle) {
  Matrix4 m = Matrix4::identity();
  m.at(0, 0) = std::cos(angle);
  m.at(0, 2) = std::sin(angle);
  m.at(2, 0) = -std::sin(angle);
  m.at(2, 2) = std::cos(angle);
  return m;
}

// The head's own turn about its neck, from the head's rotation stored by rows.
Matrix4 aboutNeck(const std::array<float, 9>& rows) {
  Matrix4 turn = Matrix4::identity();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) turn.at(r, c) = rows[static_cast<std::size_t>(3 * r + c)];
  // Read right to left, as in viewProjection * seatModel: the point is raised 1.5 so the pivot
  // reaches the origin, turned, then lowered back, leaving the pivot fixed.
  return translation(0, -kNeck, 0) * turn * translation(0, kNeck, 0);
}

}  // namespace

// Seats are rebuilt in head order first, because walkTheOuting indexes seats_ by head number; only
// after the walker is moved are they sorted by decreasing z, which sets the order of the heads_
// records and of the blur boxes.
void HairEffect::seatAudience(double now) {
  const std::uint32_t n = settings_.heads;
  seats_.clear();
  for (std::uint32_t k = 0; k < n; ++k) seats_.push_back(hairSeat(k));
  motions_.assign(n, HairMotion{});
  if (!walking_) {
    // Any look but idle counts as asleep; on the first frame solvers_ is still empty, since
    // sizeHeads runs last, so every head counts as awake.
    for (std::uint32_t k = 0; k < n; ++k) asleep_[k] = k < solvers_.size() && solvers_[k].look != HairLook::idle;
    if (const auto head = outings_.leave(now, {asleep_.data(), n}, settings_.outingWait, walker_)) {
      walking_ = true;
      if (verbose()) {
        logOut("HAIROUTING head %zu (rank %zu, x %.0f) leaves at %.1f s\n", static_cast<std::size_t>(*head),
               static_cast<std::size_t>(*head / HairRows::kAcross), seats_[*head].x, now);
      }
    }
  }
  walkTheOuting(now);
  std::sort(seats_.begin(), seats_.end(), [](const HairSeat& a, const HairSeat& b) { return a.z > b.z; });
  sizeHeads();
}

// With no moves left, the outing ends and the head is not placed that frame; otherwise the sampled
// pose moves the walker's seat and gives its motion the heading and acceleration that the solver
// reads as inertia.
void HairEffect::walkTheOuting(double now) {
  if (!walking_) return;
  const auto head = static_cast<std::size_t>(walker_.head);
  const OutingPose pose = walker_.sample(now);
  if (walker_.moves.empty()) {
    walking_ = false;
    const double gap = outings_.back(now, settings_.outingWait);
    if (verbose()) logOut("HAIROUTING head %zu is back at %.1f s; the next in %.0f s\n", head, now, gap);
    return;
  }
  if (head >= seats_.size()) return;
  seats_[head].x = pose.x;
  seats_[head].z = pose.z;
  seats_[head].yaw = pose.heading;
  HairMotion& motion = motions_[head];
  motion.heading = pose.heading;
  motion.accelerationX = pose.accelerationX;
  motion.accelerationZ = pose.accelerationZ;
  motion.walking = true;
}

// Each per-head array is rebuilt only when its size differs from the head count; styles must be
// sized before solvers, which copy them.
void HairEffect::sizeHeads() {
  const std::uint32_t n = settings_.heads;
  if (heads_.size() != n) {
    heads_.assign(n, HairHeadDraw{});
    if (verbose()) {
      logOut("HAIRRANKS %zu heads, %zu across, %.1f apart, ranks %.1f deep from %.1f\n", static_cast<std::size_t>(n),
             static_cast<std::size_t>(HairRows::kAcross), 4.0, 9.0, 10.0);
    }
  }
  if (styles_.size() != n) {
    styles_.resize(n);
    palette_.resize(n);
    // The stream starts at a fixed value, so a given head count always yields the same styles and
    // palettes; m seeds the style and, mixed again, picks a palette from 0 to 5.
    std::uint32_t q = 12345;
    for (std::uint32_t k = 0; k < n; ++k, q += 0x9E3779B1u) {
      std::uint32_t m = (q ^ (q >> 16)) * 0x7FEB352Du;
      m ^= m >> 15;
      styles_[k] = hairStyleFromSeed(m);
      const std::uint32_t p = m * 0x85EBCA77u + 0x165667B1u;
      palette_[k] = (p ^ (p >> 13)) % 6;
    }
  }
  if (solvers_.size() != n) {
    solvers_.assign(n, HairHead{});
    for (std::uint32_t k = 0; k < n; ++k) {
      HairHead& head = solvers_[k];
      head.style = head.previousStyle = head.nextStyle = styles_[k];
      head.blendStart = -1;
      head.quarterKnown = false;
      head.grow();
    }
    if (verbose()) {
      logOut("HAIRSOLVERS %zu heads, %zu guide points each\n", static_cast<std::size_t>(n), solvers_[0].points.size());
    }
  }
}

// Each head's lean, turn and nod come from the hearing's clock, beats and presence, together with
// how far into a look-away the head is; heads without a solver pass 0 there.
void HairEffect::sway() {
  const auto n = static_cast<std::uint32_t>(motions_.size());
  for (std::uint32_t k = 0; k < n; ++k) {
    const float sleep = k < solvers_.size() ? solvers_[k].lookAmount : 0.0f;
    const HairSway s = hairSway(k, hearing_.seconds, hearing_.beats, summary_.presence, sleep);
    motions_[k].lean = s.lean;
    motions_[k].turn = s.turn;
    motions_[k].nod = s.nod;
  }
}

void HairEffect::solveShare(std::uint32_t worker) {
  const HairLevels levels{summary_.presence, summary_.wind, summary_.kick};
  // Heads are dealt out by stride: with 5 heads and 2 workers, worker 0 advances heads 0, 2 and 4
  // and worker 1 advances heads 1 and 3, so no two workers touch the same head.
  for (std::size_t k = worker; k < solvers_.size(); k += workers_) {
    const HairMotion& m = motions_[k];
    // The sway's nod, turn and lean become the pose's pitch, yaw and roll, and walking becomes
    // busy, which keeps a walking head from starting a look-away.
    const HairPose pose{m.heading, m.accelerationX, m.accelerationZ, m.nod, m.turn, m.lean, m.walking};
    solvers_[k].advance(hearing_.dt, hearing_.seconds, hearing_.beats, levels, pose);
  }
}

void HairEffect::solve() {
  const auto start = std::chrono::steady_clock::now();
  const auto n = static_cast<std::uint32_t>(solvers_.size());
  if (motions_.size() < n) motions_.resize(n);
  workers_ = std::min(n, os::usableProcessors());
  crew_.run(workers_, solveJob_);
  // The points that the shares wrote are copied out once crew_.run has returned; the time of both
  // goes into the five-second report.
  gatherGuides();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  solveSum_ += seconds;
  solveWorst_ = std::max(solveWorst_, seconds);
  ++solveFrames_;
}

void HairEffect::gatherGuides() {
  const std::size_t n = solvers_.size();
  const std::size_t perHead = HairSettings::kGuidePointsPerHead;
  if (guideStaging_.size() < n * perHead) guideStaging_.resize(n * perHead);
  for (std::size_t k = 0; k < n; ++k) {
    const auto& points = solvers_[k].points;
    std::copy_n(points.begin(), std::min(points.size(), perHead), guideStaging_.begin() + k * perHead);
  }
  const std::size_t bytes = n * HairSettings::kGuideBytesPerHead;
  if (guideBuffer_ && guideBuffer_->capacity() >= bytes) {
    guidesUploaded_ = guideBuffer_->update(guideStaging_.data(), bytes);
  }
}

void HairEffect::raisePhones(double now) {
  phones_.clear();
  const HairPhoneChange change = phoneSchedule_.step(now, hearing_.beats, settings_.phonesWait);
  if (change == HairPhoneChange::raised && verbose()) logOut("HAIRPHONES up at %.1f s\n", now);
  if (change == HairPhoneChange::lowered && verbose()) {
    logOut("HAIRPHONES down at %.1f s; the next in %.0f s\n", now, phoneSchedule_.next - now);
  }
  if (!phoneSchedule_.up) return;
  const double beats = hearing_.beats - phoneSchedule_.upBeat;
  for (std::uint32_t k = 0; k < settings_.heads; ++k) {
    const bool asleep = k < solvers_.size() && solvers_[k].look != HairLook::idle;
    // Sleeping heads and the head on an outing raise no phone; the others hold theirs at the home
    // seat from hairSeat, not at the sorted or walked seat.
    if (asleep || (walking_ && walker_.head == k)) continue;
    const HairSeat seat = hairSeat(k);
    phones_.push_back(hairPhone({k, seat.x, seat.z}, beats, hearing_.seconds, camera_.eye[1], camera_.eye[2]));
  }
}

void HairEffect::fillDrawRecords() {
  const Matrix4& viewProjection = camera_.viewProjection;
  // Record j follows sorted seat j, while seat.head gives the head index k used for the solver,
  // the guides and the palette.
  for (std::size_t j = 0; j < seats_.size() && j < heads_.size(); ++j) {
    const HairSeat& seat = seats_[j];
    const std::uint32_t k = seat.head;
    HairHeadDraw& record = heads_[j];
    const Matrix4 seatModel = translation(seat.x, seat.y, seat.z) * aboutVertical(seat.yaw);
    record.strandsMatrix = (viewProjection * seatModel).m;
    const HairHead* head = k < solvers_.size() ? &solvers_[k] : nullptr;
    // The strands' matrix places only the seat; the scalp's also turns about the neck by the
    // solver's matrix, and a head without a solver keeps the seat alone.
    const Matrix4 posed = head ? seatModel * aboutNeck(head->matrix) : seatModel;
    record.scalpMatrix = (viewProjection * posed).m;
    const float c = std::cos(seat.yaw);
    const float s = std::sin(seat.yaw);
    const float toEyeX = -seat.x;
    const float toEyeZ = camera_.eye[2] - seat.z;
    // The eye, taken at x 0, relative to the seat and turned back by the seat's yaw into the
    // head's frame; with yaw 0 it is (-x, eyeY - y, eyeZ - z).
    record.eyeInHead = {c * toEyeX - s * toEyeZ, camera_.eye[1] - seat.y, c * toEyeZ + s * toEyeX};
    record.perGuide = static_cast<float>(strandsPerGuide_);
    record.segments = settings_.segmentsFor(std::max(1.0, std::ceil(strandsPerGuide_)));
    record.firstPoint = static_cast<float>(std::uint64_t{k} * HairSettings::kGuidePointsPerHead);
    const auto& colours = kHairColours[palette_[k] % kHairColours.size()];
    record.deepColour = {colours[0], colours[1], colours[2]};
    record.lightColour = {colours[3], colours[4], colours[5]};
    record.widthScale = 1;
    record.yaw = seat.yaw;
    record.beatNod = head ? head->nodAngle : 0;
    record.beatSway = head ? head->turnAngle : 0;
  }
}

void HairEffect::stepFilm() {
  if (movieTarget_) film_->step(hearing_.seconds, hearing_.frame, hearing_.gpuTotal, ownClock_);
  // The && chain leaves fillBlurList uncalled unless there is a compose pipeline and a scene
  // target and blur is on.
  blurListReady_ =
      composePipeline_ && sceneTarget_ && !settings_.noBlur && fillBlurList(sceneTarget_->description().height);
}

bool HairEffect::fillBlurList(std::uint32_t sceneHeight) {
  if (!blurList_ || heads_.empty()) return false;
  std::array<float, kBlurBytes / 4> block{};
  std::size_t boxes = 0;
  const std::size_t perHead = HairSettings::kGuidePointsPerHead;
  for (const HairHeadDraw& record : heads_) {
    if (boxes == kBlurBoxes) break;
    // The head index is recovered from firstPoint with rounding to absorb float error; heads whose
    // guides are not staged or whose rect is not found are skipped and take no slot.
    const auto k = static_cast<std::size_t>(std::lround(record.firstPoint / static_cast<float>(perHead)));
    if (guideStaging_.size() < (k + 1) * perHead) continue;
    std::array<float, 4> box{};
    if (!hairHeadRect({guideStaging_.data() + k * perHead, perHead}, record.strandsMatrix, box)) continue;
    std::copy(box.begin(), box.end(), block.begin() + 4 * boxes);
    ++boxes;
  }
  if (boxes == 0) return false;
  // The scale grows with the scene height at 1.5 per 1080 rows, so 2160 rows give 3.0; a height of
  // 0 counts as 1.
  block[64] = static_cast<float>(boxes);
  block[65] = static_cast<float>(std::max(1u, sceneHeight)) * 1.5f / 1080.0f;
  return blurList_->update(block.data(), kBlurBytes);
}

void HairEffect::listWatchers() {
  if (guidesUploaded_) watchers_[watcherCount_++] = guideBuffer_;
  if (blurListReady_) watchers_[watcherCount_++] = blurList_;
}

void HairEffect::reportSolve(double now) {
  // The first call only opens a five-second window; each later window logs the mean and worst
  // solve time when verbose, then clears the totals whether or not it logged.
  if (lastReport_ < 0) lastReport_ = now;
  if (now - lastReport_ < 5) return;
  lastReport_ = now;
  if (solveFrames_ > 0 && verbose()) {
    std::size_t asleep = 0;
    for (const HairHead& head : solvers_) asleep += head.lookAmount > 0.5f ? 1 : 0;
    logOut("  HAIR solve: mean %.2f ms, worst %.2f ms of CPU wall clock, %zu heads in parallel, %llu frames, "
           "presence %.2f, wind %.2f, asleep %zu\n",
           solveSum_ / static_cast<double>(solveFrames_) * 1000, solveWorst_ * 1000, solvers_.size(),
           static_cast<unsigned long long>(solveFrames_), summary_.presence, summary_.wind, asleep);
  }
  solveSum_ = 0;
  solveWorst_ = 0;
  solveFrames_ = 0;
}

}  // namespace lum
