#include "PlaceLooks.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "effect/EffectRegistry.h"
#include "painting/PaintingEffect.h"
#include "places/BuiltPlaces.h"
#include "places/traced/TracedPlace.h"

namespace lum::looks {
namespace {

// A place that draws its picture from the music at once shows its subject within a second.
constexpr std::uint64_t kDrawnFrames = 60;
// A painting traces its lamp groups live; its room reads from its eighth frame or so.
constexpr std::uint64_t kPaintingFrames = 15;
// A traced journey's progressive bake has its scene read from about its thirtieth frame.
constexpr std::uint64_t kTracedFrames = 60;

struct Exception {
  std::string_view slug;
  std::uint64_t frames = 0;  // 0: by its kind
  std::string_view leftOut;
};

// Drawn places whose frames cost the most: drawn as long as the others, but started among the first.
constexpr std::uint64_t kCostlyFrames = kDrawnFrames;
// The Dutch Lace's room still gathers its light at its fifteenth frame.
constexpr std::uint64_t kDutchLaceFrames = 30;

// The places the rule above does not fit, each measured by eye on its look at 320x180: traced places of their own
// making, whose scenes read as a traced journey's do, the Dutch Lace, and the costliest drawn places, started first
// so that the check keeps within its time. The paintings' and the Sun's looks vary a little with the processor's load too (at most about
// 1 % and 3 % of their pixels between two drawings), far within the check's bound, so they stay in the check.
constexpr Exception kExceptions[] = {
    {"dutchlace", kDutchLaceFrames, {}},
    {"camping", kTracedFrames, {}},
    {"aquarium", kTracedFrames, {}},
    {"checkmead", kTracedFrames, {}},
    {"arrival", kTracedFrames, {}},
    {"fireplace", kCostlyFrames, {}},
    {"shellfield", kCostlyFrames, {}},
    {"frost", kCostlyFrames, {}},
    {"carp", kCostlyFrames, {}},
    {"woodfire", kCostlyFrames, {}},
    {"orchard", kCostlyFrames, {}},
    {"sandrift", kCostlyFrames, {}},
    {"mist", kCostlyFrames, {}},
    // How far its hall's lighting is traced by a frame follows the time the processor had for it, so its look
    // changes with the machine's load (by 15 % of its pixels between two drawings here).
    {"departure", kCostlyFrames,
     "its traced hall's lighting follows the processor's load, so its look does not repeat"},
};

const Exception* exceptionFor(std::string_view slug) {
  for (const Exception& exception : kExceptions) {
    if (exception.slug == slug) return &exception;
  }
  return nullptr;
}

// The frames by what the place is: its effect is made (not opened) to ask.
void byKind(const EffectEntry& entry, PlaceLook& look) {
  const std::unique_ptr<EffectModule> effect = entry.factory();
  const bool painting = dynamic_cast<const PaintingEffect*>(effect.get()) != nullptr;
  look.traces = painting || dynamic_cast<const TracedPlace*>(effect.get()) != nullptr;
  look.frames = painting ? kPaintingFrames : look.traces ? kTracedFrames : kDrawnFrames;
}

PlaceLook lookOf(const EffectEntry& entry) {
  PlaceLook look;
  look.slug = effectSlug(&entry);
  byKind(entry, look);
  const Exception* exception = exceptionFor(look.slug);
  if (exception == nullptr) return look;
  if (exception->frames != 0) {
    look.frames = exception->frames;
    look.traces = true;
  }
  look.leftOut = exception->leftOut;
  return look;
}

void provideMakers() {
  static const bool provided = providePlaceMakers(builtPlaceMakers());
  (void)provided;
}

}  // namespace

std::vector<PlaceLook> everyPlaceLook() {
  provideMakers();
  std::vector<PlaceLook> looks;
  const EffectEntry* first = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    if (placeIsBuilt(first + i)) looks.push_back(lookOf(first[i]));
  }
  return looks;
}

std::optional<std::vector<PlaceLook>> namedPlaceLooks(const std::vector<std::string>& slugs, std::string& why) {
  provideMakers();
  std::vector<PlaceLook> looks;
  for (const std::string& slug : slugs) {
    const EffectEntry* entry = nullptr;
    if (!findEffect(slug, entry) || !placeIsBuilt(entry)) {
      why = "no place is called '" + slug + "'";
      return std::nullopt;
    }
    // A place named twice is drawn once: two drawings of it would share its folders.
    const std::string_view canonical = effectSlug(entry);
    const bool named =
        std::any_of(looks.begin(), looks.end(), [&](const PlaceLook& look) { return look.slug == canonical; });
    if (!named) looks.push_back(lookOf(*entry));
  }
  return looks;
}

std::uint64_t mostFrames() {
  std::uint64_t most = std::max({kDrawnFrames, kPaintingFrames, kTracedFrames});
  for (const Exception& exception : kExceptions) most = std::max(most, exception.frames);
  return most;
}

}  // namespace lum::looks
