#pragma once
// The things of a painting that move with the music: the framing row's three painted-thing hooks and the two
// live-thing rows. Each is shown by gatherings, small traced pictures of its box at a few phases for every lamp
// group, blended at the live phase over the settled picture; opening makes their records, their bakes and the
// pipelines that show them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "painting/PaintingRows.h"
#include "rays/RaysBake.h"
#include "rays/RaysKeeper.h"

namespace lum {

class Pipeline;
class RenderDevice;
class Texture;

constexpr int kMovingThings = 5;  // slots 0..2 the framing row's hooks, 3 and 4 the live-thing rows

struct MovingThing {
  const PaintedThingHook* hook = nullptr;  // none: the slot is empty
  std::int32_t levels = 0;                 // level steps: the thing has levels + 1 phases traced
  // Lamp group g's gathering at level l is at g x (levels + 1) + l.
  std::vector<std::unique_ptr<RaysBake>> gatherings;
  bool hasBox = false;
  std::array<std::uint8_t, 3> boxFlags{};
  std::int32_t boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
  std::uint32_t boxForWidth = 0, boxForHeight = 0;
  std::int32_t boxForThird = 0;
  bool caughtUp = false;
  std::int32_t nextLevel = 0;
  std::vector<RaysKeeper::Kept> takes;  // one per gathering
  std::shared_ptr<Pipeline> pipeline;   // the painted thing's own (slot 2)
  bool drawnUngathered = false;         // a live row drawn without gatherings: caught up from opening
};

// What every gathering is made with: the lamp groups' tracer, without smoothing, and not traced where the
// painting shows the pictures beside the program.
struct GatheringMaking {
  RenderDevice* device = nullptr;
  std::string traceFragment;
  int groups = 1;
  bool tracesNone = false;
  std::string drawnFragment;  // what the passes of rays are drawn with where not the tracer (SmoothingChoice)
};

// The pictures and pipeline the moving things share, made once for the painting when the first is taken.
struct MovingThingPasses {
  std::shared_ptr<Pipeline> stir;          // shows the stirred and turned things between their levels
  std::shared_ptr<Texture> noPictures;     // what the painted thing shows while the person chose none
};

// Whether hook `position` (0..2) of a framing row is taken: only the third may name its fragment, and it must;
// its thing is one of the 24, it moves by a kind or a live value, it has its box, and the painting's lamp groups
// are at most 16.
bool hookTaken(const PaintedThingHook& hook, int position, int groups);
// The level steps of a taken hook: 1 for the painted thing, else its own clamped to 1..24.
std::int32_t hookLevels(const PaintedThingHook& hook);

// Slots 0..2 from the framing row's hooks; false after the line that says what could not be made.
bool openHookThings(std::array<MovingThing, kMovingThings>& things, const FramingRow* row,
                    const GatheringMaking& making, MovingThingPasses& passes, const std::string& painting);
// Slot 3 + k from live-thing row k (null: the slot stays empty), with the hook opening builds for it in `hook`.
bool openRowThing(MovingThing& thing, const LiveThingRow* row, PaintedThingHook& hook, const GatheringMaking& making,
                  MovingThingPasses& passes);
// A painting shown from two or more stops cannot gather: a thing's box is traced from one eye. False, after its
// line, when one of its moving things has gatherings.
bool stopsAllowGathering(const std::array<MovingThing, kMovingThings>& things, int stops,
                         const std::string& painting);

}  // namespace lum
