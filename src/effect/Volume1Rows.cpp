/*
 * Lists the sixteen volume 1 places in two ways: as constexpr descriptors wrapped in registry
 * rows, and as catalogue entries that give each slug its volume and shown name. Both arrays hold
 * the same slugs in the same order. The two accessors hand them out as spans over static storage.
 * Adding a place here takes a descriptor, a row and a name.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 1: the abstract visualizers, the traced aquarium and the three places of the dancer figure.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

// Fields left out of a descriptor keep the struct's defaults. Those that are given must follow its
// declaration order, since C++20 designated initializers require it.
constexpr EffectDescriptor batcatPlace{
    .slug = "batcat",
    .tagline = "the ring troupe",
    .coversScreen = 1,
};
constexpr EffectDescriptor burblePlace{
    .slug = "burble",
    .tagline = "water, an infinite grid and a horizon",
};
constexpr EffectDescriptor threadwellPlace{
    .slug = "threadwell",
    .tagline = "cosmic threadwell — beat-reactive filaments",
    .coversScreen = 1,
};
// braid sets both beat fields; beatUniformsTracked comes after wantsBeats in every descriptor that
// sets both.
constexpr EffectDescriptor braidPlace{
    .slug = "braid",
    .tagline = "woven strands with free endpoints",
    .coversScreen = 1,
    .wantsBeats = 1,
    .beatUniformsTracked = 1,
};
constexpr EffectDescriptor shellfieldPlace{
    .slug = "shellfield",
    .tagline = "neon lattice over procedural terrain, fountains on the beat",
    .screenDepth = 1,
    .wantsBeats = 1,
};
constexpr EffectDescriptor ruravudedivorePlace{
    .slug = "ruravudedivore",
    .tagline = "rurav udedivore: the spectrum as a landscape, rolling under a lit sky",
};
constexpr EffectDescriptor nebulaPlace{
    .slug = "nebula",
    .tagline = "domain-warped noise, drifting and turning colour with the music",
    .pictureSize = 1024,
};
constexpr EffectDescriptor swoopPlace{
    .slug = "swoop",
    .tagline = "the traditional: a low-order spline and dozens of its own past selves",
    .screenDepth = 1,
};
constexpr EffectDescriptor worleyPlace{
    .slug = "worley",
    .tagline = "Worley cells lit as relief: the 1st, 2nd and 3rd closest, walked",
    .pictureSize = 192,
};
constexpr EffectDescriptor rectilPlace{
    .slug = "rectil",
    .tagline = "a neoplastic painting that is never finished, revised on the beat",
    .wantsBeats = 1,
    .beatUniformsTracked = 1,
};
constexpr EffectDescriptor razozPlace{
    .slug = "razoz",
    .tagline = "own warp: a sheet pulled by the music",
    .pictureSize = 1024,
};
constexpr EffectDescriptor cousinsPlace{
    .slug = "cousins",
    .tagline = "Cousins at the Movies: a cinema of long-haired cousins nodding to the music",
};
constexpr EffectDescriptor sunPlace{
    .slug = "sun",
    .tagline = "a turbulent Sun in space: flares on the kick, prominences on the notes, planets in orbit",
    .screenDepth = 1,
};
constexpr EffectDescriptor carnyPlace{
    .slug = "carny",
    .tagline = "the ball toss at the fair: a ball for each band, thrown on the beat at bottles, bull's-eyes and "
        "porcelain",
};
// aquarium is the only volume 1 place that sets needsLargeMachine, and it does so before
// pictureSize.
constexpr EffectDescriptor aquariumPlace{
    .slug = "aquarium",
    .tagline = "a goldfish tank, ray traced: a band of goldfish, a moray in the sand and the room beyond the "
        "glass",
    .needsLargeMachine = 1,
    .pictureSize = 256,
};
constexpr EffectDescriptor clonesPlace{
    .slug = "clones",
    .tagline = "Bonus: Dance of the Clones — acres of cutout dancers, a trebuchet that throws, and a camera that "
        "flies through them",
    .screenDepth = 1,
};

// Each row points at one descriptor above and ends with 1, the same volume number the names carry.
// Its middle field is null in every row.
constexpr EffectEntry rows[] = {
    {&batcatPlace, nullptr, 1},
    {&burblePlace, nullptr, 1},
    {&threadwellPlace, nullptr, 1},
    {&braidPlace, nullptr, 1},
    {&shellfieldPlace, nullptr, 1},
    {&ruravudedivorePlace, nullptr, 1},
    {&nebulaPlace, nullptr, 1},
    {&swoopPlace, nullptr, 1},
    {&worleyPlace, nullptr, 1},
    {&rectilPlace, nullptr, 1},
    {&razozPlace, nullptr, 1},
    {&cousinsPlace, nullptr, 1},
    {&sunPlace, nullptr, 1},
    {&carnyPlace, nullptr, 1},
    {&aquariumPlace, nullptr, 1},
    {&clonesPlace, nullptr, 1},
};

// Each entry is slug, volume and shown name. The shown name may differ from both slug and tagline:
// sun is shown as Derizid Evi.
constexpr CataloguePlace names[] = {
    {"batcat", 1, "BatCat"},
    {"burble", 1, "Burble"},
    {"threadwell", 1, "Threadwell"},
    {"braid", 1, "Braid"},
    {"shellfield", 1, "Shellfield"},
    {"ruravudedivore", 1, "Rurav Udedivore"},
    {"nebula", 1, "Nebula"},
    {"swoop", 1, "Swoop"},
    {"worley", 1, "Worley"},
    {"rectil", 1, "Rectil"},
    {"razoz", 1, "Razoz"},
    {"cousins", 1, "Cousins at the Movies"},
    {"sun", 1, "Derizid Evi"},
    {"carny", 1, "Carny"},
    {"aquarium", 1, "Aquarium"},
    {"clones", 1, "Dance of the Clones"},
};

}  // namespace

// The arrays have static storage, so the span stays valid for the whole run and refers to the rows
// without copying them.
std::span<const EffectEntry> volume1Places() { return rows; }

// Returns the sixteen catalogue entries in the same order as volume1Places.
std::span<const CataloguePlace> volume1Names() { return names; }

}  // namespace lum
