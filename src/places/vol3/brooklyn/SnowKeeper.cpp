// Brooklyn's snow carried from one run to the next: laid down before the first frame's kernels, read back and
// written whole when the place closes, let go while the globe is clearing the street.
#include <cstring>

#include "os/Log.h"
#include "places/vol3/brooklyn/KeptSnow.h"
#include "places/vol3/brooklyn/SnowEffect.h"
#include "render/RenderDevice.h"

namespace lum {

// The kept field replaces the bare one when there is one; true when the fields were laid (the fills were
// recorded), else it is tried again next frame.
bool SnowEffect::layField(FramePasses& passes) {
  bool laid = false;
  if (!ownClock_) {
    const KeptSnow kept = parseKeptSnow(readKeptSnow(keptPath_));
    if (kept.valid && kept.heights.size() * sizeof(float) == kFieldBytes) {
      if (std::shared_ptr<Buffer> field = device_->createStorageBuffer(kept.heights.data(), kFieldBytes)) {
        field_ = std::move(field);
        count_ = kept.count;
        laid = true;
        if (verbose()) logOut("brooklyn: the snow kept is laid down again, the count %.3f\n", count_);
      }
    }
  }
  const bool field = laid || passes.fill(field_, 0);
  const bool third = passes.fill(third_, 0);
  return field && third;
}

void SnowEffect::keepSnow() {
  if (ownClock_ || keptPath_.empty() || !field_ || !device_ || needsLaying_) return;
  if (globe_.running()) {
    if (!writeKeptSnow(keptPath_, "")) logErr("%s: the snow kept could not be let go: %s\n", kTag, keptPath_.c_str());
    return;
  }
  std::shared_ptr<BytesBack> back;
  const bool ran = device_->runNow([&](FramePasses& passes) { back = passes.readBack(*field_); });
  if (!ran || !back || !back->ready || back->bytes.size() < kFieldBytes) {
    logErr("%s: the snow could not be read back to be kept; the last kept stays.\n", kTag);
    return;
  }
  std::vector<float> heights(kFieldBytes / sizeof(float));
  std::memcpy(heights.data(), back->bytes.data(), kFieldBytes);
  if (!writeKeptSnow(keptPath_, keptSnowBytes(count_, heights))) {
    logErr("%s: the snow could not be kept: %s\n", kTag, keptPath_.c_str());
  }
}

}  // namespace lum
