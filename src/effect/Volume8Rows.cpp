/*
 * Declares the sixteen places of volume eight as constant descriptors, each holding a slug, a
 * one-line tagline and the few flags that set it apart. It then lists them twice: as effect
 * entries that point at the descriptors, and as catalogue names that pair each slug with the
 * volume number and a short title. The two functions at the end hand out read-only spans over
 * these arrays. The arrays live for the whole program, so callers can keep the spans without
 * copying anything.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 8: outdoor places, rooms and festive paintings.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

// Fields left out of a designated initializer keep their default member values, so each place
// spells out only the flags it sets. C++20 requires the listed fields to follow the struct's
// declaration order, so a flag added here must go in that same order.
constexpr EffectDescriptor baytreePlace{
    .slug = "baytree",
    .tagline = "The Tree in the Bay Window: a sitting room at night lit only by its tree, snow beyond the panes.",
    .coversScreen = 1,
};
// Shares the sitting room of the place above but is its own row with its own slug. The tagline is
// two adjacent string literals, which the compiler joins into one.
constexpr EffectDescriptor bayarizonaPlace{
    .slug = "bayarizona",
    .tagline = "The Bay Window in Arizona: the same sitting room and tree, looking out at nightfall on saguaros, "
        "luminarias along a dirt track and an adobe ranch house, red rock beyond.",
    .coversScreen = 1,
};
constexpr EffectDescriptor kitchenPlace{
    .slug = "kitchen",
    .tagline = "The Kitchen on Thanksgiving Morning: rain on a farmhouse window, a pie on the sill, dinner in "
        "the oven.",
    .coversScreen = 1,
    .wantsBeats = 1,
};
constexpr EffectDescriptor cabinPlace{
    .slug = "cabin",
    .tagline = "The Cabin in the Wood: a log cabin in deep snow among the spruces at the blue hour, two windows "
        "lit.",
    .coversScreen = 1,
    .wantsBeats = 1,
};
// The only place here that sets a picture size (512) and asks for videos, besides covering the
// screen and wanting beats.
constexpr EffectDescriptor windowseatPlace{
    .slug = "windowseat",
    .tagline = "The Window Seat: a cat at a deep window seat on a snowy evening, watching the birds at the "
        "feeder beyond.",
    .coversScreen = 1,
    .pictureSize = 512,
    .wantsBeats = 1,
    .usesVideos = 1,
};
constexpr EffectDescriptor toyshopPlace{
    .slug = "toyshop",
    .tagline = "The Toy Shop Window: ten worn tin clockwork toys playing the music behind a snowy shop window on "
        "Christmas Eve",
    .coversScreen = 1,
    .wantsMelody = 1,
};
// Sets only the screen depth flag. Unlike fourteen of the sixteen places, it does not set
// coversScreen.
constexpr EffectDescriptor geesePlace{
    .slug = "geese",
    .tagline = "The Geese Going South: skeins of geese over a marsh at sunset, the music their wingbeats",
    .screenDepth = 1,
};
// The one place with no flags at all: every field except the slug and the tagline keeps its
// default.
constexpr EffectDescriptor turkeysPlace{
    .slug = "turkeys",
    .tagline = "The Wild Turkeys: a dozen crossing a frosty field at dawn to the music's weight, pecking on the "
        "kicks",
};
constexpr EffectDescriptor orchardPlace{
    .slug = "orchard",
    .tagline = "The Orchard in the Wind: old apple trees in a November breeze, every branch and leaf its own "
        "(Festoria, Thanksgiving)",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor skatingPlace{
    .slug = "skating",
    .tagline = "The Skating Pond: five people skating on a village pond at dusk, the melody steering one, the "
        "bass and the treble setting the others' pace, every line their blades cut kept in the ice (a holiday "
        "visualizer, Christmas)",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor villagePlace{
    .slug = "village",
    .tagline = "The Village Under the Tree: a model village and its train on cotton snow under the Christmas "
        "tree, a holiday visualizer",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor cranberryPlace{
    .slug = "cranberry",
    .tagline = "The Cranberry Harvest: a flooded bog at sunrise, its floating berries heaved, drifted and "
        "gathered by the music (a holiday visualizer, Thanksgiving)",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor snowglobePlace{
    .slug = "snowglobe",
    .tagline = "The Vintage Snow Globe: an old snow globe on a windowsill at night, its water turned by the "
        "beats and its flakes lifted by the music, a holiday visualizer",
    .coversScreen = 1,
};
constexpr EffectDescriptor workshopPlace{
    .slug = "workshop",
    .tagline = "Santa's Workshop: a timbered workshop at the North Pole by lamplight, its tools working the "
        "music by themselves and the northern lights at its windows, a holiday visualizer",
    .coversScreen = 1,
    .wantsMelody = 1,
};
constexpr EffectDescriptor adventPlace{
    .slug = "advent",
    .tagline = "The Advent Calendar: an old townhouse at night in the snow, its twenty-four doors opening one to "
        "a bar of the music onto a little lit scene behind each, a holiday visualizer",
    .coversScreen = 1,
};
constexpr EffectDescriptor woodfirePlace{
    .slug = "woodfire",
    .tagline = "The Hearth: three logs burning naturally in a brick fireplace at night, the music in the "
        "firebox: a kick a breath on the coals, a snare a pop and a jet, the melody the hottest place and the cones' "
        "colors, chestnuts jumping, a kettle steaming (a holiday visualizer, Christmas)",
    .coversScreen = 1,
    .wantsMelody = 1,
};

// Each row points at one of the descriptors above by address. They are namespace-scope constants,
// so the pointers stay valid for the program's life. The order here is the order callers of
// volume8Places see.
constexpr EffectEntry rows[] = {
    {&baytreePlace, nullptr, 8},
    {&bayarizonaPlace, nullptr, 8},
    {&kitchenPlace, nullptr, 8},
    {&cabinPlace, nullptr, 8},
    {&windowseatPlace, nullptr, 8},
    {&toyshopPlace, nullptr, 8},
    {&geesePlace, nullptr, 8},
    {&turkeysPlace, nullptr, 8},
    {&orchardPlace, nullptr, 8},
    {&skatingPlace, nullptr, 8},
    {&villagePlace, nullptr, 8},
    {&cranberryPlace, nullptr, 8},
    {&snowglobePlace, nullptr, 8},
    {&workshopPlace, nullptr, 8},
    {&adventPlace, nullptr, 8},
    {&woodfirePlace, nullptr, 8},
};

// These slugs are separate string literals, not read from the descriptors, so renaming a place
// means changing both its descriptor and this row. The two lists hold the same sixteen slugs in
// the same order, and nothing checks that they match.
constexpr CataloguePlace names[] = {
    {"baytree", 8, "The Tree in the Bay Window"},
    {"bayarizona", 8, "The Bay Window in Arizona"},
    {"kitchen", 8, "The Kitchen on Thanksgiving Morning"},
    {"cabin", 8, "The Cabin in the Wood"},
    {"windowseat", 8, "The Window Seat"},
    {"toyshop", 8, "The Toy Shop Window"},
    {"geese", 8, "The Geese Going South"},
    {"turkeys", 8, "The Wild Turkeys"},
    {"orchard", 8, "The Orchard in the Wind"},
    {"skating", 8, "The Skating Pond"},
    {"village", 8, "The Village Under the Tree"},
    {"cranberry", 8, "The Cranberry Harvest"},
    {"snowglobe", 8, "The Vintage Snow Globe"},
    {"workshop", 8, "Santa's Workshop"},
    {"advent", 8, "The Advent Calendar"},
    {"woodfire", 8, "The Hearth"},
};

}  // namespace

// The array converts to a span covering all sixteen rows. Because the array has internal linkage,
// this span is the only way other files can reach it.
std::span<const EffectEntry> volume8Places() { return rows; }

// Same as above for the catalogue names. The span takes its length from the array, so adding a row
// needs no other change here.
std::span<const CataloguePlace> volume8Names() { return names; }

}  // namespace lum
