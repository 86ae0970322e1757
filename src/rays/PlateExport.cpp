/*
 * Writes a place's plate into folder.making. The first group's bake traces the first surface and
 * the turned lines once. Short-lived bakes in plate modes then trace the lamp list, a shadow map
 * for each lamp, and each group's light layers and probe grid, reading every result back from the
 * device and writing it as a layer. raysKeepPlate runs these steps in order, and each runs only
 * while every step before it has succeeded: the probe grid is bounded by the surface's positions,
 * and far lamps' shadow maps are bounded by that grid. Once plate.txt is written, placePlateFolder
 * clears the old plate and renames the working folder into place; when any step fails, the working
 * folder is removed and any removable old plate goes too.
 */
#include "rays/PlateExport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "os/Files.h"
#include "os/Log.h"

namespace lum {

namespace {

namespace fs = std::filesystem;

// The probes are traced until each pixel holds this many rays; the logs count them as ways.
constexpr int kProbeWays = 4096;
// A point lamp's cube lays six faces of this side next to each other, so its map is 3072 by 512
// pixels.
constexpr std::uint32_t kCubeSide = 512;
// A far lamp's map is a square of 2048 by 2048 pixels.
constexpr std::uint32_t kFarSide = 2048;
// These are the probe grid's counts a side; plateProbeGrid gives no grid when any count is below
// 2.
constexpr int kGridX = 16, kGridY = 8, kGridZ = 16;
// Each probe takes this many pixels of a row in the probes' picture, and each of those pixels
// holds one term in red, green and blue.
constexpr int kTerms = 9;
constexpr double kPlateTimeStep = 1e-6;
// A submission aims at this many pixel-passes, 2^20; passesASubmission divides it by a picture's
// pixels.
constexpr std::uint64_t kPixelsASubmission = std::uint64_t{1} << 20;
constexpr std::uint64_t kMostPassesASubmission = 64;


// This is true for plate.txt and for .f16 and .f32 layers, even while they carry a .new ending:
// "depth.f32.new" is cut to "depth.f32". plateFolderRemovable refuses any folder holding other
// names.
bool isPlateFile(const std::string& name) {
  auto plateName = [](std::string_view n) { return n == "plate.txt" || n.ends_with(".f16") || n.ends_with(".f32"); };
  if (name.ends_with(".new")) return plateName(std::string_view(name).substr(0, name.size() - 4));
  return plateName(name);
}

// The settings every temporary bake traces with: one ray a pixel, one whole sweep a pass, and no window of rays,
// past which passes would add none and a layer traced to its rays a pixel would never end.
RaysPassSettings plateSettings(const RaysPassSettings& group) {
  RaysPassSettings settings = group;
  settings.raysPerPass = 1;
  settings.divisor = 1;
  settings.pixelBudget = 0;
  settings.limitByRays = 0;
  settings.smooth = 0;
  settings.raysWindow = 0;
  return settings;
}

// Makes a bake that traces in plate mode `kind` with eight parameters. An empty `drawn` passes no
// fragment name. The result is null when creation fails.
std::unique_ptr<RaysBake> temporaryBake(RenderDevice* device, const char* traceFragment, const std::string& drawn,
                                        int kind, const std::array<float, 8>& params) {
  auto bake = std::make_unique<RaysBake>();
  if (!bake->create(device, traceFragment, RaysSmoothing{}, drawn.empty() ? nullptr : drawn.c_str())) return nullptr;
  bake->develops = false;
  bake->plateLightKind = kind;
  bake->plateParams = params;
  return bake;
}

// The returned function holds references to bake, group, binds and traced, so it must run while
// they live; raysPlateDrawn runs it at once inside runNow. traced receives the result of the
// single encode.
std::function<void(const FrameEncoder&)> encoderOf(RaysBake& bake, const RaysPassSettings& settings,
                                                   const RaysPlateGroup& group, const RaysPassBinds& binds,
                                                   float aspect, bool& traced) {
  return [&bake, settings, &group, &binds, aspect, &traced](const FrameEncoder& encoder) {
    traced = bake.encode(encoder, settings, aspect, kPlateTimeStep, group.uniforms,
                         static_cast<std::size_t>(group.uniformBytes), binds);
  };
}

// How many passes of a layer go to the device in one submission.  Each submission is waited for, and that wait
// costs the same whatever the picture's size, so the probes' small grid, traced in 4096 passes, was paying it
// 4096 times.  The passes are the same, in the same order; only the waits between them go.
std::uint64_t passesASubmission(std::uint32_t width, std::uint32_t height) {
  // The max with 1 keeps an empty picture from dividing by zero. Worked: 1920x1080 is 2,073,600
  // pixels, and 2^20 divided by that is 0, which clamps up to 1. The 16x8x16 probe picture is 144
  // by 128, or 18,432 pixels, so 56 passes go in each submission and 4096 ways take 74
  // submissions.
  const std::uint64_t pixels = std::max<std::uint64_t>(std::uint64_t{width} * height, 1);
  return std::clamp<std::uint64_t>(kPixelsASubmission / pixels, 1, kMostPassesASubmission);
}

// Traces `bake` to `rays` a pixel, several passes a submission; false (logged) when a pass fails.
bool traceToRays(RenderDevice* device, const void* queue, RaysBake& bake, const RaysPassSettings& settings,
                 const RaysPlateGroup& group, const RaysPassBinds& binds, std::uint32_t width, std::uint32_t height,
                 std::uint64_t rays, std::string_view what, int n, const char* unit) {
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const std::uint64_t most = passesASubmission(width, height);
  // Each round of this loop is one submission. `done` keeps the count from before the round so
  // raysPlatePass can report progress.
  while (bake.progress.raysPerPixel < rays) {
    const std::uint64_t done = bake.progress.raysPerPixel;
    std::uint64_t stuckAt = 0;
    bool stuck = false;
    const auto encode = [&](const FrameEncoder& encoder) {
      // A pass that fails, or that leaves raysPerPixel where it was, ends the batch. stuckAt keeps
      // the count that pass started from, for the log.
      for (std::uint64_t pass = 0; pass < most && !stuck && bake.progress.raysPerPixel < rays; ++pass) {
        stuckAt = bake.progress.raysPerPixel;
        const bool traced = bake.encode(encoder, settings, aspect, kPlateTimeStep, group.uniforms,
                                        static_cast<std::size_t>(group.uniformBytes), binds);
        stuck = !traced || bake.progress.raysPerPixel <= stuckAt;
      }
    };
    // The batch is encoded only inside this call, so stuck is read after it returns: a device
    // failure is reported first, and a stuck pass only after the device has finished.
    if (!raysPlatePass(device, queue, encode, width, height, what, n, done, rays, unit)) return false;
    if (stuck) {
      logErr("plate: %.*s of group %d: a pass was not traced, at %llu of %llu %s.\n", static_cast<int>(what.size()),
             what.data(), n, static_cast<unsigned long long>(stuckAt), static_cast<unsigned long long>(rays), unit);
      return false;
    }
  }
  return true;
}

// Drops every fourth float, turning RGBA pixels into RGB; a trailing group of fewer than four
// floats is dropped.
std::vector<float> colourOnly(const std::vector<float>& rgba) {
  std::vector<float> rgb;
  rgb.reserve(rgba.size() / 4 * 3);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return rgb;
}

// Turned rays hold 7 floats a pixel with the distance last, and -1 means no turn. This is true
// when any distance is 0 or more, and that decides whether the reflect or through layers exist at
// all.
bool anyReaches(const std::vector<float>& rays) {
  for (std::size_t i = 6; i < rays.size(); i += 7) {
    if (rays[i] >= 0) return true;
  }
  return false;
}

// Returns true when nothing is there or the folder was removed. A folder that plateFolderRemovable
// refuses is left in place, and false is returned.
bool removeFolderWhole(const std::string& folder) {
  std::error_code error;
  if (!fs::exists(folder, error)) return true;
  if (!plateFolderRemovable(folder)) return false;
  fs::remove_all(folder, error);
  return !error;
}

// The shadow record of a lamp, or false when a far lamp has no grid to bound its map.
bool shadowOf(const RaysPlateLamp& lamp, const RaysPlateProbeGrid& grid, RaysPlateShadow& shadow) {
  // Kind 0 is a point lamp. Its cube is centred on the lamp's point, with side 512, width 3072 and
  // height 512.
  shadow = {};
  if (lamp.lampKind == 0) {
    shadow.eye[0] = shadow.centre[0] = lamp.x;
    shadow.eye[1] = shadow.centre[1] = lamp.y;
    shadow.eye[2] = shadow.centre[2] = lamp.z;
    shadow.side = static_cast<float>(kCubeSide);
    shadow.width = 6 * kCubeSide;
    shadow.height = kCubeSide;
    return true;
  }
  // A far lamp needs the probe grid's box to bound its map; with no grid, no shadow can be made.
  if (grid.countX == 0 || grid.countY == 0 || grid.countZ == 0) return false;
  const float way[3] = {lamp.x, lamp.y, lamp.z};
  float extent = 0;
  for (int k = 0; k < 3; ++k) extent += (grid.high[k] - grid.low[k]) * (grid.high[k] - grid.low[k]);
  // r is half the box's diagonal, and at least 0.001. Worked: for a box from (0,0,0) to (4,4,2)
  // the diagonal is 6, so r is 3. The eye then sits 6 along the lamp's way from the centre, reach
  // is -3 times the way, and the square is 6 wide. parsePlateLamps has already made the way unit
  // length.
  const float r = std::max(0.001f, std::sqrt(extent) / 2);
  for (int k = 0; k < 3; ++k) {
    shadow.eye[k] = shadow.centre[k] = (grid.low[k] + grid.high[k]) / 2 + 2 * r * way[k];
    shadow.reach[k] = -r * way[k];
  }
  shadow.side = static_cast<float>(kFarSide);
  shadow.parallel = 1;
  shadow.halfWidth = r;
  shadow.width = shadow.height = kFarSide;
  return true;
}

// Returns true, after logging, when any pixel meeting a thing (object above 1.5, so neither
// nothing nor sky) has a normal shorter than 0.5. The negated test also catches a NaN length.
// first is a row-major index that the width splits into x and y.
bool facesNoWay(const std::string& place, const RaysPlateSurface& surface) {
  const std::uint64_t pixels = surface.object.size();
  std::uint64_t count = 0, first = 0;
  for (std::uint64_t i = 0; i < pixels; ++i) {
    const float* n = surface.normal.data() + 3 * i;
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (surface.object[i] > 1.5f && !(length > 0.5f)) {
      if (count++ == 0) first = i;
    }
  }
  if (count == 0) return false;
  const auto w = static_cast<std::uint64_t>(surface.width);
  logErr("plate: %s: %zu pixels meet a surface that tells no way it faces, the first at (%zu, %zu), thing %d: its "
         "shape's distance is flat where it is met; mend the shape, as the Parasol's veil was (finding 232).  No "
         "plate written.\n",
         place.c_str(), static_cast<std::size_t>(count), static_cast<std::size_t>(first % w),
         static_cast<std::size_t>(first / w), static_cast<int>(surface.object[first] + 0.5f));
  return true;
}

// The shadow pictures of every lamp, written, and their lines of plate.txt; false when the plate fails.
bool keepShadows(RenderDevice* device, const void* queue, const std::string& working, const std::string& place,
                 const char* traceFragment, const RaysPlateGroup& group, const RaysPassBinds& binds,
                 const RaysPlateProbeGrid& grid, std::string& text) {
  // This draw is 64 by 1 pixels, so 256 floats, read as up to 64 records of x, y, z and kind.
  const std::vector<float> list =
      raysPlateDrawn(device, queue, traceFragment, group, binds, 7, RaysPlateShadow{}, 64, 1);
  bool wrong = false;
  const std::vector<RaysPlateLamp> lamps = parsePlateLamps(list, wrong);
  // An empty list means the draw failed. wrong means a record was malformed or the list lacked its
  // closing record.
  const char* reason = list.empty() ? "its lamps could not be asked for"
                       : wrong      ? "its shader names a lamp wrongly"
                       : lamps.empty() ? "its shader names no lamps" : nullptr;
  if (reason != nullptr) {
    logErr("plate: %s: %s, so it has no shadow maps and no plate is written; its shader names its fixed lamps in "
           "raysPlateLamp, beside its raysLampOn (shaders/RaysKit).\n",
           place.c_str(), reason);
    return false;
  }
  for (std::size_t l = 0; l < lamps.size(); ++l) {
    const RaysPlateLamp& lamp = lamps[l];
    // Shadows are numbered from 1, and plateShadowLine writes a line for each one with the same
    // number.
    const std::string name = "shadow_" + std::to_string(l + 1);
    RaysPlateShadow shadow;
    if (!shadowOf(lamp, grid, shadow)) {
      logErr("plate: %s: its picture sees too little of the place to bound a far lamp's map; no plate is written.\n",
             place.c_str());
      return false;
    }
    const std::vector<float> drawn =
        raysPlateDrawn(device, queue, traceFragment, group, binds, 6, shadow, shadow.width, shadow.height);
    std::vector<float> distances;
    distances.reserve(drawn.size() / 4);
    std::uint64_t buried = 0;
    // Only the first float of each RGBA pixel is kept, as the distance. Distances from 0 up to
    // 0.01 count as buried.
    for (std::size_t i = 0; i < drawn.size(); i += 4) {
      distances.push_back(drawn[i]);
      if (drawn[i] >= 0 && drawn[i] < 0.01f) ++buried;
    }
    // Only point lamps are checked. More than a quarter buried refuses the plate: for a cube of
    // 1,572,864 pixels, that is more than 393,216.
    if (lamp.lampKind == 0 && buried * 4 > distances.size()) {
      logErr("plate: %s: %s's point (%g %g %g) is buried in a shape: most of its ways meet the scene at once; its "
             "shader names it in raysPlateLamp.  No plate is written.\n",
             place.c_str(), name.c_str(), lamp.x, lamp.y, lamp.z);
      return false;
    }
    // An empty draw also fails here.
    if (drawn.empty() || !writePlateLayer(working, name, distances)) {
      logErr("plate: %s: %s could not be drawn and written.\n", place.c_str(), name.c_str());
      return false;
    }
    text += plateShadowLine(static_cast<int>(l + 1), lamp, shadow);
  }
  // raysKeepPlate passes text in empty and each lamp appends one line, so this is true only when
  // at least one lamp was kept.
  return !text.empty();
}

// Writes one group's layers: its held beauty, then its direct light, then the reflect and through
// lights only when the turns had such rays, then its probes when the grid has cells. The held
// picture must be exactly w*h*4 floats, the first surface's size, so that every layer lines up
// pixel for pixel.
bool keepGroup(RenderDevice* device, const void* queue, const std::string& working, const std::string& place,
               const char* traceFragment, int g, const RaysPlateGroup& group, std::uint32_t w, std::uint32_t h,
               bool reflect, bool through, const RaysPlateProbeGrid& grid, const RaysPassBinds& binds) {
  const std::uint64_t plateFloats = std::uint64_t{w} * h * 4;
  const std::vector<float> beauty = group.bake != nullptr ? group.bake->heldFloats(queue) : std::vector<float>{};
  if (beauty.size() != plateFloats) {
    logErr("plate: %s: group %d's picture holds %zu floats, not the %zu its plate's size holds.\n", place.c_str(),
           g + 1, beauty.size(), static_cast<std::size_t>(plateFloats));
    return false;
  }
  if (!writePlateLayer(working, plateGroupLayerName("beauty", g), colourOnly(beauty))) return false;
  // Light kinds 1 to 4 go with the layers direct, reflect_light, through_light and through_direct.
  if (!raysKeepLight(device, queue, working, traceFragment, g, group, plateFloats, binds, 1, "direct")) return false;
  if (reflect && !raysKeepLight(device, queue, working, traceFragment, g, group, plateFloats, binds, 2, "reflect_light")) {
    return false;
  }
  if (through &&
      (!raysKeepLight(device, queue, working, traceFragment, g, group, plateFloats, binds, 3, "through_light") ||
       !raysKeepLight(device, queue, working, traceFragment, g, group, plateFloats, binds, 4, "through_direct"))) {
    return false;
  }
  // Zero cells means plateProbeGrid found no grid; the probes are then skipped and the group still
  // succeeds.
  const std::int64_t cells = std::int64_t(grid.countX) * grid.countY * grid.countZ;
  return cells == 0 || raysKeepProbes(device, queue, working, traceFragment, g, group, grid, binds);
}

}  // namespace

bool plateFolderRemovable(const std::string& folder) {
  if (folder.empty()) return false;
  // Relative folders are made absolute against the current folder and their ".." parts are folded.
  // Worked: /plates/town has two parts and may be removed, while / or /plates alone never may.
  const fs::path path = fs::absolute(folder).lexically_normal();
  int parts = 0;
  for (const fs::path& part : path.relative_path()) {
    if (!part.empty()) ++parts;
  }
  if (parts < 2) return false;
  std::error_code error;
  if (!fs::is_directory(path, error)) return false;
  // An empty folder is removable. Any entry that is not a regular file with a plate file's name
  // refuses the whole folder, and so does an error while listing it.
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    if (!it->is_regular_file(kindError) || !isPlateFile(it->path().filename().string())) return false;
  }
  return !error;
}

bool placePlateFolder(const std::string& folder, bool complete) {
  const std::string working = folder + ".making";
  bool placed = false;
  // The old plate is removed whether or not the new one is complete, so after a failure no old
  // plate remains. If the old plate cannot be removed, nothing is renamed.
  if (removeFolderWhole(folder) && complete) {
    std::error_code error;
    fs::rename(working, folder, error);
    placed = !error;
    if (error) logErr("plate: %s could not be put in place: %s\n", folder.c_str(), error.message().c_str());
  }
  // The working folder is removed on every failure, including a failed rename.
  if (!placed) removeFolderWhole(working);
  return placed;
}

// rays takes a's RGB as the start, b's RGB as the way and a's alpha as the distance, 7 floats a
// pixel; shares takes c's RGB. a, b and c each need at least pixels*4 floats.
void packPlateTurns(std::uint64_t pixels, const std::vector<float>& a, const std::vector<float>& b,
                    const std::vector<float>& c, std::vector<float>& rays, std::vector<float>& shares) {
  rays.assign(pixels * 7, 0.0f);
  shares.assign(pixels * 3, 0.0f);
  for (std::uint64_t i = 0; i < pixels; ++i) {
    for (int k = 0; k < 3; ++k) {
      rays[7 * i + k] = a[4 * i + k];
      rays[7 * i + 3 + k] = b[4 * i + k];
      shares[3 * i + k] = c[4 * i + k];
    }
    rays[7 * i + 6] = a[4 * i + 3];
  }
}

// A width of 0 or less means no surface. The six layers are written in order, stopping at the
// first that fails.
bool writePlateSurface(const std::string& folder, const RaysPlateSurface& s) {
  if (s.width <= 0) return false;
  return writePlateLayer(folder, "depth", s.depth) && writePlateLayer(folder, "position", s.position) &&
         writePlateLayer(folder, "normal", s.normal) && writePlateLayer(folder, "object", s.object) &&
         writePlateLayer(folder, "albedo", s.albedo) && writePlateLayer(folder, "kind", s.kind);
}

// Each pair of layers is written only when its rays reach somewhere. Turns with no reaching rays
// write nothing and still succeed.
bool writePlateTurns(const std::string& folder, const RaysPlateTurns& t) {
  if (t.width <= 0) return false;
  if (anyReaches(t.reflectRays) &&
      !(writePlateLayer(folder, "reflect_ray", t.reflectRays) && writePlateLayer(folder, "reflect_share", t.reflectShare))) {
    return false;
  }
  return !anyReaches(t.throughRays) ||
         (writePlateLayer(folder, "through_ray", t.throughRays) && writePlateLayer(folder, "through_share", t.throughShare));
}

// Bounds the grid on each axis by the 2nd and 98th percentiles of the positions the surface met,
// so a few stray far points do not stretch it. Pixels with no depth, with sky (object 1) or with a
// non-finite position are skipped. Fewer than 100 points, or a count below 2, leave counts of 0.
// Worked: with 1000 points, low takes sorted index 20 and high takes 980.
RaysPlateProbeGrid plateProbeGrid(const RaysPlateSurface& surface, int countX, int countY, int countZ) {
  std::vector<float> axes[3];
  for (std::size_t i = 0; i < surface.depth.size(); ++i) {
    const float* p = surface.position.data() + 3 * i;
    if (!(surface.depth[i] > 0) || surface.object[i] == 1.0f || !std::isfinite(p[0]) || !std::isfinite(p[1]) ||
        !std::isfinite(p[2])) {
      continue;
    }
    for (int k = 0; k < 3; ++k) axes[k].push_back(p[k]);
  }
  RaysPlateProbeGrid grid;
  const std::size_t n = axes[0].size();
  if (countX < 2 || countY < 2 || countZ < 2 || n < 100) return grid;
  for (int k = 0; k < 3; ++k) {
    std::sort(axes[k].begin(), axes[k].end());
    grid.low[k] = axes[k][2 * n / 100];
    grid.high[k] = axes[k][98 * n / 100];
  }
  grid.countX = countX, grid.countY = countY, grid.countZ = countZ;
  return grid;
}

// Reads records of x, y, z and kind. Kind 0 is a point; kind 1 is a far lamp whose way is
// normalized and must not be near zero length. A record with a negative kind ends the list and
// returns the lamps before it. A malformed record, or values running out before that ending, set
// wrong and return none. E.g. a point, a far lamp, then kind -1 gives two lamps.
std::vector<RaysPlateLamp> parsePlateLamps(std::span<const float> values, bool& wrong) {
  std::vector<RaysPlateLamp> lamps;
  wrong = false;
  for (std::size_t i = 0; i + 4 <= values.size(); i += 4) {
    const float x = values[i], y = values[i + 1], z = values[i + 2], k = values[i + 3];
    if (k < 0) return lamps;
    const float length = std::sqrt(x * x + y * y + z * z);
    const bool right = std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && (k == 0 || k == 1) &&
                       (k == 0 || length > 1e-6f);
    if (!right) break;
    lamps.push_back(k == 0 ? RaysPlateLamp{0, x, y, z} : RaysPlateLamp{1, x / length, y / length, z / length});
  }
  wrong = true;
  return {};
}

bool raysPlateDrawnPass(RenderDevice* device, const void*, const std::function<void(const FrameEncoder&)>& encode,
                        std::uint32_t width, std::uint32_t height) {
  // The queue goes unused: runNow runs the encode on the device's passes at this size and reports
  // whether it finished.
  return device->runNow([&](FramePasses& passes) { encode(FrameEncoder{nullptr, {width, height}, &passes}); });
}

bool raysPlatePass(RenderDevice* device, const void* queue, const std::function<void(const FrameEncoder&)>& encode,
                   std::uint32_t width, std::uint32_t height, std::string_view what, int group, std::uint64_t done,
                   std::uint64_t total, const char* unit) {
  if (raysPlateDrawnPass(device, queue, encode, width, height)) return true;
  logErr("plate: %.*s of group %d: the graphics did not finish a pass (status 0): the device's own work, at %llu of "
         "%llu %s\n",
         static_cast<int>(what.size()), what.data(), group, static_cast<unsigned long long>(done),
         static_cast<unsigned long long>(total), unit);
  return false;
}

// Traces one frame of plate mode `layer`, passing the shadow's eye, side, reach and parallel as
// parameters. The result is empty when the trace fragment has no plate fragment, the bake cannot
// be made, the pass or its encode fails, or the read-back is not width*height*4 floats.
std::vector<float> raysPlateDrawn(RenderDevice* device, const void* queue, const char* traceFragment,
                                  const RaysPlateGroup& group, const RaysPassBinds& binds, int layer,
                                  const RaysPlateShadow& shadow, std::uint32_t width, std::uint32_t height) {
  const std::string drawn = plateLightFragmentName(traceFragment != nullptr ? traceFragment : "");
  if (drawn.empty()) return {};
  const std::array<float, 8> params{shadow.eye[0],   shadow.eye[1],   shadow.eye[2],   shadow.side,
                                    shadow.reach[0], shadow.reach[1], shadow.reach[2], shadow.parallel};
  std::unique_ptr<RaysBake> bake = temporaryBake(device, traceFragment, drawn, layer, params);
  if (!bake) return {};
  bool traced = false;
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  if (!raysPlateDrawnPass(device, queue, encoderOf(*bake, plateSettings(group.settings), group, binds, aspect, traced),
                          width, height) ||
      !traced) {
    return {};
  }
  std::vector<float> floats = bake->heldFloats(queue);
  if (floats.size() != std::uint64_t{width} * height * 4) return {};
  return floats;
}

bool raysKeepLight(RenderDevice* device, const void* queue, const std::string& folder, const char* traceFragment,
                   int group, const RaysPlateGroup& plateGroup, std::uint64_t plateFloats, const RaysPassBinds& binds,
                   int lightKind, std::string_view layerBase) {
  const int n = group + 1;
  const int baseLength = static_cast<int>(layerBase.size());
  const RaysBake* source = plateGroup.bake;
  // The light is traced at the group picture's size, to as many rays a pixel as that picture
  // holds.
  const std::uint64_t rays = source != nullptr ? source->progress.raysPerPixel : 0;
  if (source == nullptr || source->width == 0 || source->height == 0 || rays == 0) {
    logErr("plate: %.*s of group %d: its picture holds no rays to match.\n", baseLength, layerBase.data(), n);
    return false;
  }
  std::string drawn;
  // Direct light, kind 1, traces with no plate fragment name; the other kinds need one.
  if (lightKind != 1) {
    drawn = plateLightFragmentName(traceFragment);
    if (drawn.empty()) {
      logErr("plate: %.*s of group %d: %s is no trace fragment, so it has no plate light.\n", baseLength,
             layerBase.data(), n, traceFragment);
      return false;
    }
  }
  std::unique_ptr<RaysBake> bake = temporaryBake(device, traceFragment, drawn, lightKind, {});
  if (!bake) {
    logErr("plate: %.*s of group %d: its bake could not be made.\n", baseLength, layerBase.data(), n);
    return false;
  }
  if (!traceToRays(device, queue, *bake, plateSettings(plateGroup.settings), plateGroup, binds, source->width,
                   source->height, rays, layerBase, n, "rays a pixel")) {
    return false;
  }
  const std::vector<float> floats = bake->heldFloats(queue);
  if (floats.size() != plateFloats) {
    logErr("plate: %.*s of group %d: its picture is %zu floats, not the plate's %zu.\n", baseLength, layerBase.data(),
           n, floats.size(), static_cast<std::size_t>(plateFloats));
    return false;
  }
  return writePlateLayer(folder, plateGroupLayerName(layerBase, group), colourOnly(floats));
}

bool raysKeepProbes(RenderDevice* device, const void* queue, const std::string& folder, const char* traceFragment,
                    int group, const RaysPlateGroup& plateGroup, const RaysPlateProbeGrid& grid,
                    const RaysPassBinds& binds) {
  const int n = group + 1;
  // Each probe takes nine pixels of a row, and each y and z pair takes one row: a 16x8x16 grid
  // gives 144 by 128.
  const auto w = static_cast<std::uint32_t>(grid.countX * kTerms);
  const auto h = static_cast<std::uint32_t>(grid.countY * grid.countZ);
  const std::string drawn = plateLightFragmentName(traceFragment != nullptr ? traceFragment : "");
  const std::array<float, 8> params{grid.low[0],  grid.low[1],  grid.low[2],  static_cast<float>(grid.countX),
                                    grid.high[0], grid.high[1], grid.high[2], static_cast<float>(grid.countY)};
  // The grid's low and high corners go in with countX and countY; countZ is not among the
  // parameters.
  std::unique_ptr<RaysBake> bake = drawn.empty() ? nullptr : temporaryBake(device, traceFragment, drawn, 5, params);
  if (!bake) {
    logErr("plate: the probes of group %d: their bake could not be made.\n", n);
    return false;
  }
  if (!traceToRays(device, queue, *bake, plateSettings(plateGroup.settings), plateGroup, binds, w, h, kProbeWays,
                   "the probes", n, "ways")) {
    return false;
  }
  const std::vector<float> floats = bake->heldFloats(queue);
  const std::uint64_t cells = std::uint64_t(grid.countX) * grid.countY * grid.countZ;
  // Each cell is 9 pixels of 4 floats, so 36 floats.
  if (floats.size() != cells * 36) {
    logErr("plate: the probes of group %d: their picture is not the grid's size.\n", n);
    return false;
  }
  std::vector<float> probes(cells * 27);
  for (int z = 0; z < grid.countZ; ++z) {
    for (int y = 0; y < grid.countY; ++y) {
      for (int x = 0; x < grid.countX; ++x) {
        // Worked on a 16x8x16 grid: probe (2,3,1) is output 2+16*(3+8) = 178, its row is 11, and
        // its term k is pixel 11*144+18+k. Each output probe takes 27 floats, the RGB of each of
        // its nine terms, with alpha dropped.
        const std::uint64_t probe = x + std::uint64_t(grid.countX) * (y + std::uint64_t(grid.countY) * z);
        const std::uint64_t row = y + std::uint64_t(grid.countY) * z;
        for (int k = 0; k < kTerms; ++k) {
          const std::uint64_t pixel = row * w + std::uint64_t(kTerms) * x + k;
          for (int c = 0; c < 3; ++c) probes[probe * 27 + 3 * k + c] = floats[pixel * 4 + c];
        }
      }
    }
  }
  return writePlateLayer(folder, plateGroupLayerName("probes", group), probes);
}

bool raysKeepPlateNoBinds(RenderDevice* device, const void* queue, const std::string& folder,
                          const std::string& placeName, const char* traceFragment, const char* plateFragment,
                          std::span<const RaysPlateGroup> groups, std::uint64_t mostGroups) {
  const RaysPassBinds binds;
  return raysKeepPlate(device, queue, folder, placeName, traceFragment, plateFragment, groups, binds, mostGroups);
}

bool raysKeepPlate(RenderDevice* device, const void* queue, const std::string& folder, const std::string& placeName,
                   const char* traceFragment, const char* plateFragment, std::span<const RaysPlateGroup> groups,
                   const RaysPassBinds& binds, std::uint64_t mostGroups) {
  // The first group must have a bake: it traces the surface and the turns.
  if (device == nullptr || groups.empty() || groups[0].bake == nullptr) return false;
  const std::string working = folder + ".making";
  // mostGroups caps the groups kept; a cap of 0 writes no group layers.
  const int groupCount = static_cast<int>(std::min<std::uint64_t>(groups.size(), mostGroups));
  RaysBake& first = *groups[0].bake;
  const std::size_t firstUniforms = static_cast<std::size_t>(groups[0].uniformBytes);
  // complete gates every step. Any working folder left from before is removed first, and a new one
  // is made; makeFolders returns 0 on success.
  bool complete = removeFolderWhole(working) && os::makeFolders(fs::absolute(working).string()) == 0;
  RaysPlateSurface surface;
  RaysPlateTurns turns;
  bool reflect = false, through = false;
  RaysPlateProbeGrid grid;
  std::string shadows;
  if (complete) {
    surface = first.plateFirstSurface(plateFragment, groups[0].uniforms, firstUniforms, binds);
    // The surface must have a size, every thing it meets must have a usable normal, and all its
    // layers must be written.
    complete = surface.width > 0 && !facesNoWay(placeName, surface) && writePlateSurface(working, surface);
  }
  if (complete) {
    turns = first.plateTurns(plateFragment, groups[0].uniforms, firstUniforms, binds);
    // The turns must match the surface's size, because both are indexed by the same pixels.
    if (turns.width != surface.width || turns.height != surface.height) {
      logErr("plate: %s: its turns are %d by %d, its first surface %d by %d.\n", placeName.c_str(), turns.width,
             turns.height, surface.width, surface.height);
      complete = false;
    }
    complete = complete && writePlateTurns(working, turns);
    // These are set even when writing failed, but they are only read while complete holds.
    reflect = anyReaches(turns.reflectRays);
    through = anyReaches(turns.throughRays);
  }
  if (complete) {
    grid = plateProbeGrid(surface, kGridX, kGridY, kGridZ);
    complete = keepShadows(device, queue, working, placeName, traceFragment, groups[0], binds, grid, shadows);
  }
  // When the surface is empty these are 0, and complete is already false, so no group runs.
  const auto w = static_cast<std::uint32_t>(surface.width), h = static_cast<std::uint32_t>(surface.height);
  for (int g = 0; complete && g < groupCount; ++g) {
    complete = keepGroup(device, queue, working, placeName, traceFragment, g, groups[g], w, h, reflect, through, grid,
                         binds);
  }
  if (complete) {
    std::string text = plateHeadText(placeName, surface.width, surface.height, groupCount) +
                       plateTurnsText(reflect, through, groupCount);
    // The probes line is added only when the grid has cells. The shadow lines come last.
    if (std::int64_t(grid.countX) * grid.countY * grid.countZ >= 1) text += plateProbesText(grid, groupCount);
    text += shadows;
    if (os::replaceWhole(working + "/plate.txt", text).failed != os::ReplaceResult::Step::done) {
      logErr("plate: %s: its plate.txt could not be written.\n", placeName.c_str());
      complete = false;
    }
  }
  // This is called even when the plate is incomplete, so the working folder is removed and no
  // removable old plate remains.
  const bool placed = placePlateFolder(folder, complete);
  if (placed) {
    logOut("%s: its plate written, %dx%d, %d groups%s%s, in %s.\n", placeName.c_str(), surface.width, surface.height,
           groupCount, reflect ? ", lines turned back" : "", through ? ", lines on through glass" : "", folder.c_str());
  } else {
    logErr("%s: its plate could not be written in %s; none is left there.\n", placeName.c_str(), folder.c_str());
  }
  return placed;
}

}  // namespace lum
