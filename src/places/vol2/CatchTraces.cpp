// The Catch's trace, written to the log when asked for: how loud the music runs, the rotor's changes and the
// gems that keep touching. Nothing here changes the game.
#include <algorithm>
#include <cmath>

#include "os/Log.h"
#include "places/vol2/CatchWorld.h"

namespace lum {
namespace {

// Gait values of 7 and above print as "?".
const char* gaitName(std::uint8_t gait) {
  static constexpr const char* names[] = {"pause", "creep", "coil", "sprint", "retreat", "recoil", "spread"};
  return gait < 7 ? names[gait] : "?";
}

const char* kindName(CatchGem::Kind kind) {
  switch (kind) {
    case CatchGem::DarkGem:
      return "dark";
    case CatchGem::Faller:
      return "faller";
    case CatchGem::Traveller:
      return "traveller";
  }
  return "?";
}

}  // namespace

void CatchWorld::traceLoudness(float dt) {
  // Logs once each time worldTime_ crosses a multiple of 5 s. Example: going from 9.998 to 10.006
  // s compares 1 with 2 and logs.
  if (std::floor(worldTime_ / 5) == std::floor((worldTime_ - dt) / 5)) return;
  // The loudness is floored at 1e-6 so that log10 always has a positive argument.
  const float ratio = std::max(1e-6f, loudness_) / loudest_;
  const float under = loudest_ <= 0 ? 0.0f : -20 * std::log10(ratio);
  // share maps 0 dB under the loudest to 1 and 9 dB under to 0. Example: a ratio of 0.5 is 6.02 dB
  // under, giving 1 − 6.02/9 ≈ 0.33.
  const float share = loudest_ <= 0 ? 0.0f : std::clamp(1 + 20 * std::log10(ratio) / 9, 0.0f, 1.0f);
  logErr("CATCH LOUDNESS at %.0f s: %.1f dB under the song's loudest, share %.2f, rotor %s\n", worldTime_, under, share,
         rotorFast_ ? "fast" : "slow");
}

void CatchWorld::traceGem(const CatchGem& gem) const {
  logErr("  %-6s id %u  r %.3f  at (%+.3f, %+.3f, %+.3f)  moving (%+.3f, %+.3f, %+.3f)\n", kindName(gem.kind), gem.id,
         gem.radius, gem.x, gem.y, gem.z, gem.vx, gem.vy, gem.vz);
  if (!gem.walker()) return;
  logErr(
      "         gait %s%s  pause %.2f..%.2f  leg from beat %.2f for %.2f beats, %s, (%+.3f, %+.3f) to (%+.3f, "
      "%+.3f)\n",
      gaitName(gem.gait), gem.retreating ? " (retreating)" : "", gem.pauseWindow[0], gem.pauseWindow[1], gem.leg.start,
      gem.leg.length, gem.leg.curved ? "curved" : "straight", gem.leg.from[0], gem.leg.from[1], gem.leg.to[0],
      gem.leg.to[1]);
  logErr("         prey %d  strike weighed %s  throb %.2f rad/s\n", gem.prey, gem.strikeWeighed ? "yes" : "no",
         gem.throbRate);
}

void CatchWorld::traceContacts(float d) {
  // The clock advances even while tracing is off, so reported times stay true when tracing is
  // switched on.
  traceClock_ += d;
  if (!trace_) return;
  std::vector<CatchContact> touching;
  // Each live dark gem is paired with every live faller, and with live dark gems of a higher id,
  // so a dark pair is counted once.
  for (const CatchGem& p : gems_) {
    if (p.kind != CatchGem::DarkGem || p.gone) continue;
    for (const CatchGem& q : gems_) {
      if (&q == &p || q.gone) continue;
      const bool faller = q.kind == CatchGem::Faller;
      if (!faller && !(q.kind == CatchGem::DarkGem && q.id > p.id)) continue;
      // Radii are widened by 8 %, so gems that nearly touch also count.
      if (!gemsTouch(p.x, p.y, 1.08f * p.radius, q.x, q.y, 1.08f * q.radius, false).touching) continue;
      // A faller counts only when above the dark gem and falling or rising no faster than 0.3,
      // that is, resting on it.
      if (faller && (q.y <= p.y || std::fabs(q.vy) > 0.3f)) continue;
      touching.push_back({p.id, q.id, !faller, 0, 0});
    }
  }
  const auto same = [](const CatchContact& a, const CatchContact& b) {
    return a.first == b.first && a.second == b.second && a.darkPair == b.darkPair;
  };
  const auto gemWithId = [&](std::uint32_t id) {
    const auto found = std::find_if(gems_.begin(), gems_.end(), [&](const CatchGem& gem) { return gem.id == id; });
    return found != gems_.end() ? &*found : nullptr;
  };
  for (CatchContact& contact : touching) {
    const auto old =
        std::find_if(contacts_.begin(), contacts_.end(), [&](const CatchContact& c) { return same(c, contact); });
    // A contact seen last frame keeps its running time and report schedule. A new one starts at 0.
    if (old != contacts_.end()) {
      contact.seconds = old->seconds;
      contact.nextReport = old->nextReport;
    }
    contact.seconds += d;
    // The first report comes after reportTime_ seconds of touching, then one every 2 s: at 3, 5, 7
    // seconds.
    if (contact.nextReport <= 0) contact.nextReport = reportTime_;
    if (contact.seconds < contact.nextReport) continue;
    contact.nextReport += 2;
    logErr("CATCH TRACE t=%.2f s  beat %.2f  %.2f beats/s  aspect %.3f:  %s for %.1f s\n", traceClock_, lastBeat_,
           rate_, aspect_, contact.darkPair ? "two dark gems touching" : "a faller resting on a dark gem",
           contact.seconds);
    const CatchGem* dark = gemWithId(contact.first);
    const CatchGem* other = gemWithId(contact.second);
    // A gem missing from gems_ skips only the detailed lines.
    if (dark == nullptr || other == nullptr) continue;
    traceGem(*dark);
    traceGem(*other);
    if (contact.darkPair) continue;
    // Prints the terms a strike is checked against: the dark gem's retreat flag, the sideways
    // offset against 0.24971 of the dark radius, and the vertical gap between the faller's lower
    // point and the dark gem's top.
    logErr(
        "  strike needs: dark not retreating (%s), culet within the table (%.3f of %.3f), culet down to the table "
        "(gap %+.4f)\n",
        dark->retreating ? "RETREATING" : "ok", std::fabs(other->x - dark->x), 0.24971f * dark->radius,
        (other->y - 0.86166f * other->radius) - (dark->y + 0.28f * dark->radius));
  }
  for (const CatchContact& old : contacts_) {
    // A parting is logged only for contacts that lasted long enough to have been reported.
    if (old.seconds < reportTime_) continue;
    if (std::any_of(touching.begin(), touching.end(), [&](const CatchContact& c) { return same(c, old); })) continue;
    logErr("CATCH TRACE t=%.2f s: %s %u and %u came apart after %.1f s\n", traceClock_,
           old.darkPair ? "dark gems" : "dark gem and faller", old.first, old.second, old.seconds);
  }
  // The new list replaces the old, so contacts that ended are forgotten.
  contacts_ = std::move(touching);
}

}  // namespace lum
