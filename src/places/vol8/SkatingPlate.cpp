// The pond's lighting plate: read once when the place opens, so the figures drawn over the traced picture take
// the baked light and the lamps' shadows, and baked at close (three lamp groups, one by one) when plates are
// asked for with LUM_RAYS_PLATE.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "os/Log.h"
#include "places/vol8/PondView.h"
#include "places/vol8/SkatingEffect.h"
#include "rays/PlateExport.h"
#include "rays/TracedSize.h"
#include "render/RenderDevice.h"

namespace lum {

namespace {

// The most rays per pixel any group of a written plate is traced to.
constexpr std::uint64_t kMostPlateRays = 1024;

void sayNoPlate(const char* tag, const std::string& why, const std::string& folder) {
  logOut("%s: the pond's plate: %s; its people are lit by the sky and the trace's own lamps.  To light them by it, "
         "bake it (LUM_RAYS_PLATE, an offline run's) and put it in %s, or name its folder with "
         "LUM_SKATING_PLATE.\n",
         tag, why.c_str(), folder.c_str());
}

}  // namespace

// A non-empty variable wins; then a fixed path under the kept folder; otherwise empty, which
// readPlate takes to mean no plate.
std::string SkatingEffect::plateFolderPath(const char* variable, const std::string& keptFolder) {
  if (variable != nullptr && *variable != '\0') return variable;
  if (!keptFolder.empty()) return keptFolder + "/festoria/skating/plate";
  return {};
}

// On a failed read plateRead_ stays false and the figures keep their default lighting; on success
// each group's direct share is logged, 0 where the plate lists none.
void SkatingEffect::readPlate(const std::string& keptFolder) {
  const std::string folder = plateFolderPath(std::getenv("LUM_SKATING_PLATE"), keptFolder);
  if (folder.empty()) {
    sayNoPlate(kTag, "no folder to read it from", "the app's own folder");
    return;
  }
  std::string why;
  if (!BakedPlate::read(folder, plate_, why)) {
    sayNoPlate(kTag, why, folder);
    return;
  }
  plateRead_ = true;
  for (int g = 0; g < plate_.lampGroups; ++g) {
    const float share = std::size_t(g) < plate_.directShare.size() ? plate_.directShare[g] : 0.0f;
    logOut("%s: the pond's plate: group %d's direct light, %.1f%% of it accounted for by its lamps\n", kTag, g + 1,
           100.0 * share);
  }
}

void SkatingEffect::keepPondPlate() {
  const RaysSize film{bake_.width, bake_.height, 1};
  const std::string folder = plateFolder(scene_.set, scene_.place, film);
  // plateWritten_ is set before the picture check, so a place closed with no picture yet does not
  // try again.
  if (folder.empty() || plateWritten_ || device_ == nullptr) return;
  plateWritten_ = true;
  if (film.width == 0 || film.height == 0 || bake_.progress.raysPerPixel == 0) {
    logOut("%s: its plate: the pond holds no picture yet; none is written.\n", kTag);
    return;
  }
  // A group is traced only as far as the shown bake got, capped at 1024: a bake at 300 rays a
  // pixel gives 300.
  const std::uint64_t wanted = std::min(bake_.progress.raysPerPixel, kMostPlateRays);
  const float aspect = float(film.width) / float(film.height);
  // The view's full height at unit depth over the film's rows, with the row count floored at 1.
  const float pixelSize = 2 * pond::halfHeight(aspect) / float(std::max(1u, film.height));
  std::array<std::array<float, 8>, 3> constants{};
  std::vector<std::unique_ptr<RaysBake>> bakes;
  std::vector<RaysPlateGroup> groups;
  RaysPassSettings pass = plateSettings();
  pass.raysPerPass = 8;
  pass.divisor = 1;
  pass.smooth = 0;
  for (int v = 0; v < 3; ++v) {
    // Each group lights only its own lamps: the first three slots are one-hot, and the pixel size
    // sits in the fifth.
    constants[v] = {v == 0 ? 1.0f : 0.0f, v == 1 ? 1.0f : 0.0f, v == 2 ? 1.0f : 0.0f, 0, pixelSize, 0, 0, 0};
    auto bake = std::make_unique<RaysBake>();
    if (!bake->create(device_, scene_.traceFragment, RaysSmoothing{})) {
      logOut("%s: its plate: group %d's bake could not be made; none is written.\n", kTag, v + 1);
      return;
    }
    bake->develops = false;
    // Traces synchronously on the device, pass by pass, until the group reaches `wanted`.
    while (bake->progress.raysPerPixel < wanted) {
      const std::uint64_t before = bake->totalRays;
      const bool ran = device_->runNow([&](FramePasses& passes) {
        const FrameEncoder encoder{nullptr, PixelSize{film.width, film.height}, &passes};
        bake->encodeWithoutBinds(encoder, pass, aspect, 1e-6, constants[v].data(), sizeof constants[v]);
      });
      // A pass that did not run or added no rays ends the write, so the loop cannot spin forever,
      // and no group is written.
      if (!ran || bake->totalRays == before) {
        logOut("%s: its plate: group %d: a pass was not traced; none is written.\n", kTag, v + 1);
        return;
      }
    }
    logOut("%s: its plate: group %d traced to %llu rays a pixel.\n", kTag, v + 1,
           static_cast<unsigned long long>(bake->progress.raysPerPixel));
    // groups holds raw pointers into `bakes`, which owns them until this function returns, after
    // the plate is kept.
    groups.push_back({bake.get(), plateSettings(), constants[v].data(), sizeof constants[v]});
    bakes.push_back(std::move(bake));
  }
  raysKeepPlateNoBinds(device_, queue_, folder, scene_.place, scene_.traceFragment, scene_.plateFragment, groups,
                       std::uint64_t(-1));
}

}  // namespace lum
