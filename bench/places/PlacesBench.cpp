// Times places' whole frames on a device without a window, as the program runs them, onto a screen of 1280 by
// 720: the live place's advance over a click track heard through the analysis pump, the place's passes and the
// program's screen pass, then the output pass onto an 8-bit screen. Threadwell is timed with its picture at
// the whole screen's size and at the picture scales the program falls to (62.5 % and 37.5 %, stretched by the
// output pass); every other place in the table at the whole size, some also at a smaller picture (the Catch
// draws the corner its machine tier affords, stretched by its compose pass; the Wild Turkeys time once their
// field is baked, the Fireplace once its light map is, the Skating Pond also at rest, handed a finished picture of
// its film; Sports both over the clicks, which it takes for silence, and hearing a song, its cards showing a place
// drawn through the projector; places asking for pictures run with none chosen).
// The reference is an empty frame with only the output pass copying a picture of the screen's size. Rows are
// timed in alternating blocks, two frames in flight as the presenter keeps them, in wall and CPU time, each as a
// ratio to the reference.
//   lum-bench-places [frames a block] [blocks] [place names…]
// With names, only their rows (and Threadwell's whole frame, for the scales' comparison) are timed.
//   lum-bench-places --table [frames first] [frames a block] [blocks] [place names…]
// times every built place (or those named) each in a process of its own, after its first 600 frames, and prints
// one line a place sorted by the CPU ratio to the empty frame (see PlaceTable.h).
// VK_DRIVER_FILES chooses the graphics; lavapipe when unset.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effect/LivePlace.h"
#include "effect/RaysCheck.h"
#include "os/PangoText.h"
#include "places/BuiltPlaces.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/OffscreenOutput.h"
#include "render/vulkan/VulkanDevice.h"
#include "PlaceTable.h"
#include "SettledShipment.h"
#include "support/BenchDevice.h"
#include "support/FrameCosts.h"
#include "support/TimedPlace.h"

namespace {

using namespace lum;

constexpr PixelSize kScreen{1280, 720};

struct TimedRow {
  const char* slug;  // empty for the lobby
  PixelSize picture;
  const char* what;
  // A variable the place is opened with, as "NAME=value", or none.
  const char* setting = nullptr;
  // Frames drawn before the timing starts, for a place that bakes over its first frames.
  int framesBefore = 0;
  // A traced place handed a finished picture of its film before those frames, so it is timed at rest.
  bool atRest = false;
  // The place hears a song rather than the clicks (which are too short to count as sound to some places).
  bool song = false;
};

// Threadwell's three rows come first: the scales' comparison reads rows 1 and 3.
constexpr TimedRow kRows[] = {
    {"threadwell", kScreen, "Threadwell, the whole frame"},
    {"threadwell", {800, 450}, "Threadwell, a picture of 800 by 450"},
    {"threadwell", {480, 270}, "Threadwell, a picture of 480 by 270"},
    {"", kScreen, "the lobby, the whole frame"},
    {"spark", kScreen, "the Spark, the whole frame"},
    {"passion", kScreen, "Passion, the whole frame"},
    {"sports", kScreen, "Sports, the whole frame, its crowd raising the silence message", nullptr, 240},
    {"sports", kScreen, "Sports, the whole frame, its cards showing Passion drawn through the projector", nullptr, 150,
     false, true},
    {"catch", kScreen, "the Catch, the whole frame"},
    {"turkeys", kScreen, "the Wild Turkeys, the whole frame"},
    {"toyblocks", kScreen, "the building blocks, the whole frame"},
    {"geese", kScreen, "the geese, the whole frame"},
    {"cranberry", kScreen, "the Cranberry Harvest, the whole frame"},
    {"checkmead", kScreen, "Checkmead, the whole frame"},
    {"checkmead", {640, 360}, "Checkmead, a picture of 640 by 360"},
    {"sandrift", kScreen, "Sandrift, the whole frame"},
    {"sandrift", {640, 360}, "Sandrift, a picture of 640 by 360"},
    {"camping", kScreen, "Camping, the whole frame"},
    {"camping", {640, 360}, "Camping, a picture of 640 by 360"},
    {"ringstacker", kScreen, "the ring stacker, the whole frame"},
    {"carousel", kScreen, "the little carousel, the whole frame"},
    {"xylophone", kScreen, "the little xylophone, the whole frame"},
    {"littletrain", kScreen, "the little train, the whole frame"},
    {"shapesorter", kScreen, "the shape sorter, the whole frame"},
    {"talkinganimals", kScreen, "the talking animals, the whole frame"},
    {"rattles", kScreen, "the rattles, the whole frame"},
    {"marblewall", kScreen, "the marble wall, the whole frame"},
    {"fireengines", kScreen, "the fire engines, the whole frame"},
    {"beadmaze", kScreen, "the bead maze, the whole frame"},
    {"backhoe", kScreen, "the backhoe in the sandpit, the whole frame"},
    {"dinosaur", kScreen, "the dinosaur at its lake, the whole frame"},
    {"latchboard", kScreen, "the latch board, the whole frame"},
    {"littledoors", kScreen, "the little doors, the whole frame"},
    {"batcat", kScreen, "BatCat, the whole frame"},
    {"braid", kScreen, "the Braid, the whole frame"},
    {"nebula", kScreen, "Nebula, the whole frame"},
    {"swoop", kScreen, "Swoop, the whole frame"},
    {"razoz", kScreen, "Razoz, the whole frame"},
    {"worley", kScreen, "Worley, the whole frame"},
    {"rectil", kScreen, "Rectil, the whole frame"},
    {"burble", kScreen, "Burble, the whole frame"},
    {"ruravudedivore", kScreen, "Rurav Udedivore, the whole frame, its surface built on the graphics chip"},
    {"ruravudedivore", kScreen, "Rurav Udedivore, its surface built by the processor", "LUM_WIRE_CPU=1"},
    {"ruravudedivore", kScreen, "Rurav Udedivore, smeared on the processor", "LUM_WIRE_SMEAR_CPU=1"},
    {"shellfield", kScreen, "the Shellfield, the whole frame"},
    {"sun", kScreen, "Derizid Evi, the whole frame"},
    {"sun", kScreen, "Derizid Evi, the star drawn at full size", "LUM_SUN_SCALE=1"},
    {"sun", kScreen, "Derizid Evi, the star drawn at its smallest", "LUM_SUN_SCALE=0.43"},
    {"narrows", kScreen, "the Narrows, the whole frame"},
    {"plaza", kScreen, "the Toll Plaza, the whole frame"},
    {"crossing", kScreen, "the Crossing, at the size the rightsizer chose"},
    {"crossing", kScreen, "the Crossing, its street worked out every frame", "LUM_CROSSING_STREET_LIVE=1"},
    {"arrival", kScreen, "1906, at the size the rightsizer chose"},
    {"arrival", kScreen, "1906, drawn at half size each way", "LUM_ARRIVAL_DIVISOR=2"},
    {"sea", kScreen, "the Sea, the whole frame"},
    {"dancing", kScreen, "Dancing, the whole frame"},
    {"locomotive", kScreen, "the Steam Train, the whole frame"},
    {"locomotive", kScreen, "the Steam Train, beside the engine", "LUM_LOCO_VIEW=0"},
    {"locomotive", kScreen, "the Steam Train, beside the engine in one pass",
     "LUM_LOCO_VIEW=0 LUM_LOCO_HAZE_DIVISOR=0"},
    {"formation", kScreen, "the Formation, the whole frame"},
    {"formation", kScreen, "the Formation, its smoke drawn whole", "LUM_FORMATION_SMOKE_WHOLE=1"},
    {"rain", kScreen, "Rain, the whole frame"},
    {"kit", kScreen, "the Kit, the whole frame"},
    {"kit", kScreen, "the Kit, a pool of one particle", "LUM_KIT_PARTICLES=1"},
    {"1mm", kScreen, "1MM, the whole frame"},
    {"1mm", kScreen, "1MM, a flock of one particle", "LUM_OLDFRIENDS_PARTICLES=1"},
    {"fireknot", kScreen, "Fireknot, the whole frame"},
    {"cave", kScreen, "the Cave, the whole frame after its wall is baked", "LUM_CAVE_BAKE_PIXELS=1000000"},
    {"lilywater", kScreen, "Lilywater, the whole frame with its droplets in flight"},
    {"cheese", kScreen, "Fortress Fromage, the whole frame after its scenery is baked"},
    {"brooklyn", kScreen, "Brooklyn, the whole frame"},
    {"calderine", kScreen, "Calderine y Urnella, the whole frame after its terrace is baked"},
    {"falls", kScreen, "the Falls, the whole frame"},
    {"falls", kScreen, "the Falls, a sheet of 32 columns", "LUM_CASCADE_COLUMNS=32"},
    {"murmur", kScreen, "Murmur, 150,000 birds, the whole frame", "LUM_MURMUR_PARTICLES=150000"},
    {"orchard", kScreen, "the Orchard in the Wind, the whole frame"},
    {"orchard", {320, 180}, "the Orchard in the Wind, a picture of 320 by 180"},
    {"aquarium", kScreen, "the Aquarium, traced at half size", "LUM_AQUARIUM_SCALE=2"},
    {"carny", kScreen, "Carny, the whole frame"},
    {"clones", kScreen, "Dance of the Clones, the whole frame"},
    {"cousins", kScreen, "Cousins at the Movies, the whole frame"},
    {"cousins", {640, 360}, "Cousins at the Movies, a picture of 640 by 360"},
    {"papyrus", kScreen, "the Papyrus Marsh, the whole frame"},
    {"carp", kScreen, "the Carp Streamer, the moving tiles over its kept print"},
    {"carp", kScreen, "the Carp Streamer, the whole print drawn every frame", "LUM_CARP_WHOLE=1"},
    {"fireplace", kScreen, "the Fireplace, its light map baked, the whole frame", nullptr, 260},
    {"coach", kScreen, "the Coach, the whole frame, in its first minute"},
    {"coach", {640, 480}, "the Coach, a picture of 640 by 480, in its first minute"},
    {"flightdeck", kScreen, "the Flight Deck, the whole frame, in its first minute"},
    {"flightdeck", {640, 480}, "the Flight Deck, a picture of 640 by 480, in its first minute"},
    {"station", kScreen, "the Filling Station, the whole frame, in its first minute"},
    {"station", {640, 480}, "the Filling Station, a picture of 640 by 480, in its first minute"},
    {"departure", kScreen, "the Zurevadiv Uzazi, the whole frame, in its first minute"},
    {"departure", {640, 480}, "the Zurevadiv Uzazi, a picture of 640 by 480, in its first minute"},
    {"skating", kScreen, "the Skating Pond, the whole frame, in its first minute"},
    {"skating", {600, 400}, "the Skating Pond, a picture of 600 by 400, in its first minute"},
    {"skating", kScreen, "the Skating Pond, the whole frame, at rest", nullptr, 2, true},
    {"woodfire", kScreen, "the Hearth, the whole frame, settled at its lower tier", "LUM_WOODFIRE_TIER=lower", 11},
    {"terminal", kScreen, "Terminal B, the whole frame, in its first minute"},
    {"terminal", {640, 480}, "Terminal B, a picture of 640 by 480, in its first minute"},
    {"clothesline", kScreen, "the Clothesline, the whole frame"},
    {"clothesline", kScreen, "the Clothesline, without its grass", "LUM_LINE_SKIP=grass"},
    {"clothesline", kScreen, "the Clothesline, its washing not stepped", "LUM_LINE_SKIP=solver"},
    {"orchestra", kScreen, "the Orchestra, the whole frame, its hall baked", nullptr, 40},
    {"skyline", kScreen, "the Skyline, the whole frame drawn at full size", "LUM_SKYLINE_DIVISOR=1"},
    {"skyline", kScreen, "the Skyline, drawn at half size each way", "LUM_SKYLINE_DIVISOR=2"},
    {"hamster", kScreen, "the Hamsters, the whole frame, the bedroom baked", nullptr, 14},
    {"hamster", kScreen, "the Hamsters, the live things at half size", "LUM_HAMSTER_LIVE_DIVISOR=2", 14},
    {"sheep", kScreen, "the Sheep, the whole frame, its land map and view baked, its budget measured", nullptr, 80},
    {"balloons", kScreen, "the Balloons, the whole frame, its land map and view baked, its budget measured", nullptr,
     80},
    {"express", kScreen, "the Express, the whole frame, its compartment traced"},
    {"jigsaw", kScreen, "the Jigsaw, the whole frame, its pieces showing the Sheep drawn inside it", nullptr, 30},
    {"mist", kScreen, "the Mist Screen, the whole frame, its sheet stepped and its lamp showing the Sheep", nullptr, 10},
    {"frost", kScreen, "Frost, the whole frame, the glass growing as fast as the music lets it"},
    {"wheel", kScreen, "the Potter's Wheel, the whole frame, in its first minute, the pot drawn over it"},
};

// Sets each "NAME=value" of a row's setting, or unsets them all again.
void applySetting(const char* setting, bool set) {
  if (!setting) return;
  std::istringstream words(setting);
  std::string word;
  while (words >> word) {
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (set) {
      setenv(name.c_str(), word.substr(equals + 1).c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

bool chosen(const TimedRow& row, int argc, char** argv) {
  if (argc <= 3 || (row.picture == kScreen && std::strcmp(row.slug, "threadwell") == 0)) return true;
  return std::any_of(argv + 3, argv + argc, [&](const char* name) { return std::strcmp(name, row.slug) == 0; });
}

}  // namespace

// The table's three numbers, each read where the argument is a whole number; answers how many were read.
int tableNumbers(int argc, char** argv, int (&numbers)[3]) {
  int read = 0;
  while (read < 3 && 2 + read < argc && std::isdigit(static_cast<unsigned char>(argv[2 + read][0]))) {
    numbers[read] = std::atoi(argv[2 + read]);
    ++read;
  }
  return read;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--table") == 0) {
    int numbers[3] = {600, 20, 6};
    const int read = tableNumbers(argc, argv, numbers);
    if (numbers[0] < 0 || numbers[1] <= 0 || numbers[2] <= 0) {
      std::fprintf(stderr, "bench-places: the frames first, the frames a block and the blocks must be whole numbers\n");
      return 1;
    }
    return bench::placeTable(numbers[0], numbers[1], numbers[2], argc - 2 - read, argv + 2 + read);
  }
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20;
  const int blocks = argc > 2 ? std::atoi(argv[2]) : 6;
  if (frames <= 0 || blocks <= 0) {
    std::fprintf(stderr, "bench-places: the frames a block and the blocks must be positive whole numbers\n");
    return 1;
  }
  setenv("LUM_FIXED_SEEDS", "1", 1);
  std::unique_ptr<RenderDevice> device = bench::makeBenchDevice("bench-places");
  if (!device) return 1;
  // Kernels and ray structures attached as the program attaches them, for the places that trace.
  const win::RaysCheck rays(static_cast<vulkan::VulkanDevice&>(*device), bench::buildFolder() + "/Shaders");
  std::string why;
  std::unique_ptr<vulkan::OffscreenOutput> output = vulkan::OffscreenOutput::make(*device, why);
  if (!output) {
    std::fprintf(stderr, "bench-places: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<TextRasterizer> text = os::PangoText::make(why);
  if (!text) std::fprintf(stderr, "bench-places: the lobby goes without its words: %s\n", why.c_str());
  if (!providePlaceMakers(builtPlaceMakers())) return 1;
  win::LivePlace::Services services;
  services.text = text.get();

  std::vector<std::unique_ptr<bench::TimedPlace>> places;
  // Each holds its shipped folder until the frames are timed.
  std::vector<std::unique_ptr<bench::SettledShipment>> shipments;
  std::vector<const char*> labels;
  std::vector<bool> atRest;
  for (const TimedRow& row : kRows) {
    if (!chosen(row, argc, argv)) continue;
    const EffectEntry* entry = nullptr;
    if (*row.slug == '\0') {
      entry = &lobbyPlace();
    } else if (!findEffect(row.slug, entry)) {
      std::fprintf(stderr, "bench-places: %s is not in the registry\n", row.slug);
      return 1;
    }
    if (row.atRest) shipments.push_back(std::make_unique<bench::SettledShipment>());
    applySetting(row.setting, true);
    places.push_back(bench::timedPlace(*entry, *device, services, kScreen, row.picture, "bench-places"));
    applySetting(row.setting, false);
    if (!places.back()) return 1;
    if (row.song) bench::playSong(*places.back());
    if (row.atRest) {
      shipments.back()->opened();
      if (!shipments.back()->ship(*places.back()->place, row.picture, why)) {
        std::fprintf(stderr, "bench-places: %s cannot be timed at rest: %s\n", row.slug, why.c_str());
        return 1;
      }
    }
    if (row.framesBefore > 0) {
      bool failedBefore = false;
      std::string whyBefore;
      bench::timeFrames(*device, bench::wholeFrame(*places.back(), *output, kScreen, failedBefore, whyBefore),
                        row.framesBefore, 2);
      if (failedBefore) {
        std::fprintf(stderr, "bench-places: %s could not draw its first frames: %s\n", row.slug, whyBefore.c_str());
        return 1;
      }
    }
    if (row.atRest && !bench::SettledShipment::atRest(*places.back()->place, why)) {
      std::fprintf(stderr, "bench-places: %s is not at rest: %s\n", row.slug, why.c_str());
      return 1;
    }
    labels.push_back(row.what);
    atRest.push_back(row.atRest);
  }

  bool failed = false;
  std::vector<bench::CostRow> rows;
  rows.push_back({"empty frame with the output pass", [&](vulkan::Frame& frame) {
                    failed = failed || !output->add(frame, places[0]->place->picture(), kScreen, nullptr, why);
                  }});
  for (std::size_t i = 0; i < places.size(); ++i) {
    rows.push_back({labels[i], bench::wholeFrame(*places[i], *output, kScreen, failed, why)});
  }
  std::printf("%s, %d blocks of %d frames a row, a screen of %u by %u\n", device->facts().deviceName.c_str(), blocks,
              frames, kScreen.width, kScreen.height);
  const std::vector<bench::FrameCost> costs = bench::timeInBlocks(*device, rows, frames, blocks);
  if (failed) {
    std::fprintf(stderr, "bench-places: a frame could not be filled: %s\n", why.c_str());
    return 1;
  }
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (atRest[i] && !bench::SettledShipment::atRest(*places[i]->place, why)) {
      std::fprintf(stderr, "bench-places: %s did not stay at rest: %s\n", labels[i], why.c_str());
      return 1;
    }
  }
  bench::printCosts(rows, costs, 0);
  if (argc <= 3) {
    std::printf("Threadwell at 480 by 270 against 1280 by 720: %.0f%% of the wall time, %.0f%% of the CPU time\n",
                100.0 * costs[3].wallMs / costs[1].wallMs, 100.0 * costs[3].cpuMs / costs[1].cpuMs);
  }
  return 0;
}
