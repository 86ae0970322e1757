// How mottled a place's frames are and how often their look changes, from its frame grabs in order (PNG):
//   lum-bench-mottle [--frames] FRAME.png...
// The mottle of a frame is the mean absolute band-pass of its grey (a 5 by 5 box mean less a 17 by 17 box mean)
// over the pixels the last frame shows flat (its own band-pass under 1.5 grey levels): detail the finished
// picture does not have, such as grain or lumps of light that come and go. A change of look is a frame whose grey
// differs from the frame before by 5 levels or more on the mean over its pixels. It prints, with --frames, each
// frame's mottle and change, then one line: the peak mottle and its frame, the last frame's (settled) mottle, the
// peak over 1.5 times the settled mottle plus 0.15 (at most 1 passes), and the frames whose look changed.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kInnerBox = 5;
constexpr int kOuterBox = 17;
constexpr double kFlat = 1.5;
constexpr double kChangeOfLook = 5.0;
constexpr double kPeakShare = 1.5;
constexpr double kPeakAllowance = 0.15;

struct Grey {
  int width = 0;
  int height = 0;
  std::vector<double> levels;  // 0 to 255, top row first
};

std::optional<Grey> readGrey(const char* path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path) == 0) {
    std::fprintf(stderr, "lum-bench-mottle: %s: %s\n", path, image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "lum-bench-mottle: %s: %s\n", path, image.message);
    png_image_free(&image);
    return std::nullopt;
  }
  Grey grey{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  grey.levels.resize(std::size_t(grey.width) * grey.height);
  for (std::size_t i = 0; i < grey.levels.size(); ++i) {
    grey.levels[i] = 0.2126 * rgb[3 * i] + 0.7152 * rgb[3 * i + 1] + 0.0722 * rgb[3 * i + 2];
  }
  return grey;
}

// Sums over the rectangle above and left of each corner, one row and column larger than the picture.
std::vector<double> cornerSums(const Grey& grey) {
  const int w = grey.width + 1;
  std::vector<double> sums(std::size_t(w) * (grey.height + 1), 0.0);
  for (int y = 0; y < grey.height; ++y) {
    double row = 0;
    for (int x = 0; x < grey.width; ++x) {
      row += grey.levels[std::size_t(y) * grey.width + x];
      sums[std::size_t(y + 1) * w + x + 1] = sums[std::size_t(y) * w + x + 1] + row;
    }
  }
  return sums;
}

double boxMean(const std::vector<double>& sums, int width, int x, int y, int side) {
  const int w = width + 1, r = side / 2;
  const int x0 = x - r, y0 = y - r, x1 = x + r + 1, y1 = y + r + 1;
  const double sum = sums[std::size_t(y1) * w + x1] - sums[std::size_t(y0) * w + x1] - sums[std::size_t(y1) * w + x0] +
                     sums[std::size_t(y0) * w + x0];
  return sum / double(side * side);
}

// The band-pass of every pixel far enough from the edges for the outer box; 0 elsewhere.
std::vector<double> bandPass(const Grey& grey) {
  const std::vector<double> sums = cornerSums(grey);
  std::vector<double> pass(grey.levels.size(), 0.0);
  const int margin = kOuterBox / 2;
  for (int y = margin; y < grey.height - margin; ++y) {
    for (int x = margin; x < grey.width - margin; ++x) {
      pass[std::size_t(y) * grey.width + x] =
          boxMean(sums, grey.width, x, y, kInnerBox) - boxMean(sums, grey.width, x, y, kOuterBox);
    }
  }
  return pass;
}

std::vector<bool> flatPixels(const Grey& last) {
  const std::vector<double> pass = bandPass(last);
  std::vector<bool> flat(pass.size(), false);
  const int margin = kOuterBox / 2;
  for (int y = margin; y < last.height - margin; ++y) {
    for (int x = margin; x < last.width - margin; ++x) {
      const std::size_t i = std::size_t(y) * last.width + x;
      flat[i] = std::fabs(pass[i]) < kFlat;
    }
  }
  return flat;
}

double mottleOf(const Grey& grey, const std::vector<bool>& flat) {
  const std::vector<double> pass = bandPass(grey);
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < pass.size(); ++i) {
    if (!flat[i]) continue;
    sum += std::fabs(pass[i]);
    ++count;
  }
  return count > 0 ? sum / double(count) : 0.0;
}

double meanChange(const Grey& before, const Grey& now) {
  double sum = 0;
  for (std::size_t i = 0; i < now.levels.size(); ++i) sum += std::fabs(now.levels[i] - before.levels[i]);
  return sum / double(now.levels.size());
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool everyFrame = argc > 1 && std::strcmp(argv[1], "--frames") == 0;
  if (everyFrame) ++first;
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: lum-bench-mottle [--frames] FRAME.png... (two frames at least, in order)\n");
    return 2;
  }
  const std::optional<Grey> last = readGrey(argv[argc - 1]);
  if (!last) return 1;
  const std::vector<bool> flat = flatPixels(*last);
  double peak = 0;
  int peakFrame = 0;
  std::string changes;
  int changeCount = 0;
  std::optional<Grey> before;
  for (int i = first; i < argc; ++i) {
    const int frame = i - first + 1;
    std::optional<Grey> grey = readGrey(argv[i]);
    if (!grey) return 1;
    if (grey->width != last->width || grey->height != last->height) {
      std::fprintf(stderr, "lum-bench-mottle: %s is not the size of the last frame\n", argv[i]);
      return 1;
    }
    const double mottle = mottleOf(*grey, flat);
    const double change = before ? meanChange(*before, *grey) : 0.0;
    if (everyFrame) std::printf("frame %d mottle %.3f change %.2f\n", frame, mottle, change);
    if (mottle > peak) peak = mottle, peakFrame = frame;
    if (change >= kChangeOfLook) changes += " " + std::to_string(frame), ++changeCount;
    before = std::move(grey);
  }
  const double settled = mottleOf(*last, flat);
  std::printf("peak %.3f (frame %d) settled %.3f share %.2f changes %d:%s\n", peak, peakFrame, settled,
              peak / (kPeakShare * settled + kPeakAllowance), changeCount, changes.empty() ? " none" : changes.c_str());
  return 0;
}
