/*
 * Loads a baked plate from a folder. `read` first parses plate.txt into the plate's size, its
 * probe groups and grid, and its lamps with their shadow pictures, then reads the probe terms, the
 * shadow distances, the first-surface layers and each group's direct light. `parseIndex` resets
 * the plate and gives each lamp a `firstDistance` offset into one packed `shadowDistances` array,
 * which `read` fills and `litByLamp` indexes. `fitLampLight` calls `litByLamp`, so the shadows
 * must be loaded first; it then finds, per group and channel, non-negative lamp colours that best
 * explain the direct light. When the index lists reflection rays, `keepReflections` stores a
 * half-float crop around the reflecting pixels.
 */
#include "rays/BakedPlate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "os/Files.h"
#include "win/HalfFloat.h"

namespace lum {

namespace {

// A plate naming more lamps than this is refused by `parseIndex`.
constexpr std::size_t kMostLamps = 64;
// Sides and counts past these are no plate this program writes; they keep every product within 64 bits.
constexpr std::int64_t kLargestSide = 1 << 16;
// Caps the number of lamp groups and each side of the probe grid.
constexpr std::int64_t kLargestCount = 1 << 12;
// Caps the sweeps in `solveNonNegative` in case it never meets its tolerance.
constexpr int kMostSweeps = 4000;

using Vec = std::array<float, 3>;
Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float length(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec scaled(const Vec& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec added(const Vec& a, const Vec& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
// A zero vector is returned unchanged rather than divided by zero.
Vec unit(const Vec& a) {
  const float l = length(a);
  return l > 0 ? scaled(a, 1.0f / l) : a;
}

// A point lamp (kind 0) stores a cube of six side×side faces; a far lamp stores one side×side map.
// With side 512 that is 1,572,864 elements against 262,144.
std::uint64_t lampElements(const BakedPlate::Lamp& lamp) {
  const auto side = static_cast<std::uint64_t>(lamp.side);
  return lamp.lampKind == 0 ? side * side * 6 : side * side;
}

// Parses "plate <name> WxH". The name is read but not kept. On a failed parse both sides become 0,
// which `parseIndex` rejects; a later plate line overwrites an earlier one.
bool readHead(const std::string& line, BakedPlate& plate) {
  char name[128];
  int width = 0, height = 0;
  const bool read = std::sscanf(line.c_str(), "plate %127s %dx%d", name, &width, &height) == 3;
  plate.plateWidth = read ? width : 0;
  plate.plateHeight = read ? height : 0;
  return read;
}

// The group count is taken even when the grid clause is absent or malformed. In that case
// `probeGrid` keeps its default and the count checks in `parseIndex` decide.
void readProbes(const std::string& line, BakedPlate& plate) {
  int groups = 0;
  if (std::sscanf(line.c_str(), "probes_g1 to probes_g%d", &groups) != 1) return;
  plate.lampGroups = groups;
  const std::size_t grid = line.find(" grid ");
  if (grid == std::string::npos) return;
  RaysPlateProbeGrid g;
  if (std::sscanf(line.c_str() + grid, " grid %dx%dx%d from (%f %f %f) to (%f %f %f)", &g.countX, &g.countY, &g.countZ,
                  &g.low[0], &g.low[1], &g.low[2], &g.high[0], &g.high[1], &g.high[2]) == 9) {
    plate.probeGrid = g;
  }
}

// The lamp a shadow line describes, or false.
bool readShadow(const std::string& line, int& number, BakedPlate::Lamp& lamp) {
  // Two forms are accepted. A cube line must give width = 6×face and height = face with face
  // nonzero, for example "3072x512 … six faces of 512", and its centre is the lamp's point.
  unsigned width = 0, height = 0, face = 0;
  float p[3];
  if (std::sscanf(line.c_str(), "shadow_%d %ux%u a cube of distances round the lamp's point (%f %f %f): six faces of %u",
                  &number, &width, &height, &p[0], &p[1], &p[2], &face) == 7 &&
      face != 0 && std::uint64_t{width} == 6ull * face && height == face && face <= kLargestSide) {
    lamp = {};
    lamp.lampKind = 0;
    lamp.side = static_cast<std::int32_t>(face);
    std::copy(p, p + 3, lamp.pointOrWay);
    std::copy(p, p + 3, lamp.centre);
    return true;
  }
  // A far-lamp map must be square with a positive square width. `halfWidth` keeps half of that
  // width, which `litByLamp` uses to span the map from −1 to 1.
  float square = 0, c[3];
  if (std::sscanf(line.c_str(),
                  "shadow_%d %ux%u a map of parallel lines from a far lamp, the way to it (%f %f %f): its square %f "
                  "wide centred on (%f %f %f)",
                  &number, &width, &height, &p[0], &p[1], &p[2], &square, &c[0], &c[1], &c[2]) == 10 &&
      width != 0 && width == height && square > 0 && width <= kLargestSide) {
    lamp = {};
    lamp.lampKind = 1;
    lamp.side = static_cast<std::int32_t>(width);
    lamp.halfWidth = square / 2;
    std::copy(p, p + 3, lamp.pointOrWay);
    std::copy(c, c + 3, lamp.centre);
    return true;
  }
  return false;
}

// The elements a layer of `count` elements needs, when its file holds them; checked before anything is made.
bool layerHolds(const std::string& folder, std::string_view name, std::uint64_t count) {
  // A half-float layer holds 2 bytes per element, any other 4. Dividing the size instead of
  // multiplying the count keeps the comparison from overflowing.
  const std::optional<std::uint64_t> size = os::regularFileSize(plateLayerPath(folder, name));
  return size && count <= *size / (plateLayerIsHalf(name) ? 2 : 4);
}

// The size check comes first, so a short or missing file fails before `count` floats are
// allocated.
bool readWhole(const std::string& folder, std::string_view name, std::vector<float>& into, std::uint64_t count) {
  if (!layerHolds(folder, name, count)) return false;
  into.assign(count, 0.0f);
  return readPlateLayer(folder, name, into.data(), count);
}

// Projected Gauss-Seidel on A x = b for x >= 0.
std::vector<double> solveNonNegative(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) {
  // Starts at zero. Each sweep solves row l for x[l] with the others fixed and clamps the result
  // at zero. A diagonal that is not positive (NaN included) forces x[l] to 0. Change is measured
  // relative to x[l] when it exceeds 1 and absolutely below that; solving stops under 1e-10.
  std::vector<double> x(n, 0.0);
  for (int sweep = 0; sweep < kMostSweeps; ++sweep) {
    double change = 0;
    for (std::size_t l = 0; l < n; ++l) {
      const double old = x[l];
      if (!(a[l * n + l] > 0)) {
        x[l] = 0;
      } else {
        double rest = b[l];
        for (std::size_t m = 0; m < n; ++m) {
          if (m != l) rest -= a[l * n + m] * x[m];
        }
        x[l] = std::max(0.0, rest / a[l * n + l]);
      }
      change = std::max(change, std::fabs(x[l] - old) / std::max(x[l], 1.0));
    }
    if (change < 1e-10) break;
  }
  return x;
}

}  // namespace

// Reads the index line by line, accepting CRLF endings and skipping short or unrecognised lines.
// Shadow lines must run 1, 2, 3… in file order, and each lamp's `firstDistance` is the sum of all
// earlier lamps' elements, so their distances pack back to back. For example, a cube of side 4
// followed by a far map gives offsets 0 and 96. The whole plate is reset first, so a failure
// leaves no earlier data behind.
bool BakedPlate::parseIndex(std::string_view text, BakedPlate& plate, std::string& why) {
  plate = BakedPlate{};
  std::uint64_t distances = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 6) continue;
    if (line.starts_with("plate ")) {
      readHead(line, plate);
    } else if (line.size() >= 21 && line.starts_with("probes_g1 to probes_g")) {
      readProbes(line, plate);
    } else if (line.size() != 6 && line.starts_with("shadow_")) {
      int number = 0;
      Lamp lamp;
      if (!readShadow(line, number, lamp)) {
        why = "plate.txt names a shadow picture it does not describe: " + line;
        return false;
      }
      if (number != static_cast<int>(plate.plateLamps.size()) + 1) {
        why = "plate.txt's shadow pictures are not numbered in order: " + line;
        return false;
      }
      lamp.firstDistance = distances;
      distances += lampElements(lamp);
      plate.plateLamps.push_back(lamp);
    }
  }
  // The size, the probes and the lamp count are checked only after every line is read, so the
  // order of lines does not matter.
  const RaysPlateProbeGrid& g = plate.probeGrid;
  if (plate.plateWidth <= 0 || plate.plateHeight <= 0 || plate.plateWidth > kLargestSide ||
      plate.plateHeight > kLargestSide) {
    why = "plate.txt names no size";
    return false;
  }
  if (plate.lampGroups <= 0 || plate.lampGroups > kLargestCount || g.countX <= 0 || g.countY <= 0 || g.countZ <= 0 ||
      g.countX > kLargestCount || g.countY > kLargestCount || g.countZ > kLargestCount) {
    why = "plate.txt names no light probes";
    return false;
  }
  if (plate.plateLamps.empty()) {
    why = "plate.txt names no lamps";
    return false;
  }
  if (plate.plateLamps.size() > kMostLamps) {
    why = "plate.txt names more lamps than a block holds";
    return false;
  }
  const std::size_t lamps = plate.plateLamps.size();
  // Zeroed per group, lamp and channel until `fitLampLight` fills them. `lampFactor` gets one
  // value per lamp, chosen only by the lamp's kind.
  plate.lampLight.assign(static_cast<std::size_t>(plate.lampGroups) * lamps * 3, 0.0f);
  plate.directShare.assign(static_cast<std::size_t>(plate.lampGroups), 0.0f);
  for (const Lamp& lamp : plate.plateLamps) plate.lampFactor.push_back(lamp.lampKind == 0 ? 0.05f : 0.0047f);
  return true;
}

bool BakedPlate::read(const std::string& folder, BakedPlate& plate, std::string& why) {
  const std::optional<std::string> index = os::readUpTo(folder + "/plate.txt", 1 << 20);
  if (!index) {
    why = folder + "/plate.txt cannot be read";
    return false;
  }
  if (!parseIndex(*index, plate, why)) return false;
  const RaysPlateProbeGrid& g = plate.probeGrid;
  const std::uint64_t cells = std::uint64_t(g.countX) * std::uint64_t(g.countY) * std::uint64_t(g.countZ);
  for (int group = 0; group < plate.lampGroups; ++group) {
    const std::string name = plateGroupLayerName("probes", group);
    // Every group's probe file is size-checked, at 27 floats per grid cell, before `probeTerms` is
    // allocated. A missing group therefore fails without allocating.
    if (!layerHolds(folder, name, cells * 27)) {
      why = "its " + name + " cannot be read whole";
      return false;
    }
  }
  plate.probeTerms.assign(static_cast<std::size_t>(plate.lampGroups) * cells * 27, 0.0f);
  for (int group = 0; group < plate.lampGroups; ++group) {
    const std::string name = plateGroupLayerName("probes", group);
    // Each group's terms land at `group`×cells×27, so the groups sit back to back in one array.
    if (!readPlateLayer(folder, name, plate.probeTerms.data() + group * cells * 27, cells * 27)) {
      why = "its " + name + " cannot be read whole";
      return false;
    }
  }
  std::uint64_t distances = 0;
  for (std::size_t l = 0; l < plate.plateLamps.size(); ++l) {
    const std::string name = "shadow_" + std::to_string(l + 1);
    if (!layerHolds(folder, name, lampElements(plate.plateLamps[l]))) {
      why = "its " + name + " cannot be read whole";
      return false;
    }
    distances += lampElements(plate.plateLamps[l]);
  }
  // The array is filled with −1 first, which `litByLamp` reads as nothing stored, so the lamp
  // counts as lit there.
  plate.shadowDistances.assign(distances, -1.0f);
  for (std::size_t l = 0; l < plate.plateLamps.size(); ++l) {
    const Lamp& lamp = plate.plateLamps[l];
    readPlateLayer(folder, "shadow_" + std::to_string(l + 1), plate.shadowDistances.data() + lamp.firstDistance,
                   lampElements(lamp));
  }
  const std::uint64_t pixels = std::uint64_t(plate.plateWidth) * std::uint64_t(plate.plateHeight);
  std::vector<float> position, normal, albedo, kind;
  std::vector<std::vector<float>> direct(static_cast<std::size_t>(plate.lampGroups));
  // The `&&` chain stops at the first layer that cannot be read whole.
  bool surface = readWhole(folder, "position", position, pixels * 3) && readWhole(folder, "normal", normal, pixels * 3) &&
                 readWhole(folder, "albedo", albedo, pixels * 3) && readWhole(folder, "kind", kind, pixels);
  for (int group = 0; surface && group < plate.lampGroups; ++group) {
    surface = readWhole(folder, plateGroupLayerName("direct", group), direct[group], pixels * 3);
  }
  if (!surface) {
    why = "its first surface or its direct light cannot be read whole";
    return false;
  }
  // Aims for about 200,000 sampled pixels; see `fitLampLight`.
  if (!plate.fitLampLight(position, normal, albedo, kind, direct, 200000)) {
    why = "its lamps' light could not be worked out: no plain surface it sees";
    return false;
  }
  // Reflections are optional. If any of their layers cannot be read, the plate simply has none and
  // `read` still succeeds.
  if (index->find("\nreflect_ray ") != std::string::npos) {
    std::vector<float> rays, shares;
    std::vector<std::vector<float>> light(static_cast<std::size_t>(plate.lampGroups));
    bool all = readWhole(folder, "reflect_ray", rays, pixels * 7) && readWhole(folder, "reflect_share", shares, pixels * 3);
    for (int group = 0; all && group < plate.lampGroups; ++group) {
      all = readWhole(folder, plateGroupLayerName("reflect_light", group), light[group], pixels * 3);
    }
    if (all) plate.keepReflections(rays, shares, light);
  }
  return true;
}

// Models each sampled pixel's direct light divided by its albedo, per channel, as a sum over lamps
// of colour × term. Each term is cosine × falloff × visibility from the shadow maps. It
// accumulates least-squares sums: lamp-by-lamp products per channel, shared by all groups;
// products of light and term per group and channel; and the squared light in `total`. Only every
// `step`-th pixel is used: 1920×1080 = 2,073,600 pixels with an aim of 200,000 gives a step of 10.
bool BakedPlate::fitLampLight(const std::vector<float>& position, const std::vector<float>& normal,
                              const std::vector<float>& albedo, const std::vector<float>& kind,
                              const std::vector<std::vector<float>>& direct, std::uint64_t sampleAim) {
  const std::size_t lamps = plateLamps.size();
  const std::uint64_t pixels = std::uint64_t(std::max(plateWidth, 0)) * std::uint64_t(std::max(plateHeight, 0));
  if (lamps == 0 || pixels == 0 || direct.size() != static_cast<std::size_t>(std::max(lampGroups, 0))) return false;
  if (position.size() != pixels * 3 || normal.size() != pixels * 3 || albedo.size() != pixels * 3 ||
      kind.size() != pixels) {
    return false;
  }
  for (const std::vector<float>& layer : direct) {
    if (layer.size() != pixels * 3) return false;
  }
  const std::size_t groups = direct.size();
  std::vector<double> matrix(3 * lamps * lamps, 0.0), rhs(groups * 3 * lamps, 0.0), total(groups * 3, 0.0);
  std::vector<float> terms(lamps);
  const std::uint64_t step = std::max<std::uint64_t>(1, pixels / std::max<std::uint64_t>(sampleAim, 1));
  bool sampled = false;
  for (std::uint64_t i = 0; i < pixels; i += step) {
    const Vec p{position[3 * i], position[3 * i + 1], position[3 * i + 2]};
    const Vec rawNormal{normal[3 * i], normal[3 * i + 1], normal[3 * i + 2]};
    const float normalLength = length(rawNormal);
    // A pixel is sampled only if its kind lies within 1.5–2.5, its normal is longer than 0.5, and
    // its position is finite.
    if (!(kind[i] >= 1.5f && kind[i] <= 2.5f) || !(normalLength > 0.5f) || !std::isfinite(p[0] + p[1] + p[2])) continue;
    sampled = true;
    const Vec n = scaled(rawNormal, 1.0f / normalLength);
    bool anyLit = false;
    for (std::size_t l = 0; l < lamps; ++l) {
      const Lamp& lamp = plateLamps[l];
      float cosine = 0, falloff = 1;
      if (lamp.lampKind == 0) {
        const Vec d = sub({lamp.pointOrWay[0], lamp.pointOrWay[1], lamp.pointOrWay[2]}, p);
        // The distance is clamped at 0.001 so the falloff never divides by zero.
        const float r = std::max(length(d), 0.001f);
        cosine = dot(n, d) / r;
        falloff = 1.0f / (r * r);
      } else {
        // A far lamp uses `pointOrWay` as its direction and has no falloff.
        cosine = dot(n, {lamp.pointOrWay[0], lamp.pointOrWay[1], lamp.pointOrWay[2]});
      }
      const std::array<float, 4> p4{p[0], p[1], p[2], 0}, n4{n[0], n[1], n[2], 0};
      terms[l] = cosine > 0 ? falloff * cosine * litByLamp(static_cast<int>(l), p4, n4) : 0.0f;
      anyLit = anyLit || terms[l] > 0;
    }
    for (int k = 0; k < 3; ++k) {
      const float a = albedo[3 * i + k];
      // Channels with albedo at or below 0.1, or NaN, are skipped, so `t` is never divided by a
      // tiny or non-positive albedo.
      if (!(a > 0.1f)) continue;
      if (anyLit) {
        for (std::size_t r = 0; r < lamps; ++r) {
          for (std::size_t c = 0; c < lamps; ++c) matrix[(k * lamps + r) * lamps + c] += double(terms[r]) * terms[c];
        }
      }
      for (std::size_t g = 0; g < groups; ++g) {
        const double t = double(direct[g][3 * i + k]) / a;
        if (!std::isfinite(t)) continue;
        total[g * 3 + k] += t * t;
        // Samples no lamp reaches still add to `total`, so their light counts as unexplained in
        // `directShare`.
        if (!anyLit) continue;
        for (std::size_t l = 0; l < lamps; ++l) rhs[(g * 3 + k) * lamps + l] += t * terms[l];
      }
    }
  }
  if (!sampled) return false;
  lampLight.assign(groups * lamps * 3, 0.0f);
  directShare.assign(groups, 0.0f);
  for (std::size_t g = 0; g < groups; ++g) {
    double explained = 0, all = 0;
    for (int k = 0; k < 3; ++k) {
      const std::vector<double> a(matrix.begin() + k * lamps * lamps, matrix.begin() + (k + 1) * lamps * lamps);
      const std::vector<double> b(rhs.begin() + (g * 3 + k) * lamps, rhs.begin() + (g * 3 + k + 1) * lamps);
      const std::vector<double> x = solveNonNegative(a, b, lamps);
      // The squared error Σ(t − terms·x)² expands to total − 2x·b + xᵀAx. It is floored at zero
      // below against rounding, and `directShare` becomes the explained fraction summed over the
      // three channels.
      double residual = total[g * 3 + k];
      for (std::size_t l = 0; l < lamps; ++l) {
        lampLight[(g * lamps + l) * 3 + k] = static_cast<float>(x[l]);
        residual -= 2 * x[l] * b[l];
        for (std::size_t m = 0; m < lamps; ++m) residual += x[l] * a[l * lamps + m] * x[m];
      }
      explained += total[g * 3 + k] - std::max(residual, 0.0);
      all += total[g * 3 + k];
    }
    directShare[g] = all > 0 ? static_cast<float>(explained / all) : 0.0f;
  }
  return true;
}

// A pixel reflects when its ray's seventh value is at least 0 and any share channel exceeds 0.001.
// The call first finds the bounding box of those pixels, then writes half floats inside it: shares
// clamped to 0–1 in RGB with the ray value capped at 60000 in alpha, and each group's light
// clamped to 0–60000, keeping within half-float range. Earlier results are cleared first, so a
// size mismatch or no reflecting pixel leaves none.
void BakedPlate::keepReflections(const std::vector<float>& rays, const std::vector<float>& shares,
                                 const std::vector<std::vector<float>>& light) {
  reflectBox = {};
  reflectPixels.clear();
  reflectLight.clear();
  const std::uint64_t pixels = std::uint64_t(std::max(plateWidth, 0)) * std::uint64_t(std::max(plateHeight, 0));
  if (pixels == 0 || rays.size() != pixels * 7 || shares.size() != pixels * 3 ||
      light.size() != static_cast<std::size_t>(std::max(lampGroups, 0))) {
    return;
  }
  for (const std::vector<float>& layer : light) {
    if (layer.size() != pixels * 3) return;
  }
  auto reflects = [&](std::uint64_t i) {
    return rays[7 * i + 6] >= 0 && std::max({shares[3 * i], shares[3 * i + 1], shares[3 * i + 2]}) > 0.001f;
  };
  std::int64_t left = plateWidth, top = plateHeight, right = -1, bottom = -1;
  for (std::uint64_t i = 0; i < pixels; ++i) {
    if (!reflects(i)) continue;
    const std::int64_t x = std::int64_t(i % plateWidth), y = std::int64_t(i / plateWidth);
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  // `right` stays −1 only when no pixel reflects.
  if (right < 0) return;
  const auto boxWidth = static_cast<std::int32_t>(right - left + 1), boxHeight = static_cast<std::int32_t>(bottom - top + 1);
  reflectBox = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), boxWidth, boxHeight};
  const std::uint64_t boxPixels = std::uint64_t(boxWidth) * std::uint64_t(boxHeight);
  reflectPixels.assign(boxPixels * 4, 0);
  reflectLight.assign(light.size() * boxPixels * 4, 0);
  auto finiteOrZero = [](float v) { return std::isfinite(v) ? v : 0.0f; };
  for (std::uint64_t i = 0; i < pixels; ++i) {
    if (!reflects(i)) continue;
    // The position is relative to the box. With a plate 100 wide and a box at left 10, top 5,
    // width 20, pixel 712 (x 12, y 7) lands at 2×20+2 = 42.
    const std::uint64_t at = (i / plateWidth - top) * boxWidth + (i % plateWidth - left);
    for (int k = 0; k < 3; ++k) reflectPixels[at * 4 + k] = toHalf(std::clamp(shares[3 * i + k], 0.0f, 1.0f));
    reflectPixels[at * 4 + 3] = toHalf(std::min(rays[7 * i + 6], 60000.0f));
    for (std::size_t g = 0; g < light.size(); ++g) {
      for (int k = 0; k < 3; ++k) {
        reflectLight[(g * boxPixels + at) * 4 + k] = toHalf(std::clamp(finiteOrZero(light[g][3 * i + k]), 0.0f, 60000.0f));
      }
    }
  }
}

// Returns 1 when the shadow map shows the point lit, and 0 otherwise. It also returns 1 for a bad
// index, a lamp without a map, or distances too short to hold it. A point is offset along its
// normal by roughly one texel's size plus 0.005, then compared with the stored distance plus a
// 0.02 margin.
float BakedPlate::litByLamp(int index, const std::array<float, 4>& p4, const std::array<float, 4>& n4) const {
  if (index < 0 || static_cast<std::size_t>(index) >= plateLamps.size()) return 0.0f;
  const Lamp& lamp = plateLamps[index];
  if (lamp.side <= 0 || shadowDistances.size() < lamp.firstDistance + lampElements(lamp)) return 1.0f;
  const Vec p{p4[0], p4[1], p4[2]}, n{n4[0], n4[1], n4[2]};
  const auto side = static_cast<float>(lamp.side);
  const std::uint64_t s = static_cast<std::uint64_t>(lamp.side);
  if (lamp.lampKind == 0) {
    const Vec at{lamp.pointOrWay[0], lamp.pointOrWay[1], lamp.pointOrWay[2]};
    // `m` grows with distance from the lamp. It is the normal offset that moves the point off its
    // own surface.
    const float m = 2.0f * length(sub(p, at)) / side;
    const Vec t = sub(added(p, scaled(n, m + 0.005f)), at);
    const float ax = std::fabs(t[0]), ay = std::fabs(t[1]), az = std::fabs(t[2]);
    int face = 0;
    float u = 0, v = 0;
    // The face is chosen by the largest axis of `t`, and u and v are the other two axes divided by
    // it, both in −1..1.
    if (ax >= ay && ax >= az) {
      face = t[0] > 0 ? 0 : 1;
      u = (t[0] > 0 ? -t[2] : t[2]) / ax, v = -t[1] / ax;
    } else if (ay >= az) {
      face = t[1] > 0 ? 2 : 3;
      u = t[0] / ay, v = (t[1] > 0 ? t[2] : -t[2]) / ay;
    } else {
      face = t[2] > 0 ? 4 : 5;
      u = (t[2] > 0 ? t[0] : -t[0]) / az, v = -t[1] / az;
    }
    // Maps −1..1 to a cell index, clamped to the map, with NaN mapped to 0. For example, with side
    // 512, c = 0 gives cell 256 and c = 1 gives 512, clamped to 511.
    auto cell = [&](float c) {
      const float f = (c + 1) / 2 * side;
      return static_cast<std::uint64_t>(std::clamp(std::isfinite(f) ? std::trunc(f) : 0.0f, 0.0f, side - 1));
    };
    // Each row of the stored picture runs across all six faces, matching the width of 6×face in
    // the shadow line.
    const float d = shadowDistances[lamp.firstDistance + cell(v) * 6 * s + face * s + cell(u)];
    if (d < 0) return 1.0f;
    return length(t) <= m + d + 0.02f ? 1.0f : 0.0f;
  }
  const Vec w{lamp.pointOrWay[0], lamp.pointOrWay[1], lamp.pointOrWay[2]};
  const float h = lamp.halfWidth;
  const float pixel = 2 * h / side;
  const Vec e = sub(added(p, scaled(n, pixel + 0.005f)), {lamp.centre[0], lamp.centre[1], lamp.centre[2]});
  // The up vector switches to z when the direction is nearly vertical, so the cross product does
  // not collapse.
  const Vec up = std::fabs(w[1]) < 0.99f ? Vec{0, 1, 0} : Vec{0, 0, 1};
  const Vec r = unit(cross(w, up));
  const Vec u = cross(r, w);
  const float a = dot(e, r) / std::max(h, 1e-6f), b = dot(e, u) / std::max(h, 1e-6f);
  // a and b run from −1 to 1 across the square. `row` flips b so that b = 1 is the top row.
  const float column = (a + 1) / 2 * side, row = (1 - b) / 2 * side;
  // Points outside the map's square count as lit.
  if (!(column >= 0 && column < side && row >= 0 && row < side)) return 1.0f;
  const float d = shadowDistances[lamp.firstDistance + static_cast<std::uint64_t>(row) * s + static_cast<std::uint64_t>(column)];
  if (d < 0) return 1.0f;
  // Depth is measured along −w from the map's centre and compared with the stored distance.
  return -dot(e, w) <= pixel + d + 0.02f ? 1.0f : 0.0f;
}

}  // namespace lum
