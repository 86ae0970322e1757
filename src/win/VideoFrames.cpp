/*
 * Size and pixel arithmetic for the clip reader. `askedVideoSize` shrinks the displayed size by
 * one factor. `shrinkPixels` averages the source pixels of each box. `turnPixels` maps each output
 * pixel back to one source pixel while reordering its bytes. `videoExtensionsFrom` merges the
 * demuxers' lists into a fixed one and filters the result. The helpers in the unnamed namespace
 * hold the shared steps: rounding a side to even, checking a pixel buffer, and addressing a pixel
 * through a pitch that may be negative.
 */
#include "win/VideoFrames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "win/PathExtension.h"

namespace lum::win {
namespace {

std::uint32_t evenSide(double side) {
  // Rounds to nearest, then clears the low bit: 481.4 gives 481 and then 480, while 1.2 gives 0,
  // which is raised to 2.
  const auto rounded = static_cast<std::uint32_t>(std::floor(side + 0.5)) & ~1u;
  return std::max(rounded, 2u);
}

bool pixelsUsable(const std::uint8_t* first, std::uint32_t width, std::uint32_t height, std::int32_t pitch) {
  // A negative pitch is accepted; only its size is compared with four bytes per pixel of a row.
  return first != nullptr && width != 0 && height != 0 &&
         static_cast<std::uint64_t>(std::llabs(static_cast<long long>(pitch))) >= std::uint64_t{width} * 4;
}

const std::uint8_t* pixelAt(const std::uint8_t* first, std::int32_t pitch, std::uint32_t row, std::uint32_t column) {
  // The row offset is signed, so a negative pitch walks backwards in memory from `first`.
  return first + static_cast<std::ptrdiff_t>(row) * pitch + static_cast<std::ptrdiff_t>(column) * 4;
}

constexpr std::array<std::string_view, 35> kSoundExtensions = {
    ".3ga", ".aac", ".ac3",  ".adt", ".adts", ".aif", ".aifc", ".aiff", ".amr", ".au",   ".cda", ".ec3",
    ".flac", ".m3u", ".m4a", ".m4b", ".mid",  ".midi", ".mka", ".mp2",  ".mp3", ".mpa",  ".oga", ".ogg",
    ".opus", ".ra",  ".rmi", ".sami", ".smi", ".snd", ".wav",  ".wave", ".weba", ".wma", ".wpl"};

bool countsAsVideo(std::string_view name, const std::string& extension) {
  // With the leading dot counted, a name of at most 16 characters allows 15 letters. A name whose
  // extension comes back a different length is refused.
  if (name.size() < 2 || name.size() > 16 || name.front() != '.' || extension.size() != name.size()) return false;
  if (name.find_first_of(" ;*?/\\") != std::string_view::npos) return false;
  // Sound and playlist extensions are dropped even when a demuxer declares them.
  return std::find(kSoundExtensions.begin(), kSoundExtensions.end(), extension) == kSoundExtensions.end();
}

}  // namespace

AskedVideoSize askedVideoSize(std::uint32_t width, std::uint32_t height, std::uint32_t aspectNumerator,
                              std::uint32_t aspectDenominator, std::uint32_t rotation, std::uint32_t limit) {
  double aspect = 1.0;
  if (aspectNumerator != 0 && aspectDenominator != 0)
    aspect = std::clamp(static_cast<double>(aspectNumerator) / aspectDenominator, 0.1, 10.0);
  const double shownWidth = static_cast<double>(width) * aspect;
  const bool sideways = rotation == 90 || rotation == 270;
  // A frame turned by 90 or 270 is stored sideways, so the 4096 and `limit` bounds are checked
  // against the swapped sides.
  const double uprightHeight = sideways ? shownWidth : height;
  const double uprightWidth = sideways ? height : shownWidth;
  // For a 1920 × 1080 video with square pixels, no rotation and a limit of 720, the scale is
  // min(1, 2.13, 3.79) = 1, then min(1, 720/1080) ≈ 0.667, giving 1280 × 720.
  double scale = std::min({1.0, 4096.0 / uprightWidth, 4096.0 / uprightHeight});
  if (limit != 0) scale = std::min(scale, limit / uprightHeight);
  // The width carries the pixel aspect, so the scaler hands out square pixels. Both sides stay in
  // stored orientation.
  return {evenSide(shownWidth * scale), evenSide(height * scale)};
}

bool shrinkPixels(const std::uint8_t* first, std::uint32_t width, std::uint32_t height, std::int32_t pitch,
                  std::uint32_t outWidth, std::uint32_t outHeight, std::vector<std::uint8_t>& out) {
  if (!pixelsUsable(first, width, height, pitch) || outWidth == 0 || outHeight == 0) return false;
  // Filling with 255 leaves every fourth byte already set as alpha; only the first three bytes are
  // averaged.
  out.assign(std::size_t{outWidth} * outHeight * 4, 255);
  for (std::uint32_t y = 0; y < outHeight; ++y) {
    // Each output row covers source rows from y·height/outHeight up to the next such bound, with
    // at least one row. Three output rows over ten source rows cover rows 0–2, 3–5 and 6–9.
    const std::uint32_t top = static_cast<std::uint32_t>(std::uint64_t{y} * height / outHeight);
    const std::uint32_t bottom =
        std::max(top + 1, static_cast<std::uint32_t>(std::uint64_t{y + 1} * height / outHeight));
    for (std::uint32_t x = 0; x < outWidth; ++x) {
      const std::uint32_t left = static_cast<std::uint32_t>(std::uint64_t{x} * width / outWidth);
      const std::uint32_t right =
          std::max(left + 1, static_cast<std::uint32_t>(std::uint64_t{x + 1} * width / outWidth));
      std::uint64_t sums[3] = {0, 0, 0};
      for (std::uint32_t row = top; row < bottom; ++row)
        for (std::uint32_t column = left; column < right; ++column) {
          const std::uint8_t* pixel = pixelAt(first, pitch, row, column);
          for (int byte = 0; byte < 3; ++byte) sums[byte] += pixel[byte];
        }
      const std::uint64_t count = std::uint64_t{bottom - top} * (right - left);
      std::uint8_t* target = &out[(std::size_t{y} * outWidth + x) * 4];
      // Adding half the count before dividing rounds to nearest rather than down.
      for (int byte = 0; byte < 3; ++byte) target[byte] = static_cast<std::uint8_t>((sums[byte] + count / 2) / count);
    }
  }
  return true;
}

bool turnPixels(const std::uint8_t* first, std::uint32_t width, std::uint32_t height, std::int32_t pitch,
                std::uint32_t rotation, VideoFrameBytes& out) {
  if (!pixelsUsable(first, width, height, pitch)) return false;
  const bool sideways = rotation == 90 || rotation == 270;
  out.width = sideways ? height : width;
  out.height = sideways ? width : height;
  // The byte count is the same either way round, so it is sized from the source's sides.
  out.bytes.resize(std::size_t{width} * height * 4);
  std::uint8_t* target = out.bytes.data();
  for (std::uint32_t i = 0; i < out.height; ++i)
    for (std::uint32_t j = 0; j < out.width; ++j, target += 4) {
      std::uint32_t row = i, column = j;
      // Turning clockwise by 90, output row i, column j comes from source row height−1−j, column
      // i.
      if (rotation == 90) row = height - 1 - j, column = i;
      if (rotation == 180) row = height - 1 - i, column = width - 1 - j;
      if (rotation == 270) row = j, column = width - 1 - i;
      const std::uint8_t* source = pixelAt(first, pitch, row, column);
      // The source's blue, green and red bytes are written out as red, green, blue.
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
      target[3] = 255;
    }
  return true;
}

std::vector<std::string> videoExtensionsFrom(const std::vector<std::string>& demuxerTexts) {
  // These are kept even when no demuxer declares anything.
  std::vector<std::string> kept = {".3g2", ".3gp", ".asf", ".avi", ".m2ts", ".m4v",
                                   ".mkv", ".mov", ".mp4", ".mts",  ".wmv"};
  for (const std::string& text : demuxerTexts) {
    std::string_view rest = text;
    while (true) {
      const std::size_t comma = rest.find(',');
      // With no comma left, `substr` takes the rest of the text, so the last piece goes through
      // the same steps before the break.
      std::string_view piece = rest.substr(0, comma);
      while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
      while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
      if (!piece.empty()) {
        // The dot lets `extensionOf` treat the bare piece as a file name.
        const std::string name = "." + std::string(piece);
        std::string extension = extensionOf(name);
        if (countsAsVideo(name, extension)) kept.push_back(std::move(extension));
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  std::sort(kept.begin(), kept.end());
  // Sorting first lets `unique` drop the duplicates between the fixed list and the demuxers'
  // lists, as well as among the demuxers.
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  return kept;
}

}  // namespace lum::win
