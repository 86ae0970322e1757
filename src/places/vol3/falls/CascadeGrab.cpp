// The Falls' frame grab (its picture written as half-float pixels for the sketch board) and its probe (once a
// second, a few drops as the graphics hold them set against the water's path).
#include <cmath>
#include <cstring>
#include <string>

#include "os/Files.h"
#include "os/Log.h"
#include "os/Tunables.h"
#include "places/vol3/falls/CascadeEffect.h"

namespace lum {

namespace {

// LUM_CASCADE_GRAB_AT as a whole number, read every frame: text that is not one reads as 0.
std::optional<std::int32_t> grabAt() {
  const std::optional<std::string> text = tunableText("LUM_CASCADE_GRAB_AT");
  if (!text) return std::nullopt;
  const std::optional<double> value = decimalIn(*text);
  if (!value || !std::isfinite(*value) || std::fabs(*value) > 2147483647.0) return 0;
  return std::int32_t(*value);
}

std::string sketchFolder() {
  const std::optional<std::string> folder = tunableText("LUM_SKETCH_DIR");
  return folder ? *folder : std::string("sketches");
}

}  // namespace

// The count stands still on frames that do not advance, so a grab is asked once for each count reached.
void CascadeEffect::askGrabAt() {
  const std::optional<std::int32_t> at = grabAt();
  if (!at || *at != framesAdvanced_ || grabAskedAt_ == framesAdvanced_) return;
  grabAskedAt_ = framesAdvanced_;
  grabAsked_ = true;
}

void CascadeEffect::awaitGrab() {
  if (grabWait_ == 0 || !passes_) return;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (const std::uint8_t* pixels = passes_->grabbedPixels(width, height)) {
    writeGrab(pixels, width, height);
    grabWait_ = 0;
    return;
  }
  if (--grabWait_ == 0) logErr("%s: the frame grab never completed, so nothing was written.\n", kTag);
}

void CascadeEffect::writeGrab(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
  const std::string path = sketchFolder() + "/capture.rgbaf";
  const std::size_t pixelBytes = std::size_t(width) * height * 8;
  std::string bytes(8 + pixelBytes, '\0');
  std::memcpy(bytes.data(), &width, 4);
  std::memcpy(bytes.data() + 4, &height, 4);
  std::memcpy(bytes.data() + 8, pixels, pixelBytes);
  const os::ReplaceResult written = os::replaceWhole(path, bytes);
  switch (written.failed) {
    case os::ReplaceResult::Step::done:
      logErr("%s: frame grab: %ux%u written for the sketch board.\n", kTag, width, height);
      return;
    case os::ReplaceResult::Step::write:
    case os::ReplaceResult::Step::flush:
      logErr("%s: the frame grab was cut short writing %s.\n", kTag, path.c_str());
      return;
    default:
      logErr("%s: the frame grab could not be written to %s: %s\n", kTag, path.c_str(),
             os::errorText(written.error).c_str());
  }
}

void CascadeEffect::logProbe() {
  if (!probe_ || !passes_ || clock_ < lastProbe_ + 1.0) return;
  lastProbe_ = clock_;
  if (aliveRanks_ < 2) return;
  std::string line;
  char part[96];
  std::snprintf(part, sizeof part, "%s: water at %.1f s:", kTag, clock_);
  line += part;
  const std::uint32_t column = uniforms_.columns / 2;
  for (const std::uint32_t age : {1u, aliveRanks_ / 2, aliveRanks_ - 1}) {
    std::array<float, 8> drop{};
    if (!passes_->dropAt(rankAged(newestRank_, age, uniforms_.ranks), column, drop)) continue;
    const float lip[3] = {drop[0], drop[1], drop[2]};
    const FallsPathPoint p = fallsPath(lip, drop[3], float(clock_ - double(drop[4])), uniforms_.gravity,
                                       uniforms_.turn, uniforms_.keep, uniforms_.jet);
    std::snprintf(part, sizeof part, "  age %u: y %.2f z %.2f (%.2f m/s)", age, double(p.y), double(p.z),
                  std::sqrt(double(p.vy) * p.vy + double(p.vz) * p.vz));
    line += part;
  }
  logErr("%s\n", line.c_str());
}

}  // namespace lum
