/*
 * Lists the eleven volume 4 places as constexpr descriptors wrapped in registry rows and as
 * catalogue names. Both arrays keep one slug order. Each accessor returns a span over its static
 * array, so callers may keep it for the whole run.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 4: valleys, rooms and machines that listen.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

// sheep and balloons set only slug and tagline; every other field keeps the struct's default.
constexpr EffectDescriptor sheepPlace{
    .slug = "sheep",
    .tagline = "Sheep: flocks and their dogs in walled meadows, moving with the music, and two biplanes looping "
        "overhead",
};
// clothesline sets coversScreen before screenDepth, the order the struct declares them in, which
// C++20 designated initializers require.
constexpr EffectDescriptor clotheslinePlace{
    .slug = "clothesline",
    .tagline = "laundry on a line behind a 1920 homestead in the afternoon sun, blowing in the music's breeze",
    .coversScreen = 1,
    .screenDepth = 1,
};
constexpr EffectDescriptor balloonsPlace{
    .slug = "balloons",
    .tagline = "Balloons: a dawn sky full of hot-air balloons drifting over the valley, a cow among them, a "
        "parachutist now and then",
};
constexpr EffectDescriptor skylinePlace{
    .slug = "skyline",
    .tagline = "Skyline: a city at nightfall across the river, the moon beyond it, its windows lit by the music",
    .wantsMelody = 1,
};
// The slug hamster is singular while the shown name is The Hamsters; nothing here ties one
// spelling to the other.
constexpr EffectDescriptor hamsterPlace{
    .slug = "hamster",
    .tagline = "Hamsters: two hamsters in a wire cage in a child's bedroom, one on the wheel, both keeping time "
        "with the music",
    .wantsMelody = 1,
};
constexpr EffectDescriptor expressPlace{
    .slug = "express",
    .tagline = "The Express: the country at night from an Orient Express compartment's window, the compartment "
        "in the glass",
    .coversScreen = 1,
};
constexpr EffectDescriptor orchestraPlace{
    .slug = "orchestra",
    .tagline = "The Orchestra: from a box seat, the stage below, its players level meters, each a band of the "
        "music",
    .coversScreen = 1,
    .wantsMelody = 1,
};
// mist and jigsaw are the places here that set usesVideos.
constexpr EffectDescriptor mistPlace{
    .slug = "mist",
    .tagline = "The Mist Screen: a curtain of mist falls from a brass rod in a dark room, a projector behind it "
        "lighting the mist",
    .coversScreen = 1,
    .pictureSize = 512,
    .usesVideos = 1,
};
constexpr EffectDescriptor frostPlace{
    .slug = "frost",
    .tagline = "Frost: through a tunnel of holiday lights at night, frost grows on the windshield with the music "
        "and glitters with them",
    .coversScreen = 1,
};
// jigsaw sets four flags, more than any other volume 4 place, keeping declaration order:
// coversScreen, screenDepth, pictureSize, usesVideos.
constexpr EffectDescriptor jigsawPlace{
    .slug = "jigsaw",
    .tagline = "Jigsaw: your picture as a puzzle on a felt board by lamplight, its pieces lifted out of their "
        "box and put in by the music, one on every beat",
    .coversScreen = 1,
    .screenDepth = 1,
    .pictureSize = 1024,
    .usesVideos = 1,
};
constexpr EffectDescriptor wheelPlace{
    .slug = "wheel",
    .tagline = "The Potter's Wheel: a pot rising on a turning wheel in a potter's studio, the clay shaped by the "
        "music",
    .coversScreen = 1,
    .wantsMelody = 1,
};

// Each row points at a descriptor above and carries volume 4 with a null middle field; the order
// matches names.
constexpr EffectEntry rows[] = {
    {&sheepPlace, nullptr, 4},
    {&clotheslinePlace, nullptr, 4},
    {&balloonsPlace, nullptr, 4},
    {&skylinePlace, nullptr, 4},
    {&hamsterPlace, nullptr, 4},
    {&expressPlace, nullptr, 4},
    {&orchestraPlace, nullptr, 4},
    {&mistPlace, nullptr, 4},
    {&frostPlace, nullptr, 4},
    {&jigsawPlace, nullptr, 4},
    {&wheelPlace, nullptr, 4},
};

// Each entry is slug, volume and shown name; several shown names add a leading The that the slug
// lacks.
constexpr CataloguePlace names[] = {
    {"sheep", 4, "Sheep"},
    {"clothesline", 4, "The Clothesline"},
    {"balloons", 4, "Balloons"},
    {"skyline", 4, "The Skyline"},
    {"hamster", 4, "The Hamsters"},
    {"express", 4, "The Express"},
    {"orchestra", 4, "The Orchestra"},
    {"mist", 4, "The Mist Screen"},
    {"frost", 4, "Frost"},
    {"jigsaw", 4, "Jigsaw"},
    {"wheel", 4, "The Potter's Wheel"},
};

}  // namespace

// Returns the eleven rows as a span over static storage.
std::span<const EffectEntry> volume4Places() { return rows; }

// Returns the eleven names in the same order as volume4Places.
std::span<const CataloguePlace> volume4Names() { return names; }

}  // namespace lum
