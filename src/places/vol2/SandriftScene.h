#pragma once
// The blocks the sand night's kernels read, and the four nested sheets of sand around the viewpoint. The scene
// (112 bytes) is read by every sand kernel; the frame block (160 bytes) by the turtle kernel and the trace. The
// sheets are rings along the shore: world column c lives in picture column c modulo the sheet's width, so as the
// viewpoint travels only newly exposed columns are baked again.
#include <array>
#include <cstddef>
#include <cstdint>

#include "places/vol2/SandriftWorld.h"

namespace lum {

// The fields between the shore's settings are constants of the sand's look; their names say what the kernels
// use them for.
struct SandriftScene {
  std::uint32_t tracedWidth = 1;
  std::uint32_t tracedHeight = 1;
  std::uint32_t unused0 = 0;
  std::uint32_t frame = 0;  // low 32 bits of the frame index
  std::uint32_t unused1 = 0;
  float clock = 0;  // seconds
  float grainStrength = 0.3f;  // the sparkle of the sand's grains
  float waterClarity = 8.0f;   // metres of water that dim the sand beneath to a third
  float fieldOfView = 45.0f;
  float moonBearing = 11.0f;  // degrees from the view's direction towards the sea, where the moon hangs
  float cloudHeight = 30.0f;
  float exposure = 1.0f;
  float swash = 0.03f;  // metres the water's edge rises and falls
  float grainCell = 0.002f;  // world units a texel of the grain picture
  float shoreTilt = -0.12f;  // the beach's fall towards the sea, height a unit of z
  float viewAngle = 12.0f;
  float zOffset = 0.0f;
  float trackDepth = 0.04f;
  float trackWidth = 0.15f;  // of a flipper's mark
  float spacing = 0.9f;
  float stepLength = 0.04f;
  float shellSize = 0.8f;  // a shell is about nine tenths of this long
  float duneHeight = 3.0f;
  float pitch = -12.0f;  // degrees the view looks down
  float travelSpeed = 0.25f;
  std::uint32_t unused2[3] = {0, 0, 0};

  // The starting values with the shore's settings copied in.
  static SandriftScene from(const SandriftSettings& settings, float clock);
};
static_assert(sizeof(SandriftScene) == 112);
static_assert(offsetof(SandriftScene, clock) == 20);
static_assert(offsetof(SandriftScene, viewAngle) == 60);
static_assert(offsetof(SandriftScene, spacing) == 76);
static_assert(offsetof(SandriftScene, travelSpeed) == 96);

// One sheet as its kernels see it.
struct SandriftSheetBlock {
  std::uint32_t zero = 0;
  float zOrigin = 0;
  float cell = 0;
  float width = 0;
};
static_assert(sizeof(SandriftSheetBlock) == 16);

struct SandriftFrameUniforms {
  std::array<SandriftSheetBlock, 4> sheets{};
  std::array<float, 4> firstX{};   // each sheet's first column times its cell: the world x of that column
  std::array<float, 4> heights{};  // each sheet's rows
  std::array<float, 4> box{};
  std::array<float, 2> sample{};   // the sample's position inside the traced pixel
  float one = 0;
  float unused0 = 0;
  float presence = 0;
  float distance = 0;
  float travel = 0;
  float travelStep = 0;  // this frame's travel, halved
  std::uint32_t turtleCount = 0;
  std::uint32_t unused1[3] = {0, 0, 0};
};
static_assert(sizeof(SandriftFrameUniforms) == 160);
static_assert(offsetof(SandriftFrameUniforms, firstX) == 64);
static_assert(offsetof(SandriftFrameUniforms, box) == 96);
static_assert(offsetof(SandriftFrameUniforms, sample) == 112);
static_assert(offsetof(SandriftFrameUniforms, presence) == 128);
static_assert(offsetof(SandriftFrameUniforms, turtleCount) == 144);

// A sheet's fixed shape: texels across (along the shore) and down, world units a texel, how far ahead it
// reaches, its rows' shift across the shore, and whether it keeps tracks.
struct SandriftSheetShape {
  std::uint32_t width;
  std::uint32_t height;
  float cell;
  float reach;
  float offset;
  bool hasTracks;
};

inline constexpr std::array<SandriftSheetShape, 4> kSandriftSheets{{
    {2048, 2048, 0.002f, 1.9f, 0.6f, true},
    {2048, 2048, 0.006f, 5.9f, 0.2f, true},
    {2048, 1344, 0.024f, 22.0f, -2.0f, false},
    {1024, 512, 0.4f, 200.0f, -87.5f, false},
}};

// The clouds' single level and the reflection's and grain's whole chains.
inline constexpr std::uint64_t kSandriftSkyPictureBytes = 30758240;

std::uint32_t sandriftLevels(const SandriftSheetShape& sheet);
// The bytes of a sheet's pictures with all their levels: eight a texel of the first sand picture, four of the
// second and eight of the tracks.
std::uint64_t sandriftSheetBytes(const SandriftSheetShape& sheet);
// The world z of the sheet's row 0.
float sandriftZOrigin(const SandriftSheetShape& sheet, const SandriftScene& scene);
// The world column of the sheet's first column at the scene's clock.
std::int32_t sandriftStartColumn(const SandriftSheetShape& sheet, const SandriftScene& scene);

// A rectangle of a sheet in world columns and rows: what a bake, a stamp or a level rebuild covers.
struct SandriftRegion {
  std::int32_t firstColumn = 0;
  std::uint32_t columns = 0;
  std::int32_t firstRow = 0;
  std::uint32_t rows = 0;
};
static_assert(sizeof(SandriftRegion) == 16);

// The columns a sheet uncovers when its first column moves from `before` to `after`: at most its width, at the
// end it moved towards; no columns when it did not move.
SandriftRegion sandriftExposedColumns(const SandriftSheetShape& sheet, std::int32_t before, std::int32_t after);
// The part of a sheet's window a mark covers; false when the mark lies wholly outside it.
bool sandriftMarkRegion(const SandriftSheetShape& sheet, std::int32_t startColumn, float zOrigin,
                        const SandriftMark& mark, SandriftRegion& region);
// The region's footprint on each smaller level, from level 1 down while it holds a row; columns are halved
// without being clamped to the level (they wrap like the sheet). Answers how many were written.
std::size_t sandriftLevelRegions(const SandriftSheetShape& sheet, const SandriftRegion& region,
                                 std::array<SandriftRegion, 16>& levels);

}  // namespace lum
