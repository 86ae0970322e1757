/*
 * Lists the eleven volume 5 places as descriptors wrapped in registry rows and as catalogue names.
 * Both arrays share one slug order and are handed out as spans over static arrays that last the
 * whole run.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 5: journeys.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

constexpr EffectDescriptor narrowsPlace{
    .slug = "narrows",
    .tagline = "The Narrows: from the bow of a bulk carrier at dusk, under bridge after bridge without end, "
        "every vertical cable a meter of the music",
    .coversScreen = 1,
};
// terminal is the only place in this volume with pictureSize and usesVideos, set in that order
// after coversScreen.
constexpr EffectDescriptor terminalPlace{
    .slug = "terminal",
    .tagline = "Terminal B: an airport concourse and its fountain turned upside down, two rings of water falling "
        "from the ceiling",
    .coversScreen = 1,
    .pictureSize = 512,
    .usesVideos = 1,
};
constexpr EffectDescriptor flightdeckPlace{
    .slug = "flightdeck",
    .tagline = "The Flight Deck of SLA: an old airliner's flight deck at night over moonlit cloud, every needle "
        "on the panel the music",
    .coversScreen = 1,
};
// station sets only coversScreen beyond slug and tagline, like most places in this volume.
constexpr EffectDescriptor stationPlace{
    .slug = "station",
    .tagline = "The Filling Station: a diner and two old pumps at the blue hour after rain, its sign, its fuel, "
        "its people and the flies at its lamp the music",
    .coversScreen = 1,
};
constexpr EffectDescriptor coachPlace{
    .slug = "coach",
    .tagline = "The Coach: an old scenic coach from its side on a country highway at dusk",
    .coversScreen = 1,
};
// formation is the only place here that sets wantsMelody.
constexpr EffectDescriptor formationPlace{
    .slug = "formation",
    .tagline = "The Formation: eight jets in echelon over the country from 20,000 feet, each one a band, their "
        "smoke its colour",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor locomotivePlace{
    .slug = "locomotive",
    .tagline = "The Steam Train: a big American express engine at dusk",
    .coversScreen = 1,
};
// plaza and crossing set wantsBeats; crossing alone leaves coversScreen unset.
constexpr EffectDescriptor plazaPlace{
    .slug = "plaza",
    .tagline = "The Toll Plaza: a toll gate on a bridge at night, a lane to each band, a car let go for every "
        "new sound",
    .coversScreen = 1,
    .wantsBeats = 1,
};
// The long tagline is two adjacent literals, joined by the compiler into one string.
constexpr EffectDescriptor crossingPlace{
    .slug = "crossing",
    .tagline = "The Crossing: three street crossings side by side on a rainy night from mostly overhead, six "
        "lanes of umbrellas in six colours, a walker setting out for every new sound in its colour's band",
    .wantsBeats = 1,
};
constexpr EffectDescriptor departurePlace{
    .slug = "departure",
    .tagline = "The Zurevadiv Uzazi: an art deco station hall in the small hours, a split-flap board at its far "
        "end",
    .coversScreen = 1,
};
// arrival's tagline begins with 1906, which is also its shown name in names.
constexpr EffectDescriptor arrivalPlace{
    .slug = "arrival",
    .tagline = "1906: the deck of a ship coming in, from a place in its crowd; caps, hats and hair from behind, "
        "raised and waved to the music",
    .coversScreen = 1,
};

// Eleven rows, each with volume 5 and a null middle field, kept in the order of names.
constexpr EffectEntry rows[] = {
    {&narrowsPlace, nullptr, 5},
    {&terminalPlace, nullptr, 5},
    {&flightdeckPlace, nullptr, 5},
    {&stationPlace, nullptr, 5},
    {&coachPlace, nullptr, 5},
    {&formationPlace, nullptr, 5},
    {&locomotivePlace, nullptr, 5},
    {&plazaPlace, nullptr, 5},
    {&crossingPlace, nullptr, 5},
    {&departurePlace, nullptr, 5},
    {&arrivalPlace, nullptr, 5},
};

// Shown names can drift far from slugs: departure is shown as The Zurevadiv Uzazi and arrival as
// 1906.
constexpr CataloguePlace names[] = {
    {"narrows", 5, "The Narrows"},
    {"terminal", 5, "Terminal B"},
    {"flightdeck", 5, "The Flight Deck"},
    {"station", 5, "The Filling Station"},
    {"coach", 5, "The Coach"},
    {"formation", 5, "The Formation"},
    {"locomotive", 5, "The Steam Train"},
    {"plaza", 5, "The Toll Plaza"},
    {"crossing", 5, "The Crossing"},
    {"departure", 5, "The Zurevadiv Uzazi"},
    {"arrival", 5, "1906"},
};

}  // namespace

// Span over the static rows, which outlive it.
std::span<const EffectEntry> volume5Places() { return rows; }

// Span over the static names, in the same order as volume5Places.
std::span<const CataloguePlace> volume5Names() { return names; }

}  // namespace lum
