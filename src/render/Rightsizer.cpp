/*
 * Settles how many pixels an effect draws. It answers at once when the ladder is empty, when
 * LUM_RIGHTSIZE is off or when the device draws with the processor. Otherwise it looks for a
 * stored record with the same effect, machine and picture size, and failing that it times two
 * phases, one at the lowest rung and one at the highest, and fits a line through them. decide()
 * starts a decision, measure() is fed one frame at a time until conclude() picks a rung and writes
 * the store, and step() drives all of this each frame for an enabled Rightsizer, keeping drawCap_
 * for pictureSize(). The refresh rate and the processor-only flag are process-wide atomics read at
 * every ask.
 */
#include "render/Rightsizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "os/Log.h"
#include "os/Tunables.h"

namespace lum {
namespace {
constexpr double usableShare = 0.45;   // of the budget, for the answer's predicted frame time
constexpr double settleSeconds = 0.6;  // the start of each phase, not counted
constexpr double phaseSeconds = 2.0;
constexpr double longestPhaseSeconds = 10.0;  // with a known refresh rate, waiting for enough samples
// A phase with fewer counted frames than this gets a mean of 0, which conclude() treats as nothing
// usable.
constexpr std::int32_t fewestSamples = 12;
// Used only in the log line; the phases themselves end by phaseSeconds and longestPhaseSeconds, so
// they can run longer than this.
constexpr double measuringSeconds = 4.0;  // as the log announces it: two phases of two seconds
constexpr const char* nothingFitted = " (NOTHING FITTED; this is the safe end)";

// Relaxed loads and stores: each is a lone value read on its own, and no other data is ordered by
// it.
std::atomic<double> refreshHz{0.0};
std::atomic<bool> lowestOnly{false};

enum class RightsizeSwitch { none, off, again };

// LUM_RIGHTSIZE, read once a process.
RightsizeSwitch rightsizeSwitch() {
  // A function-local static, so the tunable is read, and any complaint logged, on the first call
  // only; concurrent first calls still initialise it once.
  static const RightsizeSwitch chosen = [] {
    const auto text = tunableText("LUM_RIGHTSIZE");
    if (!text) return RightsizeSwitch::none;
    if (*text == "off") return RightsizeSwitch::off;
    if (*text == "again") return RightsizeSwitch::again;
    logErr("%s: LUM_RIGHTSIZE='%s' is neither 'off' nor 'again', so it is ignored.\n", Rightsizer::tag, text->c_str());
    return RightsizeSwitch::none;
  }();
  return chosen;
}

// Widens to the type that %llu expects, so the log's format matches on every platform.
unsigned long long wide(std::uint64_t value) { return static_cast<unsigned long long>(value); }

struct RungChoice {
  std::uint32_t rung;
  std::int32_t divisor;
  double predictedMs;
  // False marks the fallback taken when no rung fits at any divisor.
  bool fitted;
};

// Along the line measured at the first divisor: the largest rung whose predicted time fits the usable share of
// the budget, trying the divisors in order of preference; the lowest rung at the last divisor when none fits.
RungChoice chooseRung(const RightsizeAsk& ask, double slope, double intercept) {
  // Predictions are relative to the divisor the two phases ran at: a divisor d scales the line's
  // time by (measuredAt / d)². For example, measuring at 2 and trying 4 gives a quarter of the
  // time.
  const double measuredAt = ask.divisors.front();
  const auto predicted = [&](std::uint32_t rung, std::int32_t divisor) {
    return (slope * rung + intercept) * (measuredAt * measuredAt) / (double(divisor) * divisor);
  };
  // With the usual 27.78 ms budget this is 12.5 ms. A line with a slope of 0.00001 ms a pixel and
  // an intercept of 3 ms then fits 900000 pixels (12 ms) but not 1000000 (13 ms).
  const double allowedMs = usableShare * ask.budgetMs;
  for (const std::int32_t divisor : ask.divisors) {
    // Goes from the highest rung down, so the first fit is the largest; every rung is tried at one
    // divisor before the next divisor is tried.
    for (auto rung = ask.ladder.rbegin(); rung != ask.ladder.rend(); ++rung) {
      const double ms = predicted(*rung, divisor);
      if (ms <= allowedMs) return {*rung, divisor, ms, true};
    }
  }
  // The cheapest pair is returned with its own prediction and fitted false, so the log can mark
  // it.
  const std::uint32_t safeRung = ask.ladder.front();
  const std::int32_t safeDivisor = ask.divisors.back();
  return {safeRung, safeDivisor, predicted(safeRung, safeDivisor), false};
}

}  // namespace

double displayRefreshHz() { return refreshHz.load(std::memory_order_relaxed); }

void setDisplayRefreshHz(double hz) { refreshHz.store(hz, std::memory_order_relaxed); }

bool lowestRungsOnly() { return lowestOnly.load(std::memory_order_relaxed); }

void setLowestRungsOnly(bool lowest) { lowestOnly.store(lowest, std::memory_order_relaxed); }

// Clears the answer and the phase counters but not ask_, state_ or the fields step() uses; every
// path of decide() sets state_ itself afterwards.
void Rightsizer::reset() {
  decided_ = false;
  chosenPixels_ = 0;
  chosenDivisor_ = 2;
  msFirst_ = msLast_ = predictedMs_ = 0;
  elapsed_ = sumMs_ = 0;
  sampleCount_ = 0;
}

bool Rightsizer::decide(const RightsizeAsk& ask) {
  ask_ = ask;
  reset();
  // The given budget is for 60 Hz, so at 120 Hz a 27.78 ms budget becomes 13.89 ms. The rate joins
  // the machine text, so answers at different rates are stored apart.
  if (ask_.refreshHz > 0) {
    ask_.budgetMs = 60.0 / ask_.refreshHz * ask_.budgetMs;
    ask_.machine = rightsizeField(ask_.machine) + " at " + std::to_string(std::llround(ask_.refreshHz)) + " Hz";
  }
  // decided_ stays false, so askFromStep() leaves drawCap_ unchanged.
  if (ask_.ladder.empty()) {
    logErr("%s: '%s' asked with an empty ladder; nothing to decide.\n", tag, ask_.name.c_str());
    state_ = idle;
    return true;
  }
  // The measuring and the choice both need at least one divisor, since they read divisors.front()
  // and divisors.back().
  if (ask_.divisors.empty()) ask_.divisors = {2};
  const RightsizeSwitch chosen = rightsizeSwitch();
  // Forgetting here, before the store is read, makes every decision of the process measure anew.
  if (chosen == RightsizeSwitch::again) forgetRightsizeStore();
  if (chosen == RightsizeSwitch::off) {
    logErr("%s: LUM_RIGHTSIZE=off, so '%s' keeps its own default.\n", tag, ask_.name.c_str());
    state_ = idle;
    return true;
  }
  // This is the same cleaned text that conclude() writes, so a stored record can match it.
  const std::string machine = rightsizeField(ask_.machine);
  // Takes the lowest rung at the last divisor in order of preference, without reading or writing
  // the store.
  if (lowestRungsOnly()) {
    decided_ = true;
    chosenPixels_ = ask_.ladder.front();
    chosenDivisor_ = static_cast<std::uint32_t>(ask_.divisors.back());
    state_ = idle;
    logErr("%s: %s on %s draws with the processor, so it takes its lowest rung, %u at divisor %u.\n", tag,
           ask_.name.c_str(), machine.c_str(), chosenPixels_, chosenDivisor_);
    return true;
  }
  // A match leaves the answer decided and the state idle; otherwise the lowest rung is measured
  // first.
  if (takeStored(machine)) return true;
  state_ = measuringLowest;
  logErr("%s: measuring %s on %s at %llu pixels, %.0f seconds, %u then %u.\n", tag, ask_.name.c_str(), machine.c_str(),
         wide(ask_.pixels), measuringSeconds, ask_.ladder.front(), ask_.ladder.back());
  return false;
}

// Effect, machine and picture size must all match exactly, and the first match in file order wins.
// The stored means are restored for the log, but predictedMs_ stays 0.
bool Rightsizer::takeStored(const std::string& machine) {
  for (const RightsizeRecord& record : readRightsizeStore()) {
    if (record.effect != ask_.name || record.machine != machine || record.pixels != ask_.pixels) continue;
    decided_ = true;
    chosenPixels_ = record.load;
    chosenDivisor_ = record.divisor;
    msFirst_ = record.lowMs;
    msLast_ = record.highMs;
    state_ = idle;
    logErr("%s: %s on %s at %llu pixels was measured before: %u, divisor %u.\n", tag, ask_.name.c_str(),
           machine.c_str(), wide(ask_.pixels), record.load, record.divisor);
    return true;
  }
  return false;
}

void Rightsizer::measure(double frameMs, double dt) {
  // A step that is zero, negative or NaN, or a call with no phase under way, changes nothing.
  if (!(dt > 0) || state_ == idle || state_ == concluded) return;
  elapsed_ += dt;
  // Frames in the first 0.6 s of each phase, and frame times of zero or less, are not counted.
  if (frameMs > 0 && elapsed_ >= settleSeconds) {
    sumMs_ += frameMs;
    ++sampleCount_;
  }
  if (elapsed_ < phaseSeconds) return;
  // With a known refresh rate a phase waits, up to 10 s, for 12 counted frames. An effect at 2
  // frames a second reaches 12 at about 6.6 s (0.6 s of settling plus 6 s). Without a known rate a
  // phase ends at 2 s, whatever the count.
  if (elapsed_ < longestPhaseSeconds && ask_.refreshHz > 0 && sampleCount_ < fewestSamples) return;
  const double mean = sampleCount_ >= fewestSamples ? sumMs_ / sampleCount_ : 0.0;
  // Resetting the counters makes the highest rung's phase settle and count on its own.
  if (state_ == measuringLowest) {
    msFirst_ = mean;
    state_ = measuringHighest;
    elapsed_ = sumMs_ = 0;
    sampleCount_ = 0;
    return;
  }
  msLast_ = mean;
  conclude();
}

void Rightsizer::conclude() {
  state_ = concluded;
  const std::uint32_t lowest = ask_.ladder.front();
  const std::uint32_t highest = ask_.ladder.back();
  const double a = msFirst_;
  const double b = msLast_;
  // A phase with no usable mean, or a ladder whose first rung is not below its last, gives the
  // lowest rung. A ladder has one rung when filterLadder() capped it below every rung. This answer
  // is not stored, so a later launch measures again.
  if (!(a > 0 && b > 0 && lowest < highest)) {
    decided_ = true;
    chosenPixels_ = lowest;
    chosenDivisor_ = static_cast<std::uint32_t>(ask_.divisors.back());
    predictedMs_ = 0;
    logErr("%s: %s measured nothing usable (%.2f, %.2f ms); taking %u at divisor %u and NOT storing it.\n", tag,
           ask_.name.c_str(), a, b, lowest, chosenDivisor_);
    return;
  }
  // The line runs through (lowest, a) and (highest, b). For example, 4 ms at 100000 and 13 ms at
  // 1000000 give a slope of 0.00001 ms a pixel and an intercept of 3 ms.
  const double slope = (b - a) / (double(highest) - double(lowest));
  const RungChoice choice = chooseRung(ask_, slope, a - slope * lowest);
  decided_ = true;
  chosenPixels_ = choice.rung;
  chosenDivisor_ = static_cast<std::uint32_t>(choice.divisor);
  predictedMs_ = choice.predictedMs;
  logErr(
      "%s: %s measured %.2f ms at %u and %.2f ms at %u; taking %u at divisor %u, about %.2f ms of a %.2f ms "
      "budget%s.\n",
      tag, ask_.name.c_str(), a, lowest, b, highest, chosenPixels_, chosenDivisor_, predictedMs_, ask_.budgetMs,
      choice.fitted ? "" : nothingFitted);
  // The key is the cleaned machine text with the rate appended, together with ask_.pixels: the
  // same key that takeStored() looks for.
  keepRightsizeRecord({ask_.name, rightsizeField(ask_.machine), ask_.pixels, chosenPixels_, chosenDivisor_, a, b}, tag);
}

std::uint32_t Rightsizer::pixels() const {
  if (ask_.ladder.empty()) return 0;
  // While a phase runs, this is that phase's rung; afterwards it is the chosen count, or the
  // lowest rung when nothing was chosen.
  if (state_ == measuringLowest) return ask_.ladder.front();
  if (state_ == measuringHighest) return ask_.ladder.back();
  return chosenPixels_ != 0 ? chosenPixels_ : ask_.ladder.front();
}

void Rightsizer::enable(const void* handle, std::string hostMachine) {
  handle_ = handle;
  hostMachine_ = std::move(hostMachine);
}

void Rightsizer::askFromStep(RightsizeAskMaker askCallback, std::uint64_t picturePixels) {
  asked_ = true;
  lastCap_ = picturePixels;
  RightsizeAsk ask;
  askCallback(ask, hostMachine_);
  // The process-wide rate overrides whatever the callback set. With a known rate the ladder is
  // capped at the picture, so rungs of 100000, 400000 and 1000000 under a 500000-pixel picture
  // become 100000, 400000 and 500000, and the answer is keyed by that picture size.
  ask.refreshHz = displayRefreshHz();
  if (ask.refreshHz > 0) {
    ask.ladder = filterLadder(ask.ladder, picturePixels);
    ask.pixels = picturePixels;
  }
  if (!ask.ladder.empty()) {
    // Remembered for step()'s closing log line; an empty ladder keeps the earlier values.
    firstRung_ = ask.ladder.front();
    lastRung_ = ask.ladder.back();
  }
  const bool settled = decide(ask);
  // An answer reached at once applies now; otherwise step() feeds frames to measure() until one is
  // reached.
  measuring_ = !settled;
  if (settled && decided_) drawCap_ = chosenPixels_;
}

void Rightsizer::step(RightsizeAskMaker askCallback, double dt, const char* name, const char* effectTag,
                      std::uint64_t picturePixels) {
  // A changed, non-zero picture size under a known rate clears asked_, so the next line asks again
  // with the ladder capped at the new size.
  if (asked_ && picturePixels != 0 && picturePixels != lastCap_ && displayRefreshHz() > 0) asked_ = false;
  if (handle_ != nullptr && !asked_ && askCallback != nullptr) askFromStep(askCallback, picturePixels);
  if (!measuring_) return;
  // The newest value in the shared frame time is taken once per step, whatever its writer has
  // stored since.
  measure(frameMs_->load(std::memory_order_relaxed), dt);
  // Any state other than concluded or idle means a phase is still running.
  if (state_ != concluded && state_ != idle) return;
  measuring_ = false;
  // A cap of 0 means none, so pictureSize() then uses the effect's own default.
  drawCap_ = decided_ ? chosenPixels_ : 0;
  logErr(
      "%s: %s draws at most %u pixels on this computer from here on (%.2f ms at %u, %.2f at %u, %.2f "
      "predicted).\n",
      effectTag, name, drawCap_, msFirst_, firstRung_, msLast_, lastRung_, predictedMs_);
}

PixelSize Rightsizer::pictureSize(PixelSize drawable, PixelSize ownDefault) const {
  if (measuring_) return scaledToPixels(drawable, pixels());
  // The cap only shrinks: a default that already has no more than drawCap_ pixels is drawn as it
  // is.
  if (drawCap_ != 0 && drawCap_ < ownDefault.area()) return scaledToPixels(ownDefault, drawCap_);
  return ownDefault;
}

PixelSize scaledToPixels(PixelSize size, std::uint64_t pixels) {
  // An empty size stays empty, and a pixel count of 0 is treated as 1.
  if (size.empty()) return size;
  // Each side times √(pixels / area), written as √(pixels × side / other side) so that sizes with whole answers
  // (a quarter of 1920 × 1080 is 960 × 540) come out whole rather than a hair below.
  const double wanted = double(std::max<std::uint64_t>(pixels, 1));
  const auto side = [wanted](std::uint32_t length, std::uint32_t other) {
    const double scaled = std::floor(std::sqrt(wanted * length / other));
    // A side that would not fit in 32 bits is clamped to the largest 32-bit value.
    if (scaled >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
    // A side that floors to 0 becomes 1, so a very thin size can end with more pixels than asked:
    // 1 × 1000 at 1 pixel gives 1 × 31.
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(scaled));
  };
  return {side(size.width, size.height), side(size.height, size.width)};
}

}  // namespace lum
