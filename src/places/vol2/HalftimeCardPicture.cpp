/*
 * Sets "PLAY" and "SOMETHING!" as coverage bitmaps, stacks them centred in one byte-per-pixel
 * buffer padded to the card block's aspect, and can save that buffer as a binary PGM. When there
 * is no rasterizer, or either word sets to nothing, it logs one line and returns a single zero
 * pixel instead.
 */
#include "places/vol2/HalftimeCardPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "os/Log.h"
#include "os/TextRasterizer.h"

namespace lum {
namespace {

constexpr double kWordSize = 480;
constexpr const char* kFace = "HelveticaNeue-Bold";

}  // namespace

CardPicture makeCardPicture(TextRasterizer* text, const char* tag) {
  if (text) {
    const TextPicture first = text->rasterizeRuns({{"PLAY", kWordSize}}, kFace, nullptr);
    const TextPicture second = text->rasterizeRuns({{"SOMETHING!", kWordSize}}, kFace, nullptr);
    if (!first.empty() && !second.empty()) {
      const std::uint32_t widest = std::max(first.width, second.width);
      const std::uint32_t tall = first.height + second.height;
      // The margin is 6% of the larger of the widest word and the two words' stacked height. For
      // example, widest 1000 and tall 600 give a margin of 60 and a first size of 1120 by 720.
      const auto margin = std::uint32_t(0.06 * double(std::max(widest, tall)));
      CardPicture picture{widest + 2 * margin, tall + 2 * margin, {}};
      // Only the short dimension grows, so the picture stays at least as big as the stacked words
      // and the centring subtractions below cannot wrap. Tracing 1120 by 720: 1.556 is below
      // 2.03125, so the width becomes lround(720 * 2.03125) = 1463.
      if (float(picture.width) / float(picture.height) < kCardBlockAspect) {
        picture.width = std::uint32_t(std::lround(float(picture.height) * kCardBlockAspect));
      } else {
        picture.height = std::uint32_t(std::lround(float(picture.width) / kCardBlockAspect));
      }
      picture.bytes.assign(std::size_t(picture.width) * picture.height, 0);
      std::uint32_t row = (picture.height - tall) / 2;
      // Each word's rows are copied whole and centred across, with the first word directly above
      // the second; the starting row centres the pair vertically.
      for (const TextPicture* word : {&first, &second}) {
        const std::uint32_t column = (picture.width - word->width) / 2;
        for (std::uint32_t y = 0; y < word->height; ++y) {
          std::memcpy(&picture.bytes[std::size_t(row + y) * picture.width + column],
                      &word->coverage[std::size_t(y) * word->width], word->width);
        }
        row += word->height;
      }
      return picture;
    }
  }
  logErr("%s: no text here, so the cards show plain white.\n", tag);
  return {1, 1, {0}};
}

void writeCardPicture(const CardPicture& picture, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  // The header gives width, height and a maximum of 255, and the raw rows follow top first.
  std::fprintf(file, "P5\n%u %u\n255\n", picture.width, picture.height);
  std::fwrite(picture.bytes.data(), 1, picture.bytes.size(), file);
  std::fclose(file);
}

}  // namespace lum
