#pragma once
// A painting of many lamp groups holds a film, its developed picture and its guides for every group while it is
// traced; once a group has settled and its picture is kept as it stands, only its finished picture is needed, so
// the rest is let go and the graphics memory goes to the groups still being traced.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "rays/RaysBake.h"
#include "rays/RaysKeeper.h"

namespace lum {

class FramePasses;
class RenderTarget;

struct SettleRule {
  double seconds = 120;         // built this long (120 when not above 0) ...
  std::uint64_t raysAtMost = 0;  // ... or this many rays a pixel traced (0: no limit)
};
// A bake is settled when it has built long enough, or traced the painting's rays a pixel.
bool bakeSettled(const RaysProgress& progress, const SettleRule& rule);

// What holds the films back this frame.
struct SettledFilmsFacts {
  bool plateWaiting = false;    // the plate is asked for and not written yet: it traces from the films
  bool flatOut = false;         // no group counts as settled
  bool keeperBusy = false;      // the kept folder's keeper is writing
  bool keepingAllowed = false;  // then a group settles only once kept as it stands
  // Each bake's seconds of building when this opening took its picture up, which do not count toward settling.
  std::span<const double> secondsTakenUp;
};

// The picture a group adds to the frame: its finished picture once it has settled, else the developed picture it
// shows; none before it shows.
RenderTarget* groupPicture(const RaysBake& bake);

// Settles every bake that is settled, and kept as it stands where keeping is allowed, into its finished picture,
// saying so for each; answers how many it settled this frame.
int dropSettledFilms(std::span<const std::unique_ptr<RaysBake>> bakes, std::span<const RaysKeeper::Kept> kept,
                     const SettleRule& rule, const SettledFilmsFacts& facts, FramePasses& passes,
                     const std::string& painting, int groupsPerStop);

}  // namespace lum
