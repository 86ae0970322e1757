/*
 * Checks the effect registry and its catalogue against a hand-kept table. Each registered row's
 * volume, slug, tagline and set switches must match expectedPlaces in the same order, followed by
 * one extra lobby row. switchesOf turns a descriptor's flags into the comma text the table holds,
 * and shownPlace finds a slug in the catalogue so its display name and volume can be compared.
 * Further tests cover volume counts and order, slug form and uniqueness, case-blind lookup through
 * findEffect, the fallback slug, mayRunHere and placeIsBuilt. They also cover the catalogue's
 * volume names and the lobby card source that setLobbyCardSource installs and removes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "effect/Catalogue.h"
#include "effect/EffectRegistry.h"
#include "effect/LobbyCard.h"

namespace lum {
namespace {

// One registry row as the tests expect it. shown is the catalogue's display name, which need not
// match the slug: slug "sun" is shown as "Derizid Evi", and slug "arrival" as "1906".
struct ExpectedPlace {
  int volume;
  const char* slug;
  const char* shown;
  // Listed in switchesOf's fixed word order, so "covers,pictures=512,beats,videos" matches and the
  // same words in another order would not.
  const char* switches;  // the descriptor's switches that are set, in declaration order
  const char* tagline;
};

// Rows in registry order, with volumes 1 to 8 never decreasing. Entry i is compared with
// effectsBegin()[i], so a new place goes at the same position in both the registry and this table.
// VolumesHaveTheirCounts and the fixed total of 102 must then change with it. The table holds 101
// places; the lobby is the 102nd row and is checked separately.
const ExpectedPlace expectedPlaces[] = {
    {1, "batcat", "BatCat", "covers",
     "the ring troupe"},
    {1, "burble", "Burble", "",
     "water, an infinite grid and a horizon"},
    {1, "threadwell", "Threadwell", "covers",
     "cosmic threadwell — beat-reactive filaments"},
    {1, "braid", "Braid", "covers,beats,tracked",
     "woven strands with free endpoints"},
    {1, "shellfield", "Shellfield", "depth,beats",
     "neon lattice over procedural terrain, fountains on the beat"},
    {1, "ruravudedivore", "Rurav Udedivore", "",
     "rurav udedivore: the spectrum as a landscape, rolling under a lit sky"},
    {1, "nebula", "Nebula", "pictures=1024",
     "domain-warped noise, drifting and turning colour with the music"},
    {1, "swoop", "Swoop", "depth",
     "the traditional: a low-order spline and dozens of its own past selves"},
    {1, "worley", "Worley", "pictures=192",
     "Worley cells lit as relief: the 1st, 2nd and 3rd closest, walked"},
    {1, "rectil", "Rectil", "beats,tracked",
     "a neoplastic painting that is never finished, revised on the beat"},
    {1, "razoz", "Razoz", "pictures=1024",
     "own warp: a sheet pulled by the music"},
    {1, "cousins", "Cousins at the Movies", "",
     "Cousins at the Movies: a cinema of long-haired cousins nodding to the music"},
    {1, "sun", "Derizid Evi", "depth",
     "a turbulent Sun in space: flares on the kick, prominences on the notes, planets in orbit"},
    {1, "carny", "Carny", "",
     "the ball toss at the fair: a ball for each band, thrown on the beat at bottles, bull's-eyes and "
     "porcelain"},
    {1, "aquarium", "Aquarium", "large,pictures=256",
     "a goldfish tank, ray traced: a band of goldfish, a moray in the sand and the room beyond the glass"},
    {1, "clones", "Dance of the Clones", "depth",
     "Bonus: Dance of the Clones — acres of cutout dancers, a trebuchet that throws, and a camera that flies "
     "through them"},
    {2, "catch", "Catch", "",
     "Glimmerly look test: three gems, one of each kind"},
    {2, "spark", "Spark", "",
     "Glimmerly: the spark that only spreads"},
    {2, "checkmead", "Checkmead", "",
     "Checkmead: a meadow in the twenty-four colours of the ColorChecker, and butterflies"},
    {2, "sandrift", "Sandrift", "beats",
     "Sandrift: A peaceful July night on Dauphin Island"},
    {2, "camping", "Camping", "beats",
     "Camping: a campfire in the pasture, and the cows dance"},
    {2, "dancing", "Dancing", "melody",
     "Dancing: empty shoes stroll by, then gather as a small band to tap and line dance"},
    {2, "sea", "Sea", "",
     "Sea: fish, dolphins and orcas leaping, a cormorant fishing, a ship on the horizon"},
    {2, "murmur", "Murmur - a beautiful sight", "melody",
     "Murmur: a murmuration silhouetted at dusk"},
    {2, "passion", "Passion", "covers",
     "Passion: spring-steel sticks pushed by the music, trailing soft pastel echoes"},
    {2, "sports", "Sports", "covers,depth,pictures=1024",
     "Sports: a stadium seen from a skycam, its crowd flipping cards to your pictures or another visualizer, "
     "lit by the time of day"},
    {2, "fireplace", "Fireplace", "large,pictures=512,videos",
     "a modern room with a gas fire in the wall, path traced against a camera that does not move"},
    {3, "1mm", "1MM", "",
     "1MM: a million particles in four families, trailing through one field"},
    {3, "rain", "Rain", "",
     "Rain: a falling field, each drop swelling to its own part of the music"},
    {3, "kit", "Kit", "",
     "Kit: five drums along the bottom edge, each throwing its own colour when it is struck"},
    {3, "falls", "Falls", "large,pictures=1024",
     "Falls: water over a lip, down a face, and out across the floor"},
    {3, "lilywater", "Lilywater", "covers,beats",
     "Lilywater: a water display on a lily pond, painted"},
    {3, "cave", "Cave", "covers,melody",
     "Cave: a firelit cave where unseen hands blow stencils and clubs strike the rock"},
    {3, "cheese", "Fortress Fromage", "covers",
     "Cheese: a cannon at sunset, firing billiard balls at huge slices of cheese"},
    {3, "calderine", "Calderine y Urnella", "covers,melody",
     "Calderine y Urnella: plates smashed on a Santorini terrace over the caldera at dusk, a cat, a donkey and "
     "dancing urns"},
    {3, "fireknot", "Fireknot", "covers,melody",
     "Fireknot: knots of fire"},
    {3, "brooklyn", "Brooklyn", "covers",
     "Brooklyn: snow piling up on a brownstone street at night in the 1950s"},
    {4, "sheep", "Sheep", "",
     "Sheep: flocks and their dogs in walled meadows, moving with the music, and two biplanes looping overhead"},
    {4, "clothesline", "The Clothesline", "covers,depth",
     "laundry on a line behind a 1920 homestead in the afternoon sun, blowing in the music's breeze"},
    {4, "balloons", "Balloons", "",
     "Balloons: a dawn sky full of hot-air balloons drifting over the valley, a cow among them, a parachutist "
     "now and then"},
    {4, "skyline", "The Skyline", "melody",
     "Skyline: a city at nightfall across the river, the moon beyond it, its windows lit by the music"},
    {4, "hamster", "The Hamsters", "melody",
     "Hamsters: two hamsters in a wire cage in a child's bedroom, one on the wheel, both keeping time with the "
     "music"},
    {4, "express", "The Express", "covers",
     "The Express: the country at night from an Orient Express compartment's window, the compartment in the "
     "glass"},
    {4, "orchestra", "The Orchestra", "covers,melody",
     "The Orchestra: from a box seat, the stage below, its players level meters, each a band of the music"},
    {4, "mist", "The Mist Screen", "covers,pictures=512,videos",
     "The Mist Screen: a curtain of mist falls from a brass rod in a dark room, a projector behind it lighting "
     "the mist"},
    {4, "frost", "Frost", "covers",
     "Frost: through a tunnel of holiday lights at night, frost grows on the windshield with the music and "
     "glitters with them"},
    {4, "jigsaw", "Jigsaw", "covers,depth,pictures=1024,videos",
     "Jigsaw: your picture as a puzzle on a felt board by lamplight, its pieces lifted out of their box and "
     "put in by the music, one on every beat"},
    {4, "wheel", "The Potter's Wheel", "covers,melody",
     "The Potter's Wheel: a pot rising on a turning wheel in a potter's studio, the clay shaped by the music"},
    {5, "narrows", "The Narrows", "covers",
     "The Narrows: from the bow of a bulk carrier at dusk, under bridge after bridge without end, every "
     "vertical cable a meter of the music"},
    {5, "terminal", "Terminal B", "covers,pictures=512,videos",
     "Terminal B: an airport concourse and its fountain turned upside down, two rings of water falling from "
     "the ceiling"},
    {5, "flightdeck", "The Flight Deck", "covers",
     "The Flight Deck of SLA: an old airliner's flight deck at night over moonlit cloud, every needle on the "
     "panel the music"},
    {5, "station", "The Filling Station", "covers",
     "The Filling Station: a diner and two old pumps at the blue hour after rain, its sign, its fuel, its "
     "people and the flies at its lamp the music"},
    {5, "coach", "The Coach", "covers",
     "The Coach: an old scenic coach from its side on a country highway at dusk"},
    {5, "formation", "The Formation", "covers,melody",
     "The Formation: eight jets in echelon over the country from 20,000 feet, each one a band, their smoke its "
     "colour"},
    {5, "locomotive", "The Steam Train", "covers",
     "The Steam Train: a big American express engine at dusk"},
    {5, "plaza", "The Toll Plaza", "covers,beats",
     "The Toll Plaza: a toll gate on a bridge at night, a lane to each band, a car let go for every new sound"},
    {5, "crossing", "The Crossing", "beats",
     "The Crossing: three street crossings side by side on a rainy night from mostly overhead, six lanes of "
     "umbrellas in six colours, a walker setting out for every new sound in its colour's band"},
    {5, "departure", "The Zurevadiv Uzazi", "covers",
     "The Zurevadiv Uzazi: an art deco station hall in the small hours, a split-flap board at its far end"},
    {5, "arrival", "1906", "covers",
     "1906: the deck of a ship coming in, from a place in its crowd; caps, hats and hair from behind, raised "
     "and waved to the music"},
    {6, "spanishlace", "The Spanish Lace", "covers",
     "The Spanish Lace: a black lace mantilla over the back of a walnut chair, its comb on the seat, lit by "
     "candle. A child's top spins to your music. After John Singer Sargent."},
    {6, "dutchlace", "The Rived Aroz", "covers,pictures=512,videos",
     "The Rived Aroz: a scene from a weaver of Rived Aroz. The curtain is blown by your music as are the "
     "bobbins on the weaver's lace pillow. After Johannes Vermeer."},
    {6, "delftroom", "The Delft Room", "covers,pictures=512,videos",
     "The Delft Room: a Dutch room of about 1665. After Pieter de Hooch and Johannes Vermeer."},
    {6, "longwater", "The Long Water", "covers,beats",
     "The Long Water: a manor's garden, a still basin with a fountain at its middle lies between clipped yews, "
     "a summer morning with the mist in the distance. After Henri Le Sidaner."},
    {6, "plunge", "The Plunge", "covers,beats",
     "The Plunge: a municipal swimming bath of the late 1920s in the still of night, lit only from under its "
     "water and occasional lightning. Your music makes it move. After Eric Ravilious."},
    {6, "nightoffice", "The Night Office", "covers,pictures=512,beats,videos",
     "The Night Office: a detective's office at two in the morning in 1947. A hotel's neon sign shows your "
     "music through the office's blinds. After Edward Hopper."},
    {6, "copperkitchen", "The Copper Kitchen", "covers",
     "The Copper Kitchen: a farmhouse kitchen at dusk, firelit, a rank of copper pans by the hearth. Its "
     "kettle swings on the music's swells and its copper pots glow with it. After Jean-Siméon Chardin."},
    {6, "carp", "The Carp Streamer", "",
     "The Carp Streamer: a woodblock print after Hiroshige's Suidō Bridge and Surugadai, carp flying over Edo "
     "in the music's wind. This might be our favorite in all of Sonorelume... so far."},
    {6, "papyrus", "The Papyrus Marsh", "",
     "Papyrus Marsh: after the anonymous Green Room painters at Amarna, preserved by Nina and Norman de Garis "
     "Davies. Reeds and kingfishers dance in this sparse but elegant painting."},
    {6, "parasol", "The Parasol", "covers",
     "The Parasol: a woman in white on a grassy rise against a summer sky, her veil flutters in music-driven "
     "breeze. We added some dancing kites for good measure. After Claude Monet."},
    {6, "laboca", "Ze Zero", "covers,beats",
     "Ze Zero: lighters at a stone quay in daylight, after Benito Quinquela Martín's Pleno sol."},
    {7, "dinosaur", "The Dinosaur", "covers,melody",
     "The Dinosaur: a friendly long-necked dinosaur at a lake, munching and swaying to the music"},
    {7, "fireengines", "Fire Engines", "covers,pictures=512,beats,melody,deal,steps",
     "Fire Engines: a toy ladder engine in a playroom, its ladder, its hose and its firefighter moved by the "
     "music, the family picture on the wall (a busy box)"},
    {7, "littledoors", "The Little Doors", "covers,pictures=768,beats,deal,steps",
     "The Little Doors: six little doors on a painted busy board, each opened by its own band of the music, "
     "your pictures behind them"},
    {7, "beadmaze", "The Bead Maze", "covers,depth",
     "The Bead Maze: a busy box of painted beads on looping wires, each wire's beads carried across by its "
     "band"},
    {7, "talkinganimals", "The Talking Animals", "covers,melody",
     "The Talking Animals: a cow, a sheep, a goat, a dog and a duck at a fence, each mouth talking to its part "
     "of the music"},
    {7, "rattles", "The Rattles", "pictures=512,beats,melody,deal",
     "The Rattles (a busy box): six cartoon rattles on a pastel quilt, each moved by its own part of the music"},
    {7, "latchboard", "The Latch Board", "covers,pictures=720,beats,deal",
     "The Latch Board (a busy box): six latches on a painted board, each worked by its band of the music; a "
     "little door knocked on the beat, opening on the swells to a mouse who hops to it under your picture"},
    {7, "backhoe", "The Backhoe in the Sandpit", "covers,pictures=512,deal",
     "The Backhoe in the Sandpit: a toy backhoe digs, a dump truck tips, and the heap keeps the song"},
    {7, "xylophone", "The Little Xylophone", "beats",
     "The Little Xylophone: two mallets take turns striking its bars on the beat, each strike the note the "
     "music plays"},
    {7, "marblewall", "The Marble Wall", "covers",
     "The Marble Wall: a busy box, smiling balls rolling down a wooden run, each set off by its band"},
    {7, "shapesorter", "The Shape Sorter", "beats",
     "The Shape Sorter: a wooden box with four holes, and a round, a square, a triangular and a star-shaped "
     "friend above it, waiting to drop in"},
    {7, "littletrain", "The Little Train", "beats",
     "The Little Train: a wooden toy train going round its track and through the tunnel, a bunny, a duckling "
     "and a bear cub riding in its wagons"},
    {7, "toyblocks", "The Building Blocks", "beats",
     "The Building Blocks: big alphabet and picture blocks building towers and an arch on a padded playmat"},
    {7, "ringstacker", "The Ring Stacker", "beats",
     "The Ring Stacker: six painted wooden rings, each with its own little face, going onto a wooden peg, and "
     "a smiling ball to go on top"},
    {7, "carousel", "The Little Carousel", "beats,melody",
     "The Little Carousel: a pony, an elephant, a lion and a bunny, each with its own smiling face, riding a "
     "little wooden carousel under a striped canopy hung with pennants"},
    {8, "baytree", "The Tree in the Bay Window", "covers",
     "The Tree in the Bay Window: a sitting room at night lit only by its tree, snow beyond the panes."},
    {8, "bayarizona", "The Bay Window in Arizona", "covers",
     "The Bay Window in Arizona: the same sitting room and tree, looking out at nightfall on saguaros, "
     "luminarias along a dirt track and an adobe ranch house, red rock beyond."},
    {8, "kitchen", "The Kitchen on Thanksgiving Morning", "covers,beats",
     "The Kitchen on Thanksgiving Morning: rain on a farmhouse window, a pie on the sill, dinner in the oven."},
    {8, "cabin", "The Cabin in the Wood", "covers,beats",
     "The Cabin in the Wood: a log cabin in deep snow among the spruces at the blue hour, two windows lit."},
    {8, "windowseat", "The Window Seat", "covers,pictures=512,beats,videos",
     "The Window Seat: a cat at a deep window seat on a snowy evening, watching the birds at the feeder "
     "beyond."},
    {8, "toyshop", "The Toy Shop Window", "covers,melody",
     "The Toy Shop Window: ten worn tin clockwork toys playing the music behind a snowy shop window on "
     "Christmas Eve"},
    {8, "geese", "The Geese Going South", "depth",
     "The Geese Going South: skeins of geese over a marsh at sunset, the music their wingbeats"},
    {8, "turkeys", "The Wild Turkeys", "",
     "The Wild Turkeys: a dozen crossing a frosty field at dawn to the music's weight, pecking on the kicks"},
    {8, "orchard", "The Orchard in the Wind", "covers,melody",
     "The Orchard in the Wind: old apple trees in a November breeze, every branch and leaf its own (Festoria, "
     "Thanksgiving)"},
    {8, "skating", "The Skating Pond", "covers,melody",
     "The Skating Pond: five people skating on a village pond at dusk, the melody steering one, the bass and "
     "the treble setting the others' pace, every line their blades cut kept in the ice (a holiday visualizer, "
     "Christmas)"},
    {8, "village", "The Village Under the Tree", "covers,melody",
     "The Village Under the Tree: a model village and its train on cotton snow under the Christmas tree, a "
     "holiday visualizer"},
    {8, "cranberry", "The Cranberry Harvest", "covers,melody",
     "The Cranberry Harvest: a flooded bog at sunrise, its floating berries heaved, drifted and gathered by "
     "the music (a holiday visualizer, Thanksgiving)"},
    {8, "snowglobe", "The Vintage Snow Globe", "covers",
     "The Vintage Snow Globe: an old snow globe on a windowsill at night, its water turned by the beats and "
     "its flakes lifted by the music, a holiday visualizer"},
    {8, "workshop", "Santa's Workshop", "covers,melody",
     "Santa's Workshop: a timbered workshop at the North Pole by lamplight, its tools working the music by "
     "themselves and the northern lights at its windows, a holiday visualizer"},
    {8, "advent", "The Advent Calendar", "covers",
     "The Advent Calendar: an old townhouse at night in the snow, its twenty-four doors opening one to a bar "
     "of the music onto a little lit scene behind each, a holiday visualizer"},
    {8, "woodfire", "The Hearth", "covers,melody",
     "The Hearth: three logs burning naturally in a brick fireplace at night, the music in the firebox: a kick "
     "a breath on the coals, a snare a pop and a jet, the melody the hottest place and the cones' colors, "
     "chestnuts jumping, a kettle steaming (a holiday visualizer, Christmas)"},
};

// Builds the comma-joined list of set flags in one fixed order: large, covers, depth, pictures=N,
// beats, tracked, melody, videos, ownvideo, shuffle, deal, steps. A flag adds its word only when
// it is nonzero, so a descriptor with no flags gives "". One with coversScreen set and pictureSize
// 512 gives "covers,pictures=512".
std::string switchesOf(const EffectDescriptor& d) {
  std::string text;
  // A comma goes in only before the second and later words, so the text never starts or ends with
  // one.
  auto add = [&](bool set, const std::string& word) {
    if (!set) return;
    if (!text.empty()) text += ",";
    text += word;
  };
  add(d.needsLargeMachine != 0, "large");
  add(d.coversScreen != 0, "covers");
  add(d.screenDepth != 0, "depth");
  // The size is part of the word, so a row whose picture size alone changes still fails the
  // comparison. When pictureSize is 0 the word is built but then dropped by add.
  add(d.pictureSize != 0, "pictures=" + std::to_string(d.pictureSize));
  add(d.wantsBeats != 0, "beats");
  add(d.beatUniformsTracked != 0, "tracked");
  add(d.wantsMelody != 0, "melody");
  add(d.usesVideos != 0, "videos");
  add(d.usesOwnVideo != 0, "ownvideo");
  add(d.shufflePictures != 0, "shuffle");
  add(d.dealPictures != 0, "deal");
  add(d.placeStepsPictures != 0, "steps");
  return text;
}

// A linear scan of catalogue().places comparing slugs exactly, case included. It returns nullptr
// when no place has the slug, which is how the lobby is shown to be left out of the catalogue.
const CataloguePlace* shownPlace(std::string_view slug) {
  for (const CataloguePlace& place : catalogue().places) {
    if (slug == place.slug) return &place;
  }
  return nullptr;
}

// Checks the registry row by row against the table, then the lobby row that must come after it.
TEST(EffectRegistry, EveryVolumeHoldsItsRowsInOrderThenTheLobby) {
  constexpr std::size_t placeCount = std::size(expectedPlaces);
  // One row more than the table, for the lobby.
  ASSERT_EQ(effectCount(), placeCount + 1);
  // A fixed count as well: adding a row to both the table and the registry still fails here until
  // 102 is raised.
  ASSERT_EQ(effectCount(), 102u);
  const EffectEntry* rows = effectsBegin();
  for (std::size_t i = 0; i < placeCount; ++i) {
    const ExpectedPlace& want = expectedPlaces[i];
    // Labels any failure inside the loop with the row's slug, so a mismatch names the place.
    SCOPED_TRACE(want.slug);
    // ASSERT rather than EXPECT, so a row without a descriptor stops the test before it is
    // dereferenced below.
    ASSERT_NE(rows[i].descriptor, nullptr);
    EXPECT_EQ(rows[i].volume, want.volume);
    EXPECT_STREQ(rows[i].descriptor->slug, want.slug);
    EXPECT_STREQ(rows[i].descriptor->tagline, want.tagline);
    EXPECT_EQ(switchesOf(*rows[i].descriptor), want.switches);
    // The catalogue is searched by slug, not by position, so only its contents are checked here
    // and not its order.
    const CataloguePlace* shown = shownPlace(want.slug);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->displayName, want.shown);
    EXPECT_EQ(shown->volume, want.volume);
  }
  // The lobby sits just past the table. It has volume 0 and switches "covers,ownvideo", and the
  // catalogue does not list it.
  const EffectEntry& lobby = rows[placeCount];
  ASSERT_NE(lobby.descriptor, nullptr);
  EXPECT_STREQ(lobby.descriptor->slug, "lobby");
  EXPECT_EQ(lobby.volume, 0);
  EXPECT_EQ(switchesOf(*lobby.descriptor), "covers,ownvideo");
  EXPECT_EQ(shownPlace("lobby"), nullptr);
}

TEST(EffectRegistry, VolumesHaveTheirCounts) {
  // Indexed by volume. Slot 0 is never compared, because the lobby is counted apart. Volumes 1 to
  // 8 add up to 101 places, which makes 102 rows with the lobby.
  const std::size_t wanted[] = {0, 16, 11, 10, 11, 11, 11, 15, 16};
  std::size_t counted[9] = {};
  const EffectEntry* rows = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    // The range is asserted before counted[rows[i].volume] is written, so a volume outside 0..8
    // stops the test rather than writing past the nine-slot array.
    ASSERT_GE(rows[i].volume, 0);
    ASSERT_LE(rows[i].volume, 8);
    bool lastRow = i + 1 == effectCount();
    // Order is checked between neighbours, skipping the first row (it has none before it) and the
    // last row. The last row is the lobby at volume 0, which would otherwise break the
    // non-decreasing rule.
    if (i > 0 && !lastRow) {
      EXPECT_GE(rows[i].volume, rows[i - 1].volume) << "volumes out of order";
    }
    ++counted[rows[i].volume];
  }
  // The lobby is expected as the very last row and as the only row of volume 0.
  EXPECT_EQ(rows[effectCount() - 1].volume, 0);
  EXPECT_EQ(counted[0], 1u);
  for (int volume = 1; volume <= 8; ++volume) EXPECT_EQ(counted[volume], wanted[volume]) << "volume " << volume;
}

// Every slug must be non-empty, use only a–z and 0–9, and appear once; every tagline must be
// non-null.
TEST(EffectRegistry, SlugsAreUniqueLowerCaseLettersAndDigits) {
  std::set<std::string> seen;
  const EffectEntry* rows = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    ASSERT_NE(rows[i].descriptor, nullptr);
    std::string slug = rows[i].descriptor->slug;
    EXPECT_FALSE(slug.empty());
    for (char c : slug) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << slug;
    // set::insert returns false in .second for a slug already present, which flags the duplicate.
    EXPECT_TRUE(seen.insert(slug).second) << slug << " twice";
    EXPECT_NE(rows[i].descriptor->tagline, nullptr) << slug;
  }
}

// Both directions are checked: usesOwnVideo is nonzero for the lobby and zero for every other row.
TEST(EffectRegistry, OnlyTheLobbyUsesTheProgramsOwnVideo) {
  const EffectEntry* rows = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    EXPECT_EQ(rows[i].descriptor->usesOwnVideo != 0, std::string_view(rows[i].descriptor->slug) == "lobby");
  }
}

TEST(EffectRegistry, FindsBySlugWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* found;  // null: nothing found
  };
  // Matching ignores letter case only. A trailing space, a prefix such as "batca", the empty name,
  // an inner space and the last byte-escaped name must all fail to match.
  const Case cases[] = {
      {"batcat", "batcat"}, {"BatCat", "batcat"}, {"BATCAT", "batcat"}, {"Rectil", "rectil"},
      {"1MM", "1mm"},       {"lobby", "lobby"},   {"batcat ", nullptr}, {"batca", nullptr},
      {"", nullptr},        {"bat cat", nullptr}, {"b\xc3\xa4tcat", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answer is preset to row 5, so the test can tell whether a failed search wrote to it.
    const EffectEntry* sentinel = effectsBegin() + 5;
    const EffectEntry* out = sentinel;
    bool found = findEffect(c.name, out);
    EXPECT_EQ(found, c.found != nullptr);
    if (c.found != nullptr) {
      // effectSlug gives the row's stored lower-case slug, so "BATCAT" and "1MM" report "batcat"
      // and "1mm".
      EXPECT_STREQ(effectSlug(out), c.found);
    } else {
      EXPECT_EQ(out, sentinel) << "a failed search leaves the answer alone";
    }
  }
  const EffectEntry* rectil = nullptr;
  ASSERT_TRUE(findEffect("Rectil", rectil));
  // Rectil is the tenth entry of volume 1 in the table (batcat is 0, … worley 8, rectil 9), so its
  // row pointer is 9 past the start.
  EXPECT_EQ(rectil - effectsBegin(), 9) << "row 10 of volume 1";
}

// effectSlug falls back to "unknown" both for no row and for a default-constructed row.
TEST(EffectRegistry, SlugOfNoRowIsUnknown) {
  EXPECT_STREQ(effectSlug(nullptr), "unknown");
  EffectEntry bare;
  EXPECT_STREQ(effectSlug(&bare), "unknown");
}

TEST(EffectRegistry, EveryRowMayRunHereEvenWithoutTheOverride) {
  // Removes the override variable, so the result depends on the rows alone. Every row, including
  // the large ones, must still be allowed here, and so must no row at all.
  unsetenv("LUM_ANY_MAC");
  EXPECT_TRUE(mayRunHere(nullptr));
  std::size_t large = 0;
  const EffectEntry* rows = effectsBegin();
  for (std::size_t i = 0; i < effectCount(); ++i) {
    EXPECT_TRUE(mayRunHere(&rows[i])) << effectSlug(&rows[i]);
    // Summing the field counts the large rows only while it holds 0 or 1. The three expected are
    // aquarium, fireplace and falls, the table's "large" entries.
    large += rows[i].descriptor->needsLargeMachine;
  }
  EXPECT_EQ(large, 3u);
}

// A factory that makes nothing. placeIsBuilt still accepts a row carrying it, so the check rests
// on both pointers being set and not on what the factory returns.
std::unique_ptr<EffectModule> makeNothing() { return nullptr; }

TEST(EffectRegistry, OnlyARowWithDescriptorAndFactoryIsBuilt) {
  // Only the slug is named; every other descriptor field is value-initialised.
  EffectDescriptor descriptor{.slug = "made"};
  EXPECT_FALSE(placeIsBuilt(nullptr));
  // EffectEntry is built as {descriptor, factory, volume}; each of the first two is left out in
  // turn.
  EffectEntry noFactory{&descriptor, nullptr, 1};
  EXPECT_FALSE(placeIsBuilt(&noFactory));
  EffectEntry noDescriptor{nullptr, makeNothing, 1};
  EXPECT_FALSE(placeIsBuilt(&noDescriptor));
  EffectEntry whole{&descriptor, makeNothing, 1};
  EXPECT_TRUE(placeIsBuilt(&whole));
}

// The catalogue must have eight volumes numbered 1 to 8 in order with these names. It must list
// exactly as many places as the table (101, so no lobby) and return the same object on every call.
TEST(Catalogue, NamesTheEightVolumesAndFilesEveryPlaceButTheLobby) {
  const char* names[] = {"Sonorelume", "Glimmerly", "Duvudazev", "Zidavi",
                         "Zedadori", "Dovuviv Ozavirevo", "Devedod Ezid Oride", "Festoria"};
  const Catalogue& shown = catalogue();
  ASSERT_EQ(shown.volumes.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(shown.volumes[i].number, i + 1);
    EXPECT_STREQ(shown.volumes[i].name, names[i]);
  }
  EXPECT_EQ(shown.places.size(), std::size(expectedPlaces));
  EXPECT_EQ(&catalogue(), &shown) << "built once";
}

// A card source that counts its calls through the int its context points to and fills both fields,
// so the test can see that the context it gave was passed back.
void fillCard(win::StartCard& out, void* context) {
  ++*static_cast<int*>(context);
  out.title = "title";
  out.body = "body";
}

// The lobby card source is kept state. Clearing it at the end also means no source is left behind
// for other tests in the same process.
TEST(LobbyCard, AsksTheKeptSourceWithItsContextUntilTakenAway) {
  win::StartCard card;
  card.title = "untouched";
  // Without a source, lobbyCard answers false and leaves the card as it was. This holds only while
  // no earlier test has left a source set.
  EXPECT_FALSE(lobbyCard(card));
  EXPECT_EQ(card.title, "untouched");
  int calls = 0;
  setLobbyCardSource(fillCard, &calls);
  // With a source set, one lobbyCard call invokes it exactly once and takes its title and body.
  ASSERT_TRUE(lobbyCard(card));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(card.title, "title");
  EXPECT_EQ(card.body, "body");
  setLobbyCardSource(nullptr, nullptr);
  EXPECT_FALSE(lobbyCard(card));
  // Still 1: once removed, the source is not called again, and lobbyCard answers false.
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace lum
