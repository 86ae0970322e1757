#pragma once
// What the program knows of a painting before it reads any file: its framing row (lamp-group styles and painted
// things), the live-thing rows that tie it to its scene functions, and the description gathered from them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "painting/PlaceAssets.h"

namespace lum {

struct ClothCollider;
struct ClothMesh;
struct ClothSettings;
struct Framing;

struct LampGroupStyle {
  std::int32_t kind = 0;  // 0 plain, 1 loudness, 2 low third, 3 middle third, 4 high third, 5 a band division
  float a = 1, b = 1, c = 1;  // weight at level 0, at level 1, when nothing is heard
  std::uint8_t turn = 0, turns = 0;
  float share = 0;
  std::uint8_t flag0 = 0, flag1 = 0, plainPass = 0, switchable = 0;
  float loudestShare = 0;
};

struct ScreenBox {
  std::uint8_t ok = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
using ThingBoxFunction = ScreenBox (*)(const Framing&, float aspect, float pad);
// The factor a painted thing's turn (0..1) gives the one lamp group it drives.
using GroupDriver = float (*)(const Framing&, float phase);
// What a painted thing's fragment is told each frame: its painted area's width over its height.
using PhaseFunction = float (*)(const Framing&);

struct PaintedThingHook {
  std::int32_t thing = -1;
  std::uint8_t kind = 0;
  ThingBoxFunction box = nullptr;
  std::int32_t levels = 6;
  std::uint8_t smoothstep = 0;
  const char* fragment = nullptr;
  std::int32_t valueIndex = -1;  // the first live row's value that turns this thing, or -1
  PhaseFunction phase = nullptr;
  // The painted thing's further live values of the first row: the one told to its fragment in place of the
  // `phase` function's answer, and the first of a pair handed on with it (-1: none).
  std::int32_t phaseSource = -1;
  std::int32_t pairIndex = -1;
};

struct FramingRow {
  const char* name = nullptr;
  std::int32_t groupCount = 0;
  std::array<LampGroupStyle, 16> groups{};
  float gain = 1;
  std::array<PaintedThingHook, 3> hooks{};
  std::int32_t drivenGroup = -1;
  GroupDriver groupDriver = nullptr;
};

// A live-thing row's functions keep their values in the array the painting hands back every frame: `count` of
// them are the row's, and they find their own values of the frame before there.
using LiveFunction = void (*)(float* values, std::uint32_t count, std::span<const float> bands, float dt,
                              const Framing& framing);
// The fuller form, for rows that also follow the sound's samples (`channels` interleaved) and the beat: `beat`
// is the beat tracker's position in beats, `beatLive` whether beats are running, `onset` this frame's onset.
using LiveFullFunction = void (*)(float* values, std::uint32_t count, std::span<const float> wave,
                                  std::int32_t channels, std::span<const float> bands, double beat, bool beatLive,
                                  bool onset, float dt, const Framing& framing);

// How the air blows a cloth this frame, in its thing's own frame: the steady wind, and a gust at a place across
// and up the cloth, its age (it swells until 0 and dies after), how far it reaches and its strength (0: none).
struct ClothBlowing {
  std::array<float, 3> wind{};
  float gustAcross = 0, gustHeight = 0, gustAge = 0, gustReach = 0;
  float gustStrength = 0;
};

// A cloth a live-thing row carries: the scene builds its mesh from the framing and says what it is made of once
// at opening; every frame its live function keeps its nine values, blows it and places what it must stay out of.
using ClothMaker = void (*)(ClothMesh& mesh, const Framing& framing);
using ClothStuff = void (*)(ClothSettings& settings);
using ClothLive = void (*)(float* state, std::span<const float> bands, float dt, const Framing& framing,
                          ClothBlowing& blowing, std::vector<ClothCollider>& colliders);

struct ClothRow {
  std::uint32_t thing = 0;
  ClothMaker maker = nullptr;
  ClothStuff settings = nullptr;
  ClothLive live = nullptr;
  std::int32_t steps = 1;  // the fewest steps of a frame, each a sixtieth of a second
  bool bends = false;
  // The cloth as the eye sees it: the number of its triangle at each pixel of its box, nearest first.
  const char* seenVertex = nullptr;
  const char* seenFragment = nullptr;
  ThingBoxFunction box = nullptr;  // the part of the picture the cloth may cover
  // Its cover, optional: layers of a picture the cloth's own passes draw over.
  const char* coverVertex = nullptr;
  const char* coverFragment = nullptr;
  std::uint32_t coverWidth = 512, coverHeight = 512, coverLayers = 7;
  // On a device that draws with the processor: the fewest steps of a frame (0: as `steps`), and the divisor of the
  // cover's sides.
  std::int32_t processorSteps = 0;
  std::uint32_t processorCoverDivisor = 1;
};

// A painting's live things and the functions that move them; a row without its functions is void.
struct LiveThingRow {
  const char* name = nullptr;
  std::uint32_t thing = 0;
  std::uint32_t valueCount = 0;
  ThingBoxFunction box = nullptr;
  ThingBoxFunction reachBox = nullptr;
  LiveFunction live = nullptr;
  const char* fragment = nullptr;
  const char* castKernel = nullptr;
  const char* castSizeKernel = nullptr;
  LiveFullFunction liveFull = nullptr;
  std::int32_t wakeCount = 0;
  std::int32_t divisor = 1;
  bool castKept = false;
  bool alwaysAwake = false;
  std::int32_t keepCount = 0;
  bool drawnUngathered = false;
  const char* plateKernel = nullptr;
  std::int32_t divisorVariant = 0;
  bool wantsRandomTable = false;
  bool oneAndSmaller = false;
  const char* fragmentVariant = nullptr;
  std::int32_t wakeIndex = -1;
  bool followsTrace = false;
  const ClothRow* cloth = nullptr;
};

struct PaintingDescription {
  const char* name = "";
  const FramingRow* framingRow = nullptr;
  const LiveThingRow* const* liveThingRows = nullptr;
  std::uint64_t liveThingRowCount = 0;
  const char* heldFragment = nullptr;
  std::int32_t heldCount = 0;
  bool shipped = false;
  bool smooths = false;
  bool needsRayHardware = false;
  bool dropsSettledFilms = false;
  double settleValue = 0;
  std::uint64_t raysAtMost = 0;
  std::int32_t composeEvery = 1;
  // On a device that draws with the processor the live rows are drawn by their variant fragments at their variant
  // divisors, as on graphics that ask for them.
  bool variantOnProcessor = false;
  bool swings = false;
  std::int32_t extraCount = 0;
  PlaceAssetList assets{};
};

PaintingDescription& paintingDescription(PaintingDescription& out, const char* name);
const FramingRow* framingRowByName(std::string_view name);
bool paintingHasLiveThings(std::string_view name);
// The k-th row (0 or 1) of the list named as the painting, when it is usable; else none.
const LiveThingRow* paintingRow(std::string_view name, int k, const LiveThingRow* const* rows, std::size_t count);
bool rowUsable(const LiveThingRow& row);
// Whether a painting's live rows are drawn by their variant fragments at their variant divisors: on graphics whose
// flag asks for them, and on a device that draws with the processor where the description asks.
bool drawsRowVariants(const PaintingDescription& description, bool deviceFlag, bool processor);

}  // namespace lum
