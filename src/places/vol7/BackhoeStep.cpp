// One frame of the backhoe's sandpit: listening, the dig cycle with its two holds, the truck's trips, the sand's
// slides, the thrown grains, the flags and the toys.
#include <algorithm>
#include <cmath>

#include "places/common/JourneyHash.h"
#include "places/vol7/BackhoeState.h"

namespace lum {
namespace {

// Dig phases run from 0 to 1 per round: the bucket holds in the sand at `kBite`, lifts its load at
// `kLift` and holds over the truck at `kOverTruck`.
constexpr double kPi = 3.141592653589793;
constexpr double kGolden = 0.6180339887;
constexpr double kBite = 0.12;
constexpr double kLift = 0.4;
constexpr double kOverTruck = 0.62;
// 0.75 × `kColumnWidth` (0.0296875) = 0.022265625, the largest height difference between
// neighbouring columns before sand slides.
constexpr double kMaxSlope = 0.022265625;  // a slope of 0.75 between neighbouring columns

// Smoothstep: 0 gives 0, 0.5 gives 0.5 and 1 gives 1, with flat ends; inputs outside 0..1 are
// clamped first.
double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

double frac(double x) { return x - std::floor(x); }

// Divides the 32-bit hash by 2^32, giving a value in [0, 1).
double unitHash(std::uint32_t x) { return double(journeyHash(x)) / 4294967296.0; }

// Exponential approach with separate time constants for rising and falling. For example, value 0,
// target 1, rise 0.25 and dt 0.25 give 1 − e^−1 ≈ 0.632.
void follow(double& value, double target, double rise, double fall, double dt) {
  const double tau = value < target ? rise : fall;
  value = target + (value - target) * std::exp(-dt / tau);
}

double finiteOrZero(double x) { return std::isfinite(x) ? x : 0.0; }

// Below 0.05 the work rate is 0, so a faint residual dig rate halts every work-driven motion.
double workRateOf(double digRate) { return digRate >= 0.05 ? digRate : 0.0; }

bool inTruck(ToyPlace place) { return place == ToyPlace::bucket || place == ToyPlace::falling || place == ToyPlace::truck; }

}  // namespace

void BackhoeState::step(const BackhoeInput& in) {
  // Keeping `lastBeats` current while paused means the first beat advance after unpausing does not
  // count the paused beats.
  if (in.paused) {
    if (std::isfinite(in.beats)) lastBeats = in.beats;
    return;
  }
  const double dt = std::isfinite(in.dt) ? std::clamp(in.dt, 0.0, 0.1) : 0.0;
  const double previousBeats = lastBeats;
  const bool beatsKnown = haveBeats;
  double beatAdvance = 0;
  if (std::isfinite(in.beats)) {
    // The first frame with beats gives no advance; a backward jump gives 0 and a forward jump is
    // capped at half a beat.
    if (haveBeats) beatAdvance = std::clamp(in.beats - lastBeats, 0.0, 0.5);
    lastBeats = in.beats;
    haveBeats = true;
  }
  listen(in, dt);
  const double workRate = workRateOf(digRate);
  turnCycle(in, dt, beatAdvance);
  if (in.kick) {
    jolt -= 0.1 + 0.1 * low;
    bodyBounce.velocity -= 0.05 + 0.1 * low;
    throwGrains();
  }
  jolt *= std::exp(-dt / 0.15);
  driveTruck(in, dt);
  moveFlagsAndPhases(in, dt, workRate);
  // Until beats were known, the current beats stand in for the previous ones, so no new beat is
  // detected on the first frame.
  bobAndWave(in, dt, beatAdvance, beatsKnown ? previousBeats : in.beats);
  moveGrains(dt);
  settleSand(dt, workRate);
  raise = digPhase >= kLift && digPhase < 0.78 ? 0.5 * midSlow : 0.0;
  // The arm is placed before `moveToys`, because toys in the bucket or sliding off the bed read
  // its positions.
  reachArm();
  moveToys(dt);
}

void BackhoeState::listen(const BackhoeInput& in, double dt) {
  // Negative or non-finite levels count as silence.
  const double l = finiteOrZero(in.low) > 0 ? double(in.low) : 0.0;
  const double m = finiteOrZero(in.mid) > 0 ? double(in.mid) : 0.0;
  const double h = finiteOrZero(in.high) > 0 ? double(in.high) : 0.0;
  const double mean = (l + m + h) / 3.0;
  follow(low, lowPeak.level(l, dt), 0.05, 0.45, dt);
  follow(mid, midPeak.level(m, dt), 0.1, 0.7, dt);
  follow(high, highPeak.level(h, dt), 0.05, 0.4, dt);
  follow(overall, overallPeak.level(mean, dt), 0.6, 2.5, dt);
  // Play runs from 0 at an overall level of 0.05 to 1 at 0.3; for example, 0.175 gives 0.5. A
  // near-silent mean forces 0.
  const double play = mean > 0.001 ? std::clamp((overall - 0.05) * 4.0, 0.0, 1.0) : 0.0;
  follow(digRate, play, 0.25, 1.2, dt);
  countSongs(dt, play);
}

void BackhoeState::countSongs(double dt, double play) {
  if (play <= 0) silence += dt;
  if (play > 0.5) {
    // A new song is counted when play returns above 0.5 after more than 1.5 s of silence, but only
    // once music has been heard, so the first song adds nothing.
    if (silence > 1.5 && heardMusic) {
      songs += 1;
      newSongTimer = 30;
    }
    silence = 0;
    heardMusic = true;
  }
  const double r = workRateOf(digRate);
  // `songIndex` eases toward `songs + songOffset` with a time constant of 20 / work rate seconds,
  // so it stands still while nothing digs.
  songIndex += (double(songs) + songOffset - songIndex) * (1.0 - std::exp(-r * dt / 20.0));
}

void BackhoeState::turnCycle(const BackhoeInput& in, double dt, double beatAdvance) {
  // Work is measured in beats: the beat advance when a tempo is known, otherwise an assumed 2
  // beats per second, scaled by the work rate. At 0.125 of a phase per beat, a round takes 8
  // beats.
  const double work = (in.rate > 0 ? beatAdvance : 2.0 * dt) * workRateOf(digRate);
  if (holding) {
    // The phase is frozen while holding; if the hold ends, the same frame's work still advances
    // the phase below.
    endHold(in, work, digPhase);
    if (holding) return;
  }
  const double before = digPhase;
  double after = before + work * 0.125;
  // The phase is clamped at the first stop it crosses. For example, going from 0.1 to 0.15 stops
  // at 0.12 and starts a hold.
  for (const double stop : {kBite, kOverTruck}) {
    if (before < stop && after >= stop) {
      after = stop;
      holding = true;
      holdTotal = 0;
      break;
    }
  }
  digPhase = after;
  if (before < kLift && after >= kLift) lift();
  // The loudest low level while the bucket is in the sand sets the next lift's load.
  if (digPhase > kBite && digPhase < kLift) digLow = std::max(digLow, low);
  // Runs on every frame from `kOverTruck` to the end of the round, so the bucket empties
  // gradually.
  if (digPhase >= kOverTruck) pour();
  if (digPhase >= 1.0) {
    roundsDug += 1;
    digPhase -= 1.0;
    // Golden-ratio steps spread successive dig spots over ±0.05 around −0.06.
    digSpot = -0.06 + 0.1 * (frac(double(roundsDug) * kGolden + digOffset) - 0.5);
  }
  // Recomputed on every frame of section 4, moving the dig to the spot seven rounds ahead.
  if (in.section == 4) digSpot = -0.06 + 0.1 * (frac(double(roundsDug + 7) * kGolden + digOffset) - 0.5);
}

void BackhoeState::endHold(const BackhoeInput& in, double work, double stopAt) {
  holdTotal += work;
  // The hold over the truck cannot end while the truck is away. Any other hold ends on a kick or
  // after a beat's worth of work.
  const bool truckAway = stopAt >= kOverTruck && truckState != 0;
  if (truckAway || !(in.kick || holdTotal >= 1.0)) return;
  if (in.kick) wobble.velocity -= 0.25;
  holding = false;
}

void BackhoeState::lift() {
  // A quiet round still takes 0.45 of a bucket; a low level of 1 or more takes a full bucket.
  load = loadTaken = std::clamp(0.45 + 0.55 * digLow, 0.0, 1.0);
  double weights = 0;
  std::array<double, kColumns> w{};
  for (std::size_t k = 0; k < kColumns; ++k) {
    if (!inPit(k)) continue;
    // A parabola of half-width 0.11 around `digSpot`, limited to pit columns. Dividing by the
    // summed weights makes the area removed equal `load` × 0.01, with the sand never cut below
    // −0.16.
    const double d = (columnCentre(k) - digSpot) / 0.11;
    w[k] = std::max(0.0, 1.0 - d * d);
    weights += w[k];
  }
  if (weights > 0) {
    for (std::size_t k = 0; k < kColumns; ++k) {
      if (w[k] > 0) profile[k] = std::max(-0.16, profile[k] - load * 0.01 * w[k] / (weights * kColumnWidth));
    }
  }
  findToy();
  // Cleared so the next round measures its own loudest low.
  digLow = 0;
}

void BackhoeState::pour() {
  // `o` runs over phases 0.62..0.78, and `t` over the middle of that span. The remaining load
  // falls smoothly from `loadTaken` to 0, and each frame's drop adds 0.2 per unit to the truck, so
  // five full buckets fill it.
  const double o = std::clamp((digPhase - kOverTruck) / 0.16, 0.0, 1.0);
  const double t = std::clamp((o - 0.25) / 0.6, 0.0, 1.0);
  const double left = (1.0 - smooth(t)) * loadTaken;
  const double poured = std::max(0.0, load - left);
  truckLoad = std::min(1.0, truckLoad + 0.2 * poured);
  load = std::min(load, left);
}

void BackhoeState::findToy() {
  // A toy can be found only five or more rounds after the last one, on about half of the rounds by
  // hash, with at most one toy already carried and a free slot among the ten.
  if (roundsDug - lastFoundRound < 5) return;
  if (unitHash(std::uint32_t(roundsDug * 13 + 5) ^ seed) >= 0.5) return;
  const auto carried = std::count_if(toys.begin(), toys.end(), [](const BackhoeToy& t) { return inTruck(t.state); });
  if (carried > 1) return;
  const auto slot = std::find_if(toys.begin(), toys.end(), [](const BackhoeToy& t) { return t.state == ToyPlace::none; });
  if (slot == toys.end()) return;
  *slot = BackhoeToy{};
  slot->state = ToyPlace::bucket;
  slot->kind = std::int32_t(std::min(std::floor(4.0 * frac(double(toysFound) * kGolden + 0.31 + toyOffset)), 3.0));
  slot->colour = std::int32_t(std::min(std::floor(5.0 * unitHash(std::uint32_t(toysFound * 7 + 11) ^ seed)), 4.0));
  slot->number = std::int32_t(toysFound);
  toysFound += 1;
  lastFoundRound = roundsDug;
}

void BackhoeState::throwGrains() {
  const bool inSand = digPhase > kBite && digPhase < kLift;
  // Four grains fly when the loaded bucket is out of the sand, otherwise three. Grains reuse a
  // ring of 24 slots.
  const int count = !inSand && load > 0.05 ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t h = journeyHash((grainCount * 3u) ^ seed);
    // The low and high 16 bits of one hash give two independent values in [0, 1) for spread and
    // height.
    const double a = double(h & 0xFFFFu) / 65536.0;
    const double b = double(h >> 16) / 65536.0;
    BackhoeGrain& grain = grains[std::size_t(nextGrain)];
    grain = BackhoeGrain{arm.tip[0] + (a - 0.5) * 0.06, arm.tip[1] + 0.02, (a - 0.5) * 0.9, 0.45 + 0.6 * b, 0.008 + 0.01 * b, true};
    nextGrain = (nextGrain + 1) % std::int32_t(grains.size());
    grainCount += 1;
  }
}

void BackhoeState::driveTruck(const BackhoeInput& in, double dt) {
  // The truck's pace runs from 0.15 in quiet mids to 1 at full mid.
  const double c = 0.15 + 0.85 * mid;
  const double startX = truckX;
  if (in.kick) truckBounce.velocity += -0.06 * low - 0.06;
  if (truckState == 0) {
    if (in.section == 1) louderFlag = true;
    const bool pouring = !(digPhase >= 0.84 || digPhase < 0.6);
    // The truck leaves when it is full on a kick, or holds some load after section 1 was heard,
    // but never while the bucket is in its pouring window (phase 0.6 up to 0.84).
    if (((truckLoad >= 0.98 && in.kick) || (truckLoad > 0.12 && louderFlag)) && !pouring) {
      truckState = 1;
      louderFlag = false;
      // Each trip's dump point lies in (−0.98, −0.84], stepped by the golden ratio.
      dumpX = -0.84 - 0.14 * frac(double(tripsToHeap) * kGolden + dumpOffset);
      tripsToHeap += 1;
    }
  } else if (truckState == 1) {
    // The truck drives at full speed until it is within 0.08 of the dump point, then slows toward
    // a quarter speed.
    truckX -= c * 0.3 * (0.25 + 0.75 * smooth((truckX - (dumpX - 0.02)) / 0.1)) * dt;
    if (truckX <= dumpX) {
      truckX = dumpX;
      truckState = 2;
      truckBounce.velocity -= 0.12;
    }
  } else if (truckState == 2) {
    bedAngle = std::min(0.78, bedAngle + dt * 0.55 * c);
    if (bedAngle > 0.3) {
      // Sand flows once the bed passes 0.3; the flow grows with the angle and the load. The
      // constant 0.02 per second lets the last sand leave, and the flow never exceeds what is
      // left.
      const double amount = std::min(truckLoad, dt * (c * (bedAngle - 0.3) * truckLoad * 2.2 + 0.02));
      truckLoad -= amount;
      addSand(truckX - 0.37, 0.035 * amount);
      stream = std::clamp(amount / std::max(dt, 0.0001) * 1.2, 0.0, 1.0);
    }
    // The tolerance lets the bed count as fully raised at the 0.78 cap despite rounding.
    if (truckLoad < 0.01 && bedAngle >= 0.779999) {
      truckLoad = 0;
      truckState = 3;
    }
  } else if (truckState == 3) {
    stream = 0;
    bedAngle = std::max(0.0, bedAngle - dt * 0.75 * c);
    if (bedAngle <= 0) truckState = 4;
  } else {
    truckX += c * 0.3 * (0.25 + 0.75 * smooth((-0.56 - truckX) / 0.1)) * dt;
    if (truckX >= kTruckHome) {
      truckX = kTruckHome;
      truckState = 0;
      truckBounce.velocity -= 0.1;
    }
  }
  if (truckState != 2) stream = std::max(0.0, stream - 3.0 * dt);
  // The wheel turns by the distance driven over a radius of 0.085. Adding 2π keeps `fmod`'s
  // argument positive when the truck drives backward.
  wheelAngle = std::fmod(wheelAngle + (truckX - startX) / 0.085 + 2.0 * kPi, 2.0 * kPi);
  if (stream > 0) streamTime = std::fmod(streamTime + 2.5 * dt, 64.0);
}

void BackhoeState::addSand(double x, double amount) {
  static constexpr double kSpread[5] = {0.1, 0.2, 0.4, 0.2, 0.1};
  // Spreads the amount over five columns weighted 0.1, 0.2, 0.4, 0.2, 0.1, whose weights sum to 1;
  // dividing by the width turns area into height. Indices past the ends clamp onto the edge
  // column, and only heap columns receive sand.
  const long centre = long(std::floor((x - kLeft) / kColumnWidth));
  for (long i = 0; i < 5; ++i) {
    const std::size_t k = std::size_t(std::clamp(centre - 2 + i, 0L, long(kColumns) - 1));
    if (inHeap(k)) profile[k] += amount * kSpread[i] / kColumnWidth;
  }
}

void BackhoeState::moveFlagsAndPhases(const BackhoeInput& in, double dt, double workRate) {
  follow(midSlow, mid, 0.3, 1.2, dt);
  // `midLift` runs from −0.4 at a `midSlow` of 0 to 0.15 at 1.
  midLift = 0.55 * midSlow - 0.4;
  const bool inSand = digPhase > kBite && digPhase < kLift;
  shake = 0.035 * low * (inSand ? 1.0 : 0.4);
  // The phases wrap so the doubles stay small and keep their precision.
  phaseA = std::fmod(phaseA + workRate * (0.6 + 2.4 * mid) * dt, 128.0 * kPi);
  phaseB = std::fmod(phaseB + workRate * (0.4 + 9.0 * high) * dt, 2.0 * kPi);
  dustTime = std::fmod(dustTime + workRate * (0.006 + 0.035 * overall) * dt, 260.0);
  if (in.hat) {
    // Each hat pushes the next flag in turn, round-robin over the 8 flags.
    flags[std::size_t(nextFlag)].velocity += 0.9 + 0.6 * high;
    nextFlag = (nextFlag + 1) % 8;
  }
  if (in.section == 3) {
    for (BackhoeSpring& flag : flags) flag.velocity += 1.2;
  }
  for (BackhoeSpring& flag : flags) flag.step(dt);
  wobble.step(dt);
  bodyBounce.step(dt);
  truckBounce.step(dt);
}

void BackhoeState::bobAndWave(const BackhoeInput& in, double dt, double beatAdvance, double previousBeats) {
  // A new beat is detected when the integer part of the beat count increases.
  const bool newBeat = std::isfinite(in.beats) && std::floor(in.beats) > std::floor(previousBeats);
  if (digRate > 0.2) {
    if (in.kick) {
      beatBob.velocity -= 0.3;
    } else if (newBeat) {
      beatBob.velocity -= 0.18;
    }
  }
  beatBob.step(dt);
  if (in.section == 3 || in.section == 4) waveTimer = 4;
  // The timers count down in beats, so they stand still when no beat advance arrives.
  waveTimer = std::max(0.0, waveTimer - beatAdvance);
  pictureTimer = std::max(0.0, pictureTimer - beatAdvance);
  follow(waveLevel, waveTimer > 0 ? 1.0 : 0.0, 0.25, 0.4, dt);
  follow(pictureLevel, pictureTimer > 0 ? 1.0 : 0.0, 0.3, 0.5, dt);
  // Idling rises slowly once the dig rate drops under 0.1 and ends quickly.
  follow(idle, digRate < 0.1 ? 1.0 : 0.0, 2.0, 0.4, dt);
  facing = {-1.0, 0.003 * pictureLevel};
}

void BackhoeState::moveGrains(double dt) {
  for (BackhoeGrain& grain : grains) {
    if (!grain.flying) continue;
    grain.vy -= 2.4 * dt;
    grain.x += grain.vx * dt;
    grain.y += grain.vy * dt;
    // A grain stops flying when its bottom reaches the sand, or when it falls below −3.
    if (grain.y < -3.0 || sandHeight(grain.x) >= grain.y - grain.size) grain.flying = false;
  }
}

void BackhoeState::settleSand(double dt, double workRate) {
  // About 120 settle passes per second, at least 1 and at most 12 per frame. Only neighbouring
  // columns both in the heap or both in the pit trade sand, and each trade conserves it.
  const int passes = std::clamp(int(std::ceil(120.0 * dt)), 1, 12);
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t k = 0; k + 1 < kColumns; ++k) {
      const bool together = (inHeap(k) && inHeap(k + 1)) || (inPit(k) && inPit(k + 1));
      const double difference = profile[k] - profile[k + 1];
      if (!together || std::fabs(difference) <= kMaxSlope) continue;
      // Moves a quarter of the excess over the slope limit; for example, a difference of 0.1 moves
      // 0.25 × (0.1 − 0.0223) ≈ 0.019.
      const double move = 0.25 * (std::fabs(difference) - kMaxSlope) * (difference > 0 ? 1.0 : -1.0);
      profile[k] -= move;
      profile[k + 1] += move;
    }
  }
  // The pit is smoothed from a copy, so every column uses its neighbours' old heights.
  const std::array<double, kColumns> before = profile;
  const double ease = std::min(6.0 * dt, 0.24);
  // The pit's depth decays toward level with a time constant of 25 / work rate seconds, so the pit
  // refills only while work goes on.
  const double refill = std::exp(-workRate * dt / 25.0);
  for (std::size_t k = 1; k + 1 < kColumns; ++k) {
    if (!inPit(k)) continue;
    profile[k] = before[k] + ease * (before[k - 1] + before[k + 1] - 2.0 * before[k]);
    profile[k] = std::clamp(profile[k] * refill, -0.16, 0.02);
  }
  double heapFactor = 1.0;
  if (newSongTimer > 0) {
    const double spent = std::min(newSongTimer, workRate * dt);
    newSongTimer -= spent;
    // Spending all 30 of a new song's timer shrinks the heap by e^−0.22 ≈ 0.80.
    heapFactor = std::exp(-0.22 * spent / 30.0);
  }
  for (std::size_t k = 0; k < kColumns; ++k) {
    if (!inHeap(k)) continue;
    const double x = columnCentre(k);
    // The heap is capped at 0.19 and at slopes of 0.8 down to its ends at −1.75 and −0.78;
    // negative heights become 0.
    const double cap = std::min({0.19, 0.8 * (x + 1.75), 0.8 * (-0.78 - x)});
    profile[k] = std::max(0.0, std::min(profile[k] * heapFactor, cap));
  }
}

std::int32_t BackhoeState::freeSeat() const {
  for (std::int32_t seat = 0; seat < 2; ++seat) {
    const bool taken = std::any_of(toys.begin(), toys.end(), [&](const BackhoeToy& t) {
      return (t.state == ToyPlace::falling || t.state == ToyPlace::truck) && t.seat == seat;
    });
    if (!taken) return seat;
  }
  // When both seats are taken, the toy shares seat 1.
  return 1;
}

void BackhoeState::moveToys(double dt) {
  const double bedY = truckY - 0.1 + 0.02 * truckBounce.position;
  const double hingeX = truckX - 0.3;
  const auto seatPoint = [&](std::int32_t seat) {
    // Seats lie 0.1 and 0.23 along the bed from the hinge, 0.3 left of the truck, and 0.04 above
    // the bed floor, rotated with the bed.
    const double along = 0.1 + 0.13 * seat;
    return std::array<double, 2>{hingeX + along * std::cos(bedAngle) - 0.04 * std::sin(bedAngle),
                                 bedY + along * std::sin(bedAngle) + 0.04 * std::cos(bedAngle)};
  };
  // Toys on the heap creep downhill only while the backhoe digs, faster when the music is louder.
  const double creep = digRate * (0.075 + 0.09 * overall);
  for (BackhoeToy& toy : toys) {
    switch (toy.state) {
      case ToyPlace::none:
        break;
      case ToyPlace::bucket:
        toy.x = arm.bucketCentre[0];
        toy.y = arm.bucketCentre[1] + 0.03;
        toy.angle = bucketAngle;
        // A toy leaves the bucket at phase 0.7, once the pour has started.
        if (digPhase >= 0.7) {
          toy.seat = freeSeat();
          toy.state = ToyPlace::falling;
          toy.velocity = 0;
          toy.spin = 2;
        }
        break;
      case ToyPlace::falling: {
        const auto seat = seatPoint(toy.seat);
        toy.velocity -= 2.4 * dt;
        toy.y += toy.velocity * dt;
        // A falling toy drops under the same gravity as the grains while its x eases toward its
        // seat.
        toy.x += (seat[0] - toy.x) * std::min(1.0, 6.0 * dt);
        toy.angle += toy.spin * dt;
        if (toy.y <= seat[1]) {
          toy.state = ToyPlace::truck;
          toy.spin = 0;
        }
        break;
      }
      case ToyPlace::truck: {
        const auto seat = seatPoint(toy.seat);
        toy.x = seat[0];
        toy.y = seat[1];
        toy.angle = bedAngle;
        // Seat 0 slides off once the bed passes 0.45 and seat 1 past 0.57. The toy starts from the
        // tipping point at its seat's height.
        if (truckState == 2 && bedAngle > 0.38 && bedAngle > 0.45 + 0.12 * toy.seat) {
          toy.state = ToyPlace::heap;
          toy.x = arm.truckTip[0];
          toy.velocity = 0;
          toysOnHeap += 1;
        }
        break;
      }
      case ToyPlace::heap: {
        // The slope is measured over 0.04. A toy moves downhill where the slope exceeds 0.1, stays
        // inside the heap, falls to rest 0.03 above the sand and tilts toward the slope's angle.
        const double slope = (sandHeight(toy.x + 0.02) - sandHeight(toy.x - 0.02)) / 0.04;
        if (std::fabs(slope) > 0.1) toy.x -= (slope > 0 ? 1.0 : -1.0) * creep * dt;
        toy.x = std::clamp(toy.x, -1.74, -0.79);
        const double ground = sandHeight(toy.x) + 0.03;
        toy.velocity = toy.y > ground ? toy.velocity - 2.4 * dt : 0.0;
        toy.y = std::max(ground, toy.y + toy.velocity * dt);
        toy.angle += (std::atan(slope) - toy.angle) * std::min(1.0, 4.0 * dt);
        break;
      }
    }
  }
}

}  // namespace lum
