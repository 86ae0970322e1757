/*
 * Names, describes and stores plate layers. A layer's name decides whether it is kept as 16-bit
 * half floats or 32-bit floats, and so its file ending. The text functions build the lines of
 * plate.txt, and writePlateLayer and readPlateLayer move a layer's floats to and from its file.
 * Half layers refuse finite values that become infinite as halves, and the object and kind layers
 * refuse any value a half does not hold exactly.
 */
#include "rays/PlateFormat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "os/Files.h"
#include "os/Log.h"
#include "win/HalfFloat.h"

namespace lum {

namespace {

// These layers are halves by exact name, and kHalfStarts adds more by their start. Every other
// layer, such as depth, position, reflect_ray or shadow_1, is 32-bit.
constexpr std::string_view kHalfNames[] = {
    "kind", "frame", "beauty", "direct", "normal", "albedo", "object", "probes", "indirect", "reflect_share",
    "through_share", "glass_reflect_light", "glass_through_light", "glass_through_direct"};
// Layers are matched by start here, so probes_g3 and through_direct_g1 are halves.
constexpr std::string_view kHalfStarts[] = {"truth", "beauty_g", "direct_g", "reflect_light_g", "through_light_g",
                                            "through_direct_g", "probes_g"};

// snprintf writes into 512 bytes, so anything past 511 characters is cut.
std::string formatted(const char* format, auto... values) {
  char line[512];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// Every line of plate.txt ends with a carriage return and a line feed.
constexpr const char* kEnd = "\r\n";

// The half float of a value, or nothing when the layer must refuse it.
bool keptAsHalf(std::string_view name, float value, std::uint16_t& half) {
  half = toHalf(value);
  // A finite value whose half comes out with every exponent bit set, so infinite or not a number,
  // is refused. Values that are already infinite or NaN pass this test.
  if (std::isfinite(value) && (half & 0x7C00) == 0x7C00) return false;
  // object and kind must be finite whole numbers that read back equal. 2049 is refused, because a
  // half holds only even numbers from 2048 to 4096.
  if (name == "object" || name == "kind") {
    return std::isfinite(value) && value == std::floor(value) && fromHalf(half) == value;
  }
  return true;
}

}  // namespace

bool plateLayerIsHalf(std::string_view name) {
  for (std::string_view exact : kHalfNames) {
    if (name == exact) return true;
  }
  for (std::string_view start : kHalfStarts) {
    if (name.starts_with(start)) return true;
  }
  return false;
}

// E.g. folder/normal.f16, or folder/depth.f32.
std::string plateLayerPath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name) + (plateLayerIsHalf(name) ? ".f16" : ".f32");
}

// Groups are numbered from 1 in names, so index 0 gives beauty_g1.
std::string plateGroupLayerName(std::string_view base, int index) {
  return std::string(base) + "_g" + std::to_string(index + 1);
}

std::string plateHeadText(std::string_view placeName, int width, int height, int groups) {
  std::string text = "plate " + std::string(placeName) + " " + std::to_string(width) + "x" + std::to_string(height) +
                     ", the first surface the middle of each pixel's line meets; little-endian, row 0 at the top; "
                     ".f16 IEEE half floats (normal, albedo, object, kind, beauty_g*, direct_g*, the shares and the "
                     "light along the turns), .f32 32-bit floats (depth, position, the turns' rays)" + kEnd;
  text += "depth 1 (metres along the eye's line, -1 nothing met) / position 3 (metres) / normal 3 / albedo 3 (its "
          "own colour; a lamp's, what it gives off) / object 1 / kind 1";
  text += kEnd;
  text += "object: 0 nothing, 1 the sky, then the place's things by their slots, its free lamps, and what never "
          "moves (shaders/RaysPlace, kPlaceFirstThing)";
  text += kEnd;
  text += "kind: 0 nothing, 1 lamp, 2 matte, 3 coated, 4 mirror, 5 metal, 6 glass (shaders/RaysKit)";
  text += kEnd;
  // The beauty and direct line is written only when there is at least one group.
  if (groups >= 1) {
    const std::string g = std::to_string(groups);
    text += "beauty_g1 to beauty_g" + g +
            " 3 (each group of lamps' own picture, linear light, as the app holds it) / direct_g1 to direct_g" + g +
            " 3 (its lamps' light at the first matte surface alone, what a shadow cast into the picture removes)" +
            kEnd;
  }
  return text;
}

// Adds one line for reflect and one for through, each only when the plate has it. Per-group layers
// are named only when there is at least one group.
std::string plateTurnsText(bool reflect, bool through, int groups) {
  std::string text;
  const std::string g = std::to_string(groups);
  if (reflect) {
    text += "reflect_ray 7 (where the line turned back off the first surface starts 3, its way 3, how far it goes "
            "1, 1e9 where it meets nothing; -1 none: only glass, mirrors, metals and polished coats turn it) / "
            "reflect_share 3 (how much of the light along it reaches the eye)";
    if (groups >= 1) text += " / reflect_light_g1 to reflect_light_g" + g + " 3 (each group's light along it)";
    text += kEnd;
  }
  if (through) {
    text += "through_ray 7 (the line on through glass and out of its far side, the same) / through_share 3";
    if (groups >= 1) {
      text += " / through_light_g1 to through_light_g" + g + " 3 (each group's light along it) / through_direct_g1 "
              "to through_direct_g" + g + " 3 (its lamps' light where it lands alone)";
    }
    text += kEnd;
  }
  return text;
}

std::string plateProbesText(const RaysPlateProbeGrid& grid, int groups) {
  return "probes_g1 to probes_g" + std::to_string(groups) +
         " 27 a probe (nine terms of second-order spherical harmonics, each red green blue, the demo's basis, "
         "demos/bakeplate/Plate shBasis, in the scene's own axes; the light arriving from every way, the lamps "
         "seen directly left out), grid " +
         std::to_string(grid.countX) + "x" + std::to_string(grid.countY) + "x" + std::to_string(grid.countZ) +
         " from " + formatted("(%g %g %g)", grid.low[0], grid.low[1], grid.low[2]) + " to " +
         formatted("(%g %g %g)", grid.high[0], grid.high[1], grid.high[2]) + ", x first, then y, then z" + kEnd;
}

std::string plateShadowLine(int number, const RaysPlateLamp& lamp, const RaysPlateShadow& shadow) {
  // The cube's line gives its face side as the shadow's height. The far lamp's line gives the
  // square's width as twice halfWidth.
  if (lamp.lampKind == 0) {
    return formatted("shadow_%d %ux%u a cube of distances round the lamp's point (%g %g %g): six faces of %u side by "
                     "side, +x -x +y -y +z -z, each pixel how far along its way the scene is first met, the lamps' "
                     "own shapes and glass passed through, -1 for nothing (RaysScene, raysShadowWay)",
                     number, shadow.width, shadow.height, lamp.x, lamp.y, lamp.z, shadow.height) + kEnd;
  }
  return formatted("shadow_%d %ux%u a map of parallel lines from a far lamp, the way to it (%g %g %g): its square %g "
                   "wide centred on (%g %g %g), each pixel how far along the line away from the lamp the scene is "
                   "first met, the lamps' own shapes and glass passed through, -1 for nothing (RaysScene, "
                   "raysShadowFrom and raysShadowWay)",
                   number, shadow.width, shadow.height, lamp.x, lamp.y, lamp.z, 2.0 * shadow.halfWidth,
                   shadow.centre[0], shadow.centre[1], shadow.centre[2]) + kEnd;
}

bool writePlateLayer(const std::string& folder, std::string_view name, std::span<const float> values) {
  const std::string path = plateLayerPath(folder, name);
  std::string bytes;
  // A half layer is refused whole at the first value keptAsHalf rejects, and no file is written. A
  // 32-bit layer is copied byte for byte as the floats lie in memory.
  if (plateLayerIsHalf(name)) {
    bytes.resize(values.size() * 2);
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::uint16_t half = 0;
      if (!keptAsHalf(name, values[i], half)) {
        logErr("plate: %.*s holds %g, which a half float does not keep\n", static_cast<int>(name.size()), name.data(),
               static_cast<double>(values[i]));
        return false;
      }
      std::memcpy(bytes.data() + 2 * i, &half, 2);
    }
  } else {
    bytes.resize(values.size() * 4);
    if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  }
  const os::ReplaceResult result = os::replaceWhole(path, bytes);
  if (result.failed == os::ReplaceResult::Step::done) return true;
  // replaceWhole reports the step that failed, so opening and writing failures are logged apart.
  if (result.failed == os::ReplaceResult::Step::create) {
    logErr("plate: %s could not be opened to be written: %s\n", path.c_str(), os::errorText(result.error).c_str());
  } else {
    logErr("plate: %s could not be written whole: %s\n", path.c_str(), os::errorText(result.error).c_str());
  }
  return false;
}

// Reads the first count floats into destination, which must hold count of them. The file may be
// longer than needed but not shorter, and a count of 0 succeeds for any regular file. Half layers
// are widened by fromHalf.
bool readPlateLayer(const std::string& folder, std::string_view name, float* destination, std::uint64_t count) {
  const std::string path = plateLayerPath(folder, name);
  const bool half = plateLayerIsHalf(name);
  const std::uint64_t elementBytes = half ? 2 : 4;
  const std::optional<std::uint64_t> size = os::regularFileSize(path);
  if (!size || count > *size / elementBytes) return false;
  if (count == 0) return true;
  const std::optional<std::string> bytes = os::readUpTo(path, count * elementBytes);
  if (!bytes || bytes->size() != count * elementBytes) return false;
  if (half) {
    for (std::uint64_t i = 0; i < count; ++i) {
      std::uint16_t h = 0;
      std::memcpy(&h, bytes->data() + 2 * i, 2);
      destination[i] = fromHalf(h);
    }
  } else {
    std::memcpy(destination, bytes->data(), count * 4);
  }
  return true;
}

}  // namespace lum
