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

// A place that draws its picture from the music at once shows its subject within two seconds.
constexpr std::uint64_t kDrawnFrames = 120;
// A painting traces its lamp groups live and is left far enough in for its room to read.
constexpr std::uint64_t kPaintingFrames = 300;
// A traced journey likewise, through its progressive bake.
constexpr std::uint64_t kTracedFrames = 300;

struct Exception {
  std::string_view slug;
  std::uint64_t frames = 0;
  std::string_view leftOut;
};

// The places the rule above does not fit, each measured by eye on its look at 320x180.
constexpr Exception kExceptions[] = {
    {"camping", kTracedFrames, {}},
    {"aquarium", kTracedFrames, {}},
};

const Exception* exceptionFor(std::string_view slug) {
  for (const Exception& exception : kExceptions) {
    if (exception.slug == slug) return &exception;
  }
  return nullptr;
}

// The frames by what the place is: its effect is made (not opened) to ask.
std::uint64_t framesByKind(const EffectEntry& entry) {
  const std::unique_ptr<EffectModule> effect = entry.factory();
  if (dynamic_cast<const PaintingEffect*>(effect.get()) != nullptr) return kPaintingFrames;
  if (dynamic_cast<const TracedPlace*>(effect.get()) != nullptr) return kTracedFrames;
  return kDrawnFrames;
}

PlaceLook lookOf(const EffectEntry& entry) {
  PlaceLook look;
  look.slug = effectSlug(&entry);
  const Exception* exception = exceptionFor(look.slug);
  look.frames = exception != nullptr && exception->frames != 0 ? exception->frames : framesByKind(entry);
  if (exception != nullptr) look.leftOut = exception->leftOut;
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
    looks.push_back(lookOf(*entry));
  }
  return looks;
}

std::uint64_t mostFrames() {
  std::uint64_t most = std::max({kDrawnFrames, kPaintingFrames, kTracedFrames});
  for (const Exception& exception : kExceptions) most = std::max(most, exception.frames);
  return most;
}

}  // namespace lum::looks
