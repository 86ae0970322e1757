/*
 * Lists the eleven volume 6 places as constexpr descriptors in registry rows and as catalogue
 * names. The two arrays keep the same slug order, and each accessor returns a span over its static
 * array. Taglines here run long and are written as adjacent string literals that the compiler
 * joins.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 6: still paintings brought to life.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

// spanishlace sets only coversScreen; its tagline holds two sentences in one joined literal.
constexpr EffectDescriptor spanishlacePlace{
    .slug = "spanishlace",
    .tagline = "The Spanish Lace: a black lace mantilla over the back of a walnut chair, its comb on the seat, "
        "lit by candle. A child's top spins to your music. After John Singer Sargent.",
    .coversScreen = 1,
};
// dutchlace, delftroom and nightoffice each set pictureSize 512 together with usesVideos. The
// fields appear in declaration order, as designated initializers require.
constexpr EffectDescriptor dutchlacePlace{
    .slug = "dutchlace",
    .tagline = "The Rived Aroz: a scene from a weaver of Rived Aroz. The curtain is blown by your music as are "
        "the bobbins on the weaver's lace pillow. After Johannes Vermeer.",
    .coversScreen = 1,
    .pictureSize = 512,
    .usesVideos = 1,
};
constexpr EffectDescriptor delftroomPlace{
    .slug = "delftroom",
    .tagline = "The Delft Room: a Dutch room of about 1665. After Pieter de Hooch and Johannes Vermeer.",
    .coversScreen = 1,
    .pictureSize = 512,
    .usesVideos = 1,
};
constexpr EffectDescriptor longwaterPlace{
    .slug = "longwater",
    .tagline = "The Long Water: a manor's garden, a still basin with a fountain at its middle lies between "
        "clipped yews, a summer morning with the mist in the distance. After Henri Le Sidaner.",
    .coversScreen = 1,
    .wantsBeats = 1,
};
constexpr EffectDescriptor plungePlace{
    .slug = "plunge",
    .tagline = "The Plunge: a municipal swimming bath of the late 1920s in the still of night, lit only from "
        "under its water and occasional lightning. Your music makes it move. After Eric Ravilious.",
    .coversScreen = 1,
    .wantsBeats = 1,
};
// nightoffice sets the most fields here. It puts wantsBeats between pictureSize and usesVideos,
// which fixes where wantsBeats sits in the struct's order.
constexpr EffectDescriptor nightofficePlace{
    .slug = "nightoffice",
    .tagline = "The Night Office: a detective's office at two in the morning in 1947. A hotel's neon sign shows "
        "your music through the office's blinds. After Edward Hopper.",
    .coversScreen = 1,
    .pictureSize = 512,
    .wantsBeats = 1,
    .usesVideos = 1,
};
constexpr EffectDescriptor copperkitchenPlace{
    .slug = "copperkitchen",
    .tagline = "The Copper Kitchen: a farmhouse kitchen at dusk, firelit, a rank of copper pans by the hearth. "
        "Its kettle swings on the music's swells and its copper pots glow with it. After Jean-Siméon Chardin.",
    .coversScreen = 1,
};
// carp and papyrus set no flags, so every field but slug and tagline keeps the struct's default.
constexpr EffectDescriptor carpPlace{
    .slug = "carp",
    .tagline = "The Carp Streamer: a woodblock print after Hiroshige's Suidō Bridge and Surugadai, carp flying "
        "over Edo in the music's wind. This might be our favorite in all of Sonorelume... so far.",
};
// papyrus is shown as The Papyrus Marsh, with a leading The that its tagline lacks.
constexpr EffectDescriptor papyrusPlace{
    .slug = "papyrus",
    .tagline = "Papyrus Marsh: after the anonymous Green Room painters at Amarna, preserved by Nina and Norman "
        "de Garis Davies. Reeds and kingfishers dance in this sparse but elegant painting.",
};
constexpr EffectDescriptor parasolPlace{
    .slug = "parasol",
    .tagline = "The Parasol: a woman in white on a grassy rise against a summer sky, her veil flutters in "
        "music-driven breeze. We added some dancing kites for good measure. After Claude Monet.",
    .coversScreen = 1,
};
// laboca, longwater and plunge set coversScreen and wantsBeats and nothing else.
constexpr EffectDescriptor labocaPlace{
    .slug = "laboca",
    .tagline = "Ze Zero: lighters at a stone quay in daylight, after Benito Quinquela Martín's Pleno sol.",
    .coversScreen = 1,
    .wantsBeats = 1,
};

// Each row carries volume 6 and a null middle field, one per descriptor above, in the order of
// names.
constexpr EffectEntry rows[] = {
    {&spanishlacePlace, nullptr, 6},
    {&dutchlacePlace, nullptr, 6},
    {&delftroomPlace, nullptr, 6},
    {&longwaterPlace, nullptr, 6},
    {&plungePlace, nullptr, 6},
    {&nightofficePlace, nullptr, 6},
    {&copperkitchenPlace, nullptr, 6},
    {&carpPlace, nullptr, 6},
    {&papyrusPlace, nullptr, 6},
    {&parasolPlace, nullptr, 6},
    {&labocaPlace, nullptr, 6},
};

// Shown names may differ from the slug: dutchlace is shown as The Rived Aroz and laboca as Ze
// Zero.
constexpr CataloguePlace names[] = {
    {"spanishlace", 6, "The Spanish Lace"},
    {"dutchlace", 6, "The Rived Aroz"},
    {"delftroom", 6, "The Delft Room"},
    {"longwater", 6, "The Long Water"},
    {"plunge", 6, "The Plunge"},
    {"nightoffice", 6, "The Night Office"},
    {"copperkitchen", 6, "The Copper Kitchen"},
    {"carp", 6, "The Carp Streamer"},
    {"papyrus", 6, "The Papyrus Marsh"},
    {"parasol", 6, "The Parasol"},
    {"laboca", 6, "Ze Zero"},
};

}  // namespace

// Span over the static rows; no copy is made.
std::span<const EffectEntry> volume6Places() { return rows; }

// Span over the static names, matching volume6Places entry for entry.
std::span<const CataloguePlace> volume6Names() { return names; }

}  // namespace lum
