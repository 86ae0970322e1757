/*
 * Lists the fifteen volume 7 places as constexpr descriptors wrapped in registry rows and as
 * catalogue names. The two arrays keep one slug order and are returned as spans over static
 * storage. Several places here set picture fields such as dealPictures and placeStepsPictures,
 * which appear only in this volume among these lists.
 */
#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"

// Volume 7: busy boxes: toys moved by the music.
// The rows get their factories from the makers the program hands the registry at start.

namespace lum {
namespace {

// dinosaur is the first of fifteen descriptors; rows refers to each of them once.
constexpr EffectDescriptor dinosaurPlace{
    .slug = "dinosaur",
    .tagline = "The Dinosaur: a friendly long-necked dinosaur at a lake, munching and swaying to the music",
    .coversScreen = 1,
    .wantsMelody = 1,
};
// fireengines sets six flags, the most of any place here. Its list fixes the declaration order
// pictureSize, wantsBeats, wantsMelody, dealPictures, placeStepsPictures.
constexpr EffectDescriptor fireenginesPlace{
    .slug = "fireengines",
    .tagline = "Fire Engines: a toy ladder engine in a playroom, its ladder, its hose and its firefighter moved "
        "by the music, the family picture on the wall (a busy box)",
    .coversScreen = 1,
    .pictureSize = 512,
    .wantsBeats = 1,
    .wantsMelody = 1,
    .dealPictures = 1,
    .placeStepsPictures = 1,
};
// littledoors shares fireengines' picture flags but not wantsMelody, and its pictureSize is 768.
constexpr EffectDescriptor littledoorsPlace{
    .slug = "littledoors",
    .tagline = "The Little Doors: six little doors on a painted busy board, each opened by its own band of the "
        "music, your pictures behind them",
    .coversScreen = 1,
    .pictureSize = 768,
    .wantsBeats = 1,
    .dealPictures = 1,
    .placeStepsPictures = 1,
};
// beadmaze sets screenDepth after coversScreen and is the only place here to set screenDepth.
constexpr EffectDescriptor beadmazePlace{
    .slug = "beadmaze",
    .tagline = "The Bead Maze: a busy box of painted beads on looping wires, each wire's beads carried across by "
        "its band",
    .coversScreen = 1,
    .screenDepth = 1,
};
// talkinganimals sets coversScreen and wantsMelody, like dinosaur.
constexpr EffectDescriptor talkinganimalsPlace{
    .slug = "talkinganimals",
    .tagline = "The Talking Animals: a cow, a sheep, a goat, a dog and a duck at a fence, each mouth talking to "
        "its part of the music",
    .coversScreen = 1,
    .wantsMelody = 1,
};
// rattles is the one place here with dealPictures that leaves coversScreen unset.
constexpr EffectDescriptor rattlesPlace{
    .slug = "rattles",
    .tagline = "The Rattles (a busy box): six cartoon rattles on a pastel quilt, each moved by its own part of "
        "the music",
    .pictureSize = 512,
    .wantsBeats = 1,
    .wantsMelody = 1,
    .dealPictures = 1,
};
// latchboard's tagline joins three literals; its pictureSize of 720 comes before wantsBeats and
// dealPictures in declaration order.
constexpr EffectDescriptor latchboardPlace{
    .slug = "latchboard",
    .tagline = "The Latch Board (a busy box): six latches on a painted board, each worked by its band of the "
        "music; a little door knocked on the beat, opening on the swells to a mouse who hops to it under your "
        "picture",
    .coversScreen = 1,
    .pictureSize = 720,
    .wantsBeats = 1,
    .dealPictures = 1,
};
// backhoe sets dealPictures without wantsBeats, unlike the other four places that set
// dealPictures.
constexpr EffectDescriptor backhoePlace{
    .slug = "backhoe",
    .tagline = "The Backhoe in the Sandpit: a toy backhoe digs, a dump truck tips, and the heap keeps the song",
    .coversScreen = 1,
    .pictureSize = 512,
    .dealPictures = 1,
};
// xylophone, shapesorter, littletrain, toyblocks and ringstacker set wantsBeats alone, leaving
// coversScreen and the rest at their defaults.
constexpr EffectDescriptor xylophonePlace{
    .slug = "xylophone",
    .tagline = "The Little Xylophone: two mallets take turns striking its bars on the beat, each strike the note "
        "the music plays",
    .wantsBeats = 1,
};
// marblewall sets only coversScreen.
constexpr EffectDescriptor marblewallPlace{
    .slug = "marblewall",
    .tagline = "The Marble Wall: a busy box, smiling balls rolling down a wooden run, each set off by its band",
    .coversScreen = 1,
};
constexpr EffectDescriptor shapesorterPlace{
    .slug = "shapesorter",
    .tagline = "The Shape Sorter: a wooden box with four holes, and a round, a square, a triangular and a "
        "star-shaped friend above it, waiting to drop in",
    .wantsBeats = 1,
};
constexpr EffectDescriptor littletrainPlace{
    .slug = "littletrain",
    .tagline = "The Little Train: a wooden toy train going round its track and through the tunnel, a bunny, a "
        "duckling and a bear cub riding in its wagons",
    .wantsBeats = 1,
};
constexpr EffectDescriptor toyblocksPlace{
    .slug = "toyblocks",
    .tagline = "The Building Blocks: big alphabet and picture blocks building towers and an arch on a padded "
        "playmat",
    .wantsBeats = 1,
};
constexpr EffectDescriptor ringstackerPlace{
    .slug = "ringstacker",
    .tagline = "The Ring Stacker: six painted wooden rings, each with its own little face, going onto a wooden "
        "peg, and a smiling ball to go on top",
    .wantsBeats = 1,
};
// carousel adds wantsMelody after wantsBeats, the same order fireengines and rattles use.
constexpr EffectDescriptor carouselPlace{
    .slug = "carousel",
    .tagline = "The Little Carousel: a pony, an elephant, a lion and a bunny, each with its own smiling face, "
        "riding a little wooden carousel under a striped canopy hung with pennants",
    .wantsBeats = 1,
    .wantsMelody = 1,
};

// Fifteen rows, each with volume 7 and a null middle field, in the order that names follows.
constexpr EffectEntry rows[] = {
    {&dinosaurPlace, nullptr, 7},
    {&fireenginesPlace, nullptr, 7},
    {&littledoorsPlace, nullptr, 7},
    {&beadmazePlace, nullptr, 7},
    {&talkinganimalsPlace, nullptr, 7},
    {&rattlesPlace, nullptr, 7},
    {&latchboardPlace, nullptr, 7},
    {&backhoePlace, nullptr, 7},
    {&xylophonePlace, nullptr, 7},
    {&marblewallPlace, nullptr, 7},
    {&shapesorterPlace, nullptr, 7},
    {&littletrainPlace, nullptr, 7},
    {&toyblocksPlace, nullptr, 7},
    {&ringstackerPlace, nullptr, 7},
    {&carouselPlace, nullptr, 7},
};

// Each entry is slug, volume and shown name. toyblocks is shown as The Building Blocks, so a shown
// name cannot be derived from its slug.
constexpr CataloguePlace names[] = {
    {"dinosaur", 7, "The Dinosaur"},
    {"fireengines", 7, "Fire Engines"},
    {"littledoors", 7, "The Little Doors"},
    {"beadmaze", 7, "The Bead Maze"},
    {"talkinganimals", 7, "The Talking Animals"},
    {"rattles", 7, "The Rattles"},
    {"latchboard", 7, "The Latch Board"},
    {"backhoe", 7, "The Backhoe in the Sandpit"},
    {"xylophone", 7, "The Little Xylophone"},
    {"marblewall", 7, "The Marble Wall"},
    {"shapesorter", 7, "The Shape Sorter"},
    {"littletrain", 7, "The Little Train"},
    {"toyblocks", 7, "The Building Blocks"},
    {"ringstacker", 7, "The Ring Stacker"},
    {"carousel", 7, "The Little Carousel"},
};

}  // namespace

// Returns the fifteen rows as a span over static storage, valid for the whole run.
std::span<const EffectEntry> volume7Places() { return rows; }

// Returns the fifteen names in the same order as volume7Places.
std::span<const CataloguePlace> volume7Names() { return names; }

}  // namespace lum
