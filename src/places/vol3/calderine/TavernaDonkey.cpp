/*
 * Runs the terrace donkey one frame at a time. hearQuiet turns silence and sound times and two
 * smoothed loudness levels into the quiet state (0, 1 or 2). While the donkey is not crossing,
 * wait decides whether it sets out; while it is crossing, cross raises or lowers its stand, moves
 * through its gestures and walks x down until it reaches -1. Gestures are drawn whole from the
 * pair (gesture count, crossings), so the same pair always gives the same gesture, and
 * gestureValues turns a gesture and the time spent standing into a pose. step resets changes
 * first, so log reports only the last frame.
 */
#include "places/vol3/calderine/TavernaDonkey.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "os/Log.h"
#include "places/vol3/calderine/TavernaUniforms.h"

namespace lum {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Smoothstep on x clamped to 0..1, which eases in and out: 0.25 gives 0.0625 × 2.5 = 0.15625, and
// 0.5 gives 0.5.
double smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

}  // namespace

DonkeyGesture donkeyGesture(std::uint32_t count, std::uint32_t crossings) {
  // Crossings are folded into n so each crossing has its own run of gestures; each field then
  // reads a separate stream of the same n.
  const std::uint32_t n = 7919u * crossings + count;
  auto G = [n](std::uint32_t stream) { return double(terraceDraw24(n, stream)); };
  DonkeyGesture g;
  const double lead = G(0x9E3817F0);
  // Squaring the draw skews the lead-in toward short pauses within 0.3 to 2.6 s: a draw of 0.5
  // gives 0.3 + 2.3 × 0.25 = 0.875 s.
  g.leadIn = 0.3 + 2.3 * lead * lead;
  const double f = G(0x9E38B627);
  g.sign = G(0x9E3C6B71) < 0.5 ? 1.0f : -1.0f;
  const double R = G(0x9E39545E), L = G(0x9E39F295), A = G(0x9E3A90CC), W = G(0x9E3BCD3A), F = G(0x9E3B2F03);
  if (f < 0.3) {
    // The fields go in order kind, leadIn, rise, length, amplitude, second, frequency, sign.
    // Length is set after rise is known: with R = L = 0 it is 0.6 + 0.9 = 1.5 s.
    g = {0, g.leadIn, 0.3 + 0.25 * R, 0, float(0.8 + 0.2 * A), float(0.5 + 0.5 * W), float(2.2 + 1.6 * F), g.sign};
    g.length = 2 * g.rise + 0.9 + 2 * L;
  } else if (f < 0.5) {
    g = {1, g.leadIn, 0.22 + 0.16 * R, 0, float(0.4 + 0.3 * A), 0, 0, g.sign};
    g.length = 2 * g.rise + 0.15 + 0.45 * L;
  } else if (f < 0.7) {
    g = {2, g.leadIn, 0.2 + 0.15 * R, 0, 0, float(0.6 + 0.4 * W), float(2.4 + 1.8 * F), g.sign};
    g.length = 2 * g.rise + 0.8 + 1.2 * L;
  } else {
    // The head shake has no rise, so its length is drawn directly.
    g = {3, g.leadIn, 0, 0.7 + 0.9 * L, float(0.6 + 0.4 * A), 0, float(3.8 + 1.4 * F), g.sign};
  }
  return g;
}

GestureValues gestureValues(float stand, const DonkeyGesture& g, double t) {
  const double d = t - g.leadIn;
  // Zeros come back when the donkey does not stand at all, when t is not finite, and during the
  // lead-in or after the end.
  if (!(stand > 0) || !std::isfinite(t) || !(d > 0 && d < g.length)) return {};
  const double a = std::min(1.0f, stand);
  GestureValues v;
  if (g.kind == 3) {
    const double q = d / g.length;
    // The envelope rises linearly over the first 15% of the shake to 1 (q = 0.15 gives min(1, 1))
    // and then falls to 0 at the end. Kind 3 returns here, before any division by its zero rise.
    v.shake = float(std::sin(kTwoPi * g.frequency * d) * std::min((1 - q) / 0.85, q / 0.15) * g.amplitude * a * g.sign);
    return v;
  }
  // Eases up over the first rise seconds and down over the last rise seconds, and holds at 1
  // between them.
  const double e = smooth(std::min((g.length - d) / g.rise, d / g.rise));
  v.look = float(g.amplitude * a * e);
  v.ears = float(a * e);
  // p runs from 0 to 1 across the hold between the two ramps. The wiggle exists only there, under
  // a half-sine envelope.
  const double p = (d - g.rise) / (g.length - 2 * g.rise);
  if (g.second > 0 && p > 0 && p < 1) {
    v.wiggle = float(std::sin(kTwoPi * 0.5 * p) * a * g.second * g.sign * std::sin(kTwoPi * g.frequency * (d - g.rise)));
  }
  return v;
}

void TavernaDonkey::hearQuiet(const DonkeyInputs& in) {
  // A peak under 0.01 counts as silence. Silence and sound each reset the other's timer.
  if (in.peak < 0.01f) {
    silenceTime += in.dt;
    soundTime = 0;
  } else {
    silenceTime = 0;
    soundTime += in.dt;
  }
  const double level = std::isfinite(in.level) && in.level >= 0 ? in.level : 0.0;
  // Short level follows with a 0.5 s time constant, long level with 12 s.
  shortLevel += (level - shortLevel) * (1 - std::exp(-2 * in.dt));
  longLevel += (level - longLevel) * (1 - std::exp(-in.dt / 12));
  const std::uint32_t old = quiet;
  // A hush ends once the short level climbs back to 90% of the long level that was stored when the
  // hush began.
  const bool back = old == 1 && quietLevel > 0 && shortLevel >= 0.9 * quietLevel;
  // Silence of 1.5 s wins over everything else. If no branch applies, quiet keeps its old value.
  if (silenceTime >= 1.5) {
    quiet = 2;
  } else if (in.section == 1 || in.section == 3 || back || (old == 2 && soundTime >= 0.5)) {
    quiet = 0;
  } else if (in.section == 2) {
    quiet = 1;
    quietLevel = longLevel;
  }
}

void TavernaDonkey::wait(const DonkeyInputs& in, std::uint32_t oldQuiet) {
  // Silence time toward setting out counts only in state 2.
  if (quiet == 2) quietTime += in.dt;
  const bool go = (oldQuiet == 0 && quiet != 0) || in.section == 2 ||
                  (quiet == 2 && quietTime >= 35 + 25 * std::clamp(double(in.lookDraw), 0.0, 1.0)) || in.forced;
  // A dare, or a section change with a draw under 0.1, can start a crossing without a reason;
  // byTheDie marks those crossings.
  if (!in.dare && !go && !(in.section != 0 && in.sectionDraw < 0.1)) return;
  crossing = true;
  walked = stand = 0;
  stoodTime = gestureStart = 0;
  linger = 0.8f;
  byTheDie = !go;
}

// Gestures that are over give way to the next ones (at most eight a frame); true when the one current at the
// start ended.
bool TavernaDonkey::gesture(double dt) {
  stoodTime += dt;
  bool ended = false;
  for (int i = 0; i < 8; ++i) {
    const DonkeyGesture g = donkeyGesture(gestures, crossings);
    // Stops at the first gesture whose lead-in and length have not yet passed since gestureStart.
    if (g.leadIn + g.length > stoodTime - gestureStart) break;
    // On the eighth step, any backlog is dropped and the next gesture starts from now.
    gestureStart = i == 7 ? stoodTime : gestureStart + g.leadIn + g.length;
    ++gestures;
    ended = true;
  }
  return ended;
}

void TavernaDonkey::cross(const DonkeyInputs& in) {
  // Linger drops to 0 whenever danger is seen ahead.
  linger = in.dangerAhead ? 0.0f : linger + float(in.dt);
  // A crossing begun by the die moves freely only once x passes 5.93, that is, once walked exceeds
  // 3.57.
  const bool free = quiet != 0 || gaveIn || (byTheDie && x() > 5.93f);
  const bool rises = !free || in.dangerAhead || (linger < 0.8f && stand > 0.05f);
  if (rises) {
    // Stand ramps between 0 and 1 over 0.3 s in either direction.
    stand = std::min(1.0f, stand + float(in.dt / 0.3));
  } else {
    stand = std::max(0.0f, stand - float(in.dt / 0.3));
    // Once fully walking again, the gesture clock starts over.
    if (stand == 0) stoodTime = gestureStart = 0;
  }
  // Gestures advance only while the donkey stands at all.
  const bool ended = stand > 0 && gesture(in.dt);
  // Giving in is tried on each new bar while beating, otherwise on each finished gesture, with a
  // 20% chance each time.
  if (!free && stand >= 1 && (in.beating ? in.newBar : ended)) {
    const std::uint32_t m = in.beating ? in.barId : gestures;
    gaveIn = terraceDraw24(m + 7919u * crossings, in.beating ? 0x9E3EE44Du : 0x9E3F8284u) < 0.2f;
    changes.gaveIn = gaveIn;
  }
  // Walks 0.9 units a second, so the 10.5 units from 9.5 to -1 take about 11.7 s without stops.
  if (!rises && stand < 0.5f) walked += float(0.9 * in.dt);
  // Reaching -1 ends the crossing, and the crossing count moves on to a fresh gesture sequence.
  // The gesture count is kept.
  if (x() <= -1.0f) {
    ++crossings;
    crossing = gaveIn = byTheDie = false;
    walked = stand = 0;
    stoodTime = gestureStart = quietTime = 0;
  }
}

void TavernaDonkey::step(const DonkeyInputs& in) {
  // oldQuiet holds the quiet state before this frame, for wait and for log. An invalid dt leaves
  // changes empty.
  changes = {quiet, false, false, false};
  if (!(in.dt > 0) || !std::isfinite(in.dt)) return;
  const bool wasCrossing = crossing;
  const float standBefore = stand;
  hearQuiet(in);
  if (!crossing) {
    wait(in, changes.oldQuiet);
  } else {
    cross(in);
  }
  changes.crossingChanged = crossing != wasCrossing;
  // Counts only a stand that begins during an ongoing crossing.
  changes.stoodUp = crossing && wasCrossing && standBefore == 0 && stand > 0;
}

void TavernaDonkey::log(double musicTime, std::uint32_t bar, std::int32_t section) const {
  // The environment is read on every call.
  if (!std::getenv("LUM_TAV_THROW_LOG")) return;
  if (changes.gaveIn) logErr("donkey gives in %.2f (bar %u, stood %.2f) at x %.2f\n", musicTime, bar, stoodTime, x());
  if (section != 0 || quiet != changes.oldQuiet) {
    // The pose is drawn again from the current state, in the same way the effect derives it.
    const GestureValues pose = gestureValues(stand, donkeyGesture(gestures, crossings), stoodTime - gestureStart);
    logErr("music %.2f: section %d, quiet %u to %u (loud %.3f of %.3f before; stood %.2f, look %.2f ears %.2f shake "
           "%.2f)\n",
           musicTime, section, changes.oldQuiet, quiet, shortLevel, quietLevel, stoodTime, pose.look, pose.ears,
           pose.shake);
  }
  if (changes.crossingChanged) {
    logErr("donkey %s %.2f (quiet %u, section %d%s)\n", crossing ? "sets out" : "is across", musicTime, quiet,
           section, crossing && byTheDie ? ", by the die" : "");
  }
  if (changes.stoodUp) logErr("donkey stands %.2f at x %.2f\n", musicTime, x());
}

}  // namespace lum
