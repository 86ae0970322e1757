/*
 * Turns each heard frame into the cave's marks: a slow band mean and loudness accents, a running
 * average of where strong kicks land within the beat, two clubs swung toward the next shifted even
 * beat, and four stencil slots started on new bars and puffed once a beat. `hear` runs these steps
 * in a fixed order, and several steps hand state to later ones. `findAccent` sets `pendingMark_`,
 * which the next `scheduleStrike` turns into `markDue_`, which makes `swingClub` record dust on
 * that swing's hit. The results are kept in the spray, dust and club blocks that the getters
 * return.
 */
#include "places/vol3/cave/CaveMarks.h"

#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "places/vol3/cave/CaveDraws.h"

namespace lum {
namespace {

// Turns a beat fraction into an angle in `followKicks`, and turns the `atan2` angle back into a
// fraction in `kickOffset`.
constexpr double kTurn = 6.283185307;
// Distance from a club's base to its tip along its direction; dust impacts are placed at this
// reach too.
constexpr double kClubLength = 0.62;
// `freeSlot` scans from the first entry and the one after it, so only `[0]` is read; slots 0 and 1
// match the wide slots of `CaveSpray`.
constexpr int kWideSlots[2] = {0, 1};
constexpr int kHandSlots[2] = {2, 3};

// Indexed by a draw split into quarters, as worked out in `colourOf`.
constexpr std::array<std::array<float, 3>, 4> kStencilColours = {{
    {0.3f, 0.07f, 0.035f}, {0.3f, 0.07f, 0.04f}, {0.05f, 0.04f, 0.035f}, {0.5f, 0.32f, 0.1f}}};

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
// A zero vector comes back unchanged instead of being divided by zero.
Vec3 normalised(Vec3 a) {
  const double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return length > 0 ? a * (1 / length) : a;
}

std::array<float, 4> colourOf(double draw, std::uint32_t seed) {
  // Example: a draw of 0.6 gives floor(2.4) = 2, the third colour; a draw of exactly 1.0 would
  // give 4, which the min holds at 3.
  const auto& rgb = kStencilColours[static_cast<std::size_t>(std::min(std::floor(4 * draw), 3.0))];
  // The fourth channel carries the seed modulo 997, so it is a whole number from 0 to 996 stored
  // as a float.
  return {rgb[0], rgb[1], rgb[2], static_cast<float>(seed % 997)};
}

}  // namespace

CaveMarks::CaveMarks(const CaveMarkSeeds& seeds, bool beatLog)
    : beatLog_(beatLog), wideCounter_(seeds.wideCounter), handCounter_(seeds.handCounter),
      handBase_(seeds.handBase) {
  // The default frame has clock 0, and `strikeStart_` is still -1, so each club is posed at rest
  // and `clubs_` is filled before the first `hear`.
  for (int club = 0; club < 2; ++club) swingClub(club, CaveMarkFrame{});
}

void CaveMarks::hear(const CaveMarkFrame& frame) {
  followBands(frame);
  followKicks(frame);
  // The strike is scheduled before this frame's accent is found, so an accent now marks the next
  // strike that gets scheduled, not one already under way.
  scheduleStrike(frame);
  logBeats(frame);
  findAccent(frame);
  // Clubs swing after scheduling, so a strike whose start was back-dated this frame is already
  // posed correctly.
  for (int club = 0; club < 2; ++club) swingClub(club, frame);
  const bool newBeat = !frame.paused && std::floor(frame.beats) > lastBeat_;
  if (newBeat) lastBeat_ = std::floor(frame.beats);
  // Puffing runs before new slots start, because `startSlot` already records the first puff; run
  // afterwards, a new slot would take a second puff on the same beat.
  puff(frame, newBeat);
  startWide(frame);
  startHands(frame);
  dust_.tail = {static_cast<float>(frame.clock), frame.aspect, 0, 0};
  // The second value is the previous frame's clock, because `lastClock_` is only updated below; it
  // is 0 on the first frame.
  spray_.head = {static_cast<float>(frame.clock), static_cast<float>(lastClock_), frame.aspect, 0};
  lastClock_ = frame.clock;
}

void CaveMarks::followBands(const CaveMarkFrame& frame) {
  // This is an exponential mean with an 8 second time constant; at dt = 1/60 each frame moves it
  // about 0.2% of the way to the level. A dt of zero or less leaves it as it is.
  if (frame.dt > 0) bandMean_ += (frame.bandLevel - bandMean_) * (1 - std::exp(-frame.dt / 8));
}

void CaveMarks::followKicks(const CaveMarkFrame& frame) {
  // Only kicks stronger than 0.5 count, and only while the music plays.
  if (frame.paused || !frame.kick || frame.kickStrength <= 0.5f) return;
  // The kick's place within the beat as an angle: at beats 7.25 it is a quarter of the way round.
  const double angle = kTurn * (frame.beats - std::floor(frame.beats));
  // The weight kept from the old average decays with the seconds since the last kick, so after a
  // long silence a new kick dominates.
  const double keep = std::exp(-std::max(0.0, frame.clock - lastKick_) / 6);
  // Averaging points on a circle, rather than fractions, lets kicks at 0.95 and 0.05 average near
  // the beat's start instead of 0.5.
  kickCos_ = keep * kickCos_ + (1 - keep) * std::cos(angle);
  kickSin_ = keep * kickSin_ + (1 - keep) * std::sin(angle);
  lastKick_ = frame.clock;
}

double CaveMarks::kickOffset() const {
  // The average vector is long only when kicks agree; below a length of 0.35 the offset is 0.
  // Otherwise the result is a fraction of a beat between -0.5 and 0.5.
  return std::hypot(kickCos_, kickSin_) > 0.35 ? std::atan2(kickSin_, kickCos_) / kTurn : 0.0;
}

// Both clubs start their swing a quarter second before the next even beat, shifted to where kicks fall.
void CaveMarks::scheduleStrike(const CaveMarkFrame& frame) {
  if (frame.paused || !frame.wallReady || frame.rate <= 0.1) return;
  // The offset is wrapped into [0, 1).
  const double o = kickOffset() < 0 ? kickOffset() + 1 : kickOffset();
  // This is the first even beat plus the offset that lies after now. Example: beats 5.9 and offset
  // 0.2 give floor(2.85) = 2, so next = 6.2. At 2 beats a second the lead is 0.15 s.
  const double next = 2 * (std::floor((frame.beats - o) / 2) + 1) + o;
  const double lead = (next - frame.beats) / frame.rate;
  // Scheduling waits until the target is at most a quarter second away, and each target beat is
  // taken only once.
  if (lead > 0.25 || next <= lastStrike_) return;
  lastStrike_ = next;
  for (int club = 0; club < 2; ++club) {
    // The start is back-dated so that the swing reaches its strike pose, 0.25 s in, exactly on the
    // target beat.
    strikeStart_[club] = frame.clock - (0.25 - lead);
    hitDone_[club] = false;
    // Only strikes scheduled after an accent leave dust, and the accent is used up by this one
    // strike pair.
    markDue_[club] = pendingMark_;
  }
  pendingMark_ = false;
}

void CaveMarks::logBeats(const CaveMarkFrame& frame) {
  if (!beatLog_) return;
  if (frame.trackerBeat) logErr("cave harnessbeat %.3f live %d\n", frame.clock, frame.live ? 1 : 0);
  if (frame.kick) logErr("cave kick %.3f %.2f\n", frame.clock, static_cast<double>(frame.kickStrength));
  // Keeps its own whole-beat tracker, separate from `lastBeat_`, so logging does not disturb puff
  // timing.
  if (std::floor(frame.beats) > lastClockBeat_) {
    lastClockBeat_ = std::floor(frame.beats);
    logErr("cave clockbeat %.3f\n", frame.clock);
  }
}

void CaveMarks::findAccent(const CaveMarkFrame& frame) {
  // Example: a mean of 0.2 and a level of 0.3 give a ratio of 1.5. With no mean yet, the ratio is
  // 1.
  loudRatio_ = bandMean_ > 1e-6 ? frame.bandLevel / bandMean_ : 1.0;
  accentNow_ = false;
  // An accent needs an onset and a level more than 1.35 times the slow mean.
  if (frame.paused || bandMean_ <= 1e-6 || loudRatio_ <= 1.35 || !frame.onset) return;
  // At most one accent every 1.2 seconds.
  if (frame.clock - lastAccent_ <= 1.2) return;
  pendingMark_ = true;
  lastAccent_ = frame.clock;
  accentNow_ = true;
}

// The swing's phases by seconds since its start: 0–0.15 smooth raise, 0.15–0.25 linear drive to
// the strike, 0.25–0.32 hold and hit, 0.32–0.72 smooth return. Outside these times the club rests.
void CaveMarks::swingClub(int club, const CaveMarkFrame& frame) {
  // Club 0 is the left club; its x values are mirrored.
  const double side = club == 0 ? -1.0 : 1.0;
  const Vec3 base{2.55 * side, 1.25, 3.9};
  const Vec3 rest = normalised({0.32692307 * side, 0.5, 0.85});
  const Vec3 raised = normalised(Vec3{0.32692307 * side, 0.5, 0.85} + Vec3{0, -0.1, -0.9});
  const Vec3 strike = normalised({0.425 * side, 0.53, 0.65});
  const double t = frame.clock - strikeStart_[club];
  Vec3 direction = rest;
  // A negative start means this club has never been scheduled.
  if (strikeStart_[club] >= 0 && t < 0.72) {
    if (t < 0.15) {
      const double s = caveSmoothstep(t / 0.15);
      direction = normalised(rest * (1 - s) + raised * s);
    } else if (t < 0.25) {
      direction = normalised(raised + (strike - raised) * ((t - 0.15) / 0.1));
    } else if (t < 0.32) {
      direction = strike;
      // Several frames can fall inside the hold window, so `hitDone_` makes the hit happen only
      // once per swing.
      if (!hitDone_[club]) {
        if (club == 0 && beatLog_) logErr("cave hit %.3f\n", frame.clock);
        if (markDue_[club]) {
          const Vec3 at = base + strike * kClubLength;
          // The impact sits at the struck tip, with the hit's clock in the fourth channel.
          dust_.impact[club] = {static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z),
                                static_cast<float>(frame.clock)};
        }
        hitDone_[club] = true;
      }
    } else {
      const double s = caveSmoothstep((t - 0.32) / 0.4);
      direction = normalised(strike * (1 - s) + rest * s);
    }
  }
  const Vec3 tip = base + direction * kClubLength;
  clubs_.base[club] = {static_cast<float>(base.x), static_cast<float>(base.y), static_cast<float>(base.z), 0.03f};
  clubs_.tip[club] = {static_cast<float>(tip.x), static_cast<float>(tip.y), static_cast<float>(tip.z), 0.085f};
}

void CaveMarks::puff(const CaveMarkFrame& frame, bool newBeat) {
  if (newBeat) {
    // The wide stencils' base angle steps on each new beat. Once it passes the upper limit it
    // jumps to the lower one, so the angle moves in a sawtooth.
    baseAngle_ += 0.1308997;
    if (baseAngle_ > 0.5235988) baseAngle_ = -0.5235988;
  }
  for (int slot = 0; slot < 4; ++slot) {
    // Slots that are not active are skipped.
    if (spray_.state[slot][3] < 0.5f) continue;
    std::array<float, 4>& puffs = spray_.puffs[slot];
    // Once the fourth puff is blown, the slot is freed 0.35 s later, the same span that
    // `caveSlotSpraying` allows a puff.
    if (puffs[3] >= 0) {
      if (frame.clock > puffs[3] + 0.35) spray_.state[slot][3] = 0;
      continue;
    }
    // Each new beat adds one puff, so a slot blows its four puffs on consecutive beats, starting
    // with its start frame.
    if (!newBeat) continue;
    // `puffs[3]` is known to be negative here, so the search always finds an entry and the
    // dereference is in range.
    const auto unset = std::find_if(puffs.begin(), puffs.end(), [](float time) { return time < 0; });
    *unset = static_cast<float>(frame.clock);
  }
}

bool caveSlotSpraying(const CaveSpray& spray, int slot) {
  constexpr float kPuffSeconds = 0.35f;
  // A little slack keeps a droplet the shaders would still draw at the puff's very end, whatever their rounding.
  constexpr float kSlack = 1e-3f;
  // Because of the slack, a puff counts for up to 0.35035 s. Example: a puff at 10.0 still sprays
  // at clock 10.3 (ratio 0.857) but not at 10.36 (ratio 1.029).
  if (spray.state[slot][3] < 0.5f) return false;
  const float clock = spray.head[0];
  float latest = -1.0f;
  for (const float puff : spray.puffs[slot]) {
    // Puffs are blown in increasing time, so the last match is the latest puff already blown.
    if (puff >= 0.0f && puff <= clock) latest = puff;
  }
  return latest >= 0.0f && (clock - latest) / kPuffSeconds <= 1.0f + kSlack;
}

bool CaveMarks::anyStencil() const {
  return std::any_of(spray_.state.begin(), spray_.state.end(), [](const auto& state) { return state[3] >= 0.5f; });
}

int CaveMarks::freeSlot(int first) const {
  // Returns the first inactive slot of the pair starting at `first`, or -1 when both are busy.
  for (int slot = first; slot < first + 2; ++slot) {
    if (spray_.state[slot][3] < 0.5f) return slot;
  }
  return -1;
}

void CaveMarks::startSlot(int slot, double clock, std::array<float, 4> placement, float kind, bool mirrored,
                          std::array<float, 4> colour) {
  const float now = static_cast<float>(clock);
  spray_.placement[slot] = placement;
  // A fourth value of 1 marks the slot active; the first puff is blown at the start.
  spray_.state[slot] = {now, kind, mirrored ? 1.0f : 0.0f, 1};
  spray_.puffs[slot] = {now, -1, -1, -1};
  spray_.colour[slot] = colour;
}

void CaveMarks::startWide(const CaveMarkFrame& frame) {
  if (frame.paused || !frame.wallReady || std::floor(frame.beats / 4) <= lastBar_) return;
  // The bar is recorded even when no slot is free, so a busy bar is skipped rather than retried
  // later.
  lastBar_ = std::floor(frame.beats / 4);
  const int slot = freeSlot(kWideSlots[0]);
  if (slot < 0) return;
  // The counter advances only when a stencil actually starts, so the stencils follow the counter's
  // draws in order.
  const std::uint32_t c = wideCounter_++;
  // The x draw is centred on 0 with a reach of 0.9, y is 1.7 moved up to 0.4 by pitch (pitch 0.75
  // gives 1.9), and the angle is the base angle with a small jitter.
  const std::array<float, 4> placement = {
      static_cast<float>(0.9 * (2 * caveHash01(c, kSaltWideX) - 1)),
      static_cast<float>(1.7 + 0.4 * (2 * frame.pitch - 1)),
      static_cast<float>(baseAngle_ + 0.06981317 * (2 * caveHash01(c, kSaltWideAngle) - 1)),
      static_cast<float>(1.15 + 0.25 * caveHash01(c, kSaltWideScale))};
  startSlot(slot, frame.clock, placement, 0, caveHash01(c, kSaltWideMirror) < 0.5,
            colourOf(caveHash01(c, kSaltWideColour), c));
}

void CaveMarks::startHands(const CaveMarkFrame& frame) {
  if (frame.paused || !frame.wallReady || std::floor(frame.beats / 4) <= lastHandBar_) return;
  lastHandBar_ = std::floor(frame.beats / 4);
  // The hand count is drawn from the bar number plus `handBase_`, so the same seeds give the same
  // counts bar by bar.
  const double r = caveHash01(static_cast<std::uint32_t>(static_cast<std::int64_t>(lastHandBar_)) + handBase_,
                              kSaltHandCount);
  // r < 0.25 gives no hands, r < 0.75 one, and anything else two.
  const int hands = r < 0.25 ? 0 : r < 0.75 ? 1 : 2;
  for (int i = 0; i < hands; ++i) {
    const int slot = freeSlot(kHandSlots[0]);
    // If both hand slots are busy, the remaining hands of this bar are dropped.
    if (slot < 0) return;
    const std::uint32_t c = handCounter_;
    const CaveHandPlacement place = caveHandPlace(handCounter_, handPlaces_, frame.pitch);
    const std::array<float, 4> placement = {static_cast<float>(place.x), static_cast<float>(place.y),
                                            static_cast<float>(place.angle), static_cast<float>(place.scale)};
    // Hand kinds are offset by one, so kind 0 stays the wide stencil's.
    startSlot(slot, frame.clock, placement, static_cast<float>(place.kind + 1), place.mirrored,
              colourOf(caveHash01(c, kSaltHandColour), 7 * c + 500));
  }
}

}  // namespace lum
