/*
 * Lists the ten volume 3 places as descriptors in registry rows and as catalogue names. The two
 * arrays match slug for slug in one order and are returned as spans over static storage.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 3: particle scenes.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

// A slug may start with a digit because it is a plain string; names pairs 1mm with the shown name
// 1MM.
constexpr EffectDescriptor millionPlace{
    .slug = "1mm",
    .tagline = "1MM: a million particles in four families, trailing through one field",
};
constexpr EffectDescriptor rainPlace{
    .slug = "rain",
    .tagline = "Rain: a falling field, each drop swelling to its own part of the music",
};
constexpr EffectDescriptor kitPlace{
    .slug = "kit",
    .tagline = "Kit: five drums along the bottom edge, each throwing its own colour when it is struck",
};
// falls is the one volume 3 place that sets needsLargeMachine, written before pictureSize to keep
// declaration order.
constexpr EffectDescriptor fallsPlace{
    .slug = "falls",
    .tagline = "Falls: water over a lip, down a face, and out across the floor",
    .needsLargeMachine = 1,
    .pictureSize = 1024,
};
constexpr EffectDescriptor lilywaterPlace{
    .slug = "lilywater",
    .tagline = "Lilywater: a water display on a lily pond, painted",
    .coversScreen = 1,
    .wantsBeats = 1,
};
constexpr EffectDescriptor cavePlace{
    .slug = "cave",
    .tagline = "Cave: a firelit cave where unseen hands blow stencils and clubs strike the rock",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor cheesePlace{
    .slug = "cheese",
    .tagline = "Cheese: a cannon at sunset, firing billiard balls at huge slices of cheese",
    .coversScreen = 1,
};
// The tagline is split over two adjacent literals, which the compiler joins into one string.
constexpr EffectDescriptor calderinePlace{
    .slug = "calderine",
    .tagline = "Calderine y Urnella: plates smashed on a Santorini terrace over the caldera at dusk, a cat, a "
        "donkey and dancing urns",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor fireknotPlace{
    .slug = "fireknot",
    .tagline = "Fireknot: knots of fire",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor brooklynPlace{
    .slug = "brooklyn",
    .tagline = "Brooklyn: snow piling up on a brownstone street at night in the 1950s",
    .coversScreen = 1,
};

// Ten rows, each with volume 3 and a null middle field, in the same order as names.
constexpr EffectEntry rows[] = {
    {&millionPlace, nullptr, 3},
    {&rainPlace, nullptr, 3},
    {&kitPlace, nullptr, 3},
    {&fallsPlace, nullptr, 3},
    {&lilywaterPlace, nullptr, 3},
    {&cavePlace, nullptr, 3},
    {&cheesePlace, nullptr, 3},
    {&calderinePlace, nullptr, 3},
    {&fireknotPlace, nullptr, 3},
    {&brooklynPlace, nullptr, 3},
};

// The shown name of cheese is Fortress Fromage, unrelated to its slug.
constexpr CataloguePlace names[] = {
    {"1mm", 3, "1MM"},
    {"rain", 3, "Rain"},
    {"kit", 3, "Kit"},
    {"falls", 3, "Falls"},
    {"lilywater", 3, "Lilywater"},
    {"cave", 3, "Cave"},
    {"cheese", 3, "Fortress Fromage"},
    {"calderine", 3, "Calderine y Urnella"},
    {"fireknot", 3, "Fireknot"},
    {"brooklyn", 3, "Brooklyn"},
};

}  // namespace

// Span over the static rows; nothing is copied.
std::span<const EffectEntry> volume3Places() { return rows; }

// Span over the static names, matching volume3Places entry by entry.
std::span<const CataloguePlace> volume3Names() { return names; }

}  // namespace lum
