#pragma once
// The numbers every carp shader reads each frame, rebuilt whole from the moving pieces: the six streamers, the
// five banners, the walkers in drawing order, the clumps' leans and the boat. Its layout is fixed by the shaders,
// so every field's offset is checked here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "painting/CarpBanner.h"
#include "painting/CarpBoat.h"
#include "painting/CarpClumps.h"
#include "painting/CarpStreamer.h"
#include "painting/CarpWalkers.h"

namespace lum {

inline constexpr int kCarpChains = 6;
inline constexpr int kCarpBanners = 5;

// Where a streamer flies: its pole, the body's thickness and shade, its mouth's picture place and size.
struct CarpChainPlace {
  std::array<float, 2> poleFoot, poleTop;
  float thickness, shade;
  std::array<float, 2> anchor;
  float scale;
  const CarpStreamerStyle* style;
};

// Five streamers that fill with wind, the large one in front fourth, and a plain one on the middle carp's pole.
inline constexpr std::array<CarpChainPlace, kCarpChains> kCarpChainPlaces{{
    {{-1.2f, -0.16f}, {-1.2f, -0.02f}, 0.09f, 0.6f, {-1.2010801f, -0.0218f}, 0.1278f, &kCarpStyle},
    {{1.3f, -0.2f}, {1.3f, 0.05f}, 0.13f, 0.8f, {1.29844f, 0.0474f}, 0.1846f, &kCarpStyle},
    {{-0.365f, -0.3f}, {-0.365f, 0.11f}, 0.15f, 0.8f, {-0.3668f, 0.057f}, 0.213f, &kCarpStyle},
    {{0.86f, -0.32f}, {0.86f, 0.14f}, 0.19f, 0.9f, {0.85772f, 0.1362f}, 0.2698f, &kCarpStyle},
    {{0.52f, -1.05f}, {0.52f, 0.79f}, 1.0f, 1.0f, {0.508f, 0.77f}, 1.42f, &kCarpStyle},
    {{-0.365f, 0.104f}, {-0.365f, 0.104f}, 0.16f, 1.0f, {-0.365f, 0.104f}, 0.16f, &kBannerStyle},
}};

struct CarpChainRecord {
  std::array<float, 8> constants;  // pole foot, pole top, thickness, shade, two zeros
  std::array<float, kCarpPoints> x, y, fill;
};

struct CarpBoatRecord {
  float roll, heave, placeX, placeY, size, facing, lean, poleReach, poleLift, glide, poleFootX, beatShare;
};

struct CarpSceneBlock {
  std::array<CarpChainRecord, kCarpChains> chains;
  std::array<std::array<float, kBannerRecordBytes / 4>, kCarpBanners> banners;
  float walkerCount;
  std::array<float, 3> afterCount;
  std::array<std::array<float, 24>, kCarpWalkers> walkers;
  std::array<float, kCarpClumps> leans;
  std::array<float, 3> afterLeans;
  CarpBoatRecord boat;
};

static_assert(sizeof(CarpChainRecord) == 332);
static_assert(sizeof(CarpSceneBlock) == 8424);
static_assert(offsetof(CarpSceneBlock, banners) == 1992);
static_assert(offsetof(CarpSceneBlock, walkerCount) == 4472);
static_assert(offsetof(CarpSceneBlock, walkers) == 4488);
static_assert(offsetof(CarpSceneBlock, leans) == 8328);
static_assert(offsetof(CarpSceneBlock, boat) == 8376);
static_assert(offsetof(CarpSceneBlock, boat) + offsetof(CarpBoatRecord, size) == 8392);
static_assert(offsetof(CarpSceneBlock, boat) + offsetof(CarpBoatRecord, beatShare) == 8420);

// A streamer's record: its pole, and its points and fills in picture places.
CarpChainRecord carpChainRecord(const CarpStreamer& chain, const CarpChainPlace& place);
// The boat's record: where it floats, which way it faces, its glide and how far into its bar.
CarpBoatRecord carpBoatRecord(const CarpBoat& boat);
// Writes the active walkers, higher in the picture first, and their number; records past them keep what they held.
void packCarpWalkers(CarpSceneBlock& block, const std::array<CarpWalker, kCarpWalkers>& walkers);

}  // namespace lum
