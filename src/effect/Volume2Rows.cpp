/*
 * Lists the eleven volume 2 places as descriptors wrapped in registry rows and as catalogue names.
 * Both arrays share one slug order, and each is handed out as a span over a static array.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 2: gems, sparks, meadows, shoes, sea, birds, sticks, a stadium and a fireplace.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

// catch and spark set only slug and tagline, so every other descriptor field keeps the struct's
// default.
constexpr EffectDescriptor catchPlace{
    .slug = "catch",
    .tagline = "Glimmerly look test: three gems, one of each kind",
};
constexpr EffectDescriptor sparkPlace{
    .slug = "spark",
    .tagline = "Glimmerly: the spark that only spreads",
};
constexpr EffectDescriptor checkmeadPlace{
    .slug = "checkmead",
    .tagline = "Checkmead: a meadow in the twenty-four colours of the ColorChecker, and butterflies",
};
constexpr EffectDescriptor sandriftPlace{
    .slug = "sandrift",
    .tagline = "Sandrift: A peaceful July night on Dauphin Island",
    .wantsBeats = 1,
};
constexpr EffectDescriptor campingPlace{
    .slug = "camping",
    .tagline = "Camping: a campfire in the pasture, and the cows dance",
    .wantsBeats = 1,
};
constexpr EffectDescriptor dancingPlace{
    .slug = "dancing",
    .tagline = "Dancing: empty shoes stroll by, then gather as a small band to tap and line dance",
    .wantsMelody = 1,
};
constexpr EffectDescriptor seaPlace{
    .slug = "sea",
    .tagline = "Sea: fish, dolphins and orcas leaping, a cormorant fishing, a ship on the horizon",
};
constexpr EffectDescriptor murmurPlace{
    .slug = "murmur",
    .tagline = "Murmur: a murmuration silhouetted at dusk",
    .wantsMelody = 1,
};
constexpr EffectDescriptor passionPlace{
    .slug = "passion",
    .tagline = "Passion: spring-steel sticks pushed by the music, trailing soft pastel echoes",
    .coversScreen = 1,
};
// sports sets three fields in the order coversScreen, screenDepth, pictureSize, because designated
// initializers must follow the struct's declaration order.
constexpr EffectDescriptor sportsPlace{
    .slug = "sports",
    .tagline = "Sports: a stadium seen from a skycam, its crowd flipping cards to your pictures or another "
        "visualizer, lit by the time of day",
    .coversScreen = 1,
    .screenDepth = 1,
    .pictureSize = 1024,
};
// fireplace puts needsLargeMachine ahead of pictureSize and usesVideos after it; any field added
// to this list must keep that order to compile.
constexpr EffectDescriptor fireplacePlace{
    .slug = "fireplace",
    .tagline = "a modern room with a gas fire in the wall, path traced against a camera that does not move",
    .needsLargeMachine = 1,
    .pictureSize = 512,
    .usesVideos = 1,
};

// Every row carries volume 2 and a null middle field; the eleven rows match the eleven entries in
// names.
constexpr EffectEntry rows[] = {
    {&catchPlace, nullptr, 2},
    {&sparkPlace, nullptr, 2},
    {&checkmeadPlace, nullptr, 2},
    {&sandriftPlace, nullptr, 2},
    {&campingPlace, nullptr, 2},
    {&dancingPlace, nullptr, 2},
    {&seaPlace, nullptr, 2},
    {&murmurPlace, nullptr, 2},
    {&passionPlace, nullptr, 2},
    {&sportsPlace, nullptr, 2},
    {&fireplacePlace, nullptr, 2},
};

// Shown names need not echo the slug: murmur is shown as Murmur - a beautiful sight.
constexpr CataloguePlace names[] = {
    {"catch", 2, "Catch"},
    {"spark", 2, "Spark"},
    {"checkmead", 2, "Checkmead"},
    {"sandrift", 2, "Sandrift"},
    {"camping", 2, "Camping"},
    {"dancing", 2, "Dancing"},
    {"sea", 2, "Sea"},
    {"murmur", 2, "Murmur - a beautiful sight"},
    {"passion", 2, "Passion"},
    {"sports", 2, "Sports"},
    {"fireplace", 2, "Fireplace"},
};

}  // namespace

// Span over the static rows, valid for the whole run.
std::span<const EffectEntry> volume2Places() { return rows; }

// Span over the static names, in the same order as volume2Places.
std::span<const CataloguePlace> volume2Names() { return names; }

}  // namespace lum
