// What a photograph costs the slideshow: a 4000 × 3000 JPEG, made at run time with gradients and fine grain so
// that it compresses like a photograph, decoded through the fitted decode. Fitted to 1080 it is reduced to 2160
// pixels tall (2880 × 2160); 540 gives 1440 × 1080; 0 decodes it whole. Each row is the median of seven decodes.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "os/PictureWriting.h"
#include "win/PictureDecoding.h"

namespace {

constexpr std::uint32_t photoWidth = 4000;
constexpr std::uint32_t photoHeight = 3000;
constexpr int rounds = 7;

double secondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::uint8_t> photographLike() {
  std::vector<std::uint8_t> pixels(std::size_t{photoWidth} * photoHeight * 4);
  std::uint32_t noise = 2463534242u;
  for (std::uint32_t y = 0; y < photoHeight; ++y) {
    for (std::uint32_t x = 0; x < photoWidth; ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      std::uint8_t* p = pixels.data() + (std::size_t{y} * photoWidth + x) * 4;
      const int grain = static_cast<int>(noise & 15) - 8;
      p[0] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(x * 255 / photoWidth) + grain, 0, 255));
      p[1] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(y * 255 / photoHeight) + grain, 0, 255));
      p[2] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(((x / 40 + y / 40) % 2) * 120 + 60) + grain, 0, 255));
      p[3] = 255;
    }
  }
  return pixels;
}

// The median of the rounds' times in milliseconds, and the size the decode gave.
double medianMilliseconds(const std::string& path, std::uint32_t height, std::uint32_t& width, std::uint32_t& tall) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    std::string reason;
    const double start = secondsNow();
    const lum::DecodedImage image = lum::win::decodePictureFitted(path, height, reason);
    times.push_back((secondsNow() - start) * 1000.0);
    width = image.width;
    tall = image.height;
    if (image.empty()) std::fprintf(stderr, "pictures: the photograph was not decoded: %s\n", reason.c_str());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const std::string path = (std::filesystem::temp_directory_path() / "lum-bench-photograph.jpg").string();
  if (!lum::os::writePictureFile(path, "jpeg", photographLike(), photoWidth, photoHeight)) {
    std::fprintf(stderr, "pictures: the photograph could not be written to %s\n", path.c_str());
    return 1;
  }
  std::printf("%-34s %12s %14s\n", "4000 x 3000 JPEG fitted to", "ms (median)", "decoded size");
  for (const std::uint32_t height : {1080u, 540u, 0u}) {
    std::uint32_t width = 0;
    std::uint32_t tall = 0;
    const double ms = medianMilliseconds(path, height, width, tall);
    std::printf("%-34u %12.1f %8u x %u\n", height, ms, width, tall);
  }
  std::filesystem::remove(path);
  return 0;
}
