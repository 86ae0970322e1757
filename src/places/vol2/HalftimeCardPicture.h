#pragma once
// The picture the Sports crowd spells with its cards when the music stops: "PLAY" over "SOMETHING!", one byte a
// pixel (255 inked, 0 a plain white card), shaped like the 65-by-32 block of cards.
#include <cstdint>
#include <string>
#include <vector>

namespace lum {

class TextRasterizer;

struct CardPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;  // rows from the top
};

// The block's width over its height, 65 / 32.
inline constexpr float kCardBlockAspect = 2.03125f;

// The two words set with `text`; without it, or when a word sets to nothing, one blank pixel after a line with
// `tag` saying the cards show plain white.
CardPicture makeCardPicture(TextRasterizer* text, const char* tag);

// The picture as a binary PGM at `path`; a file that cannot be written is passed over.
void writeCardPicture(const CardPicture& picture, const std::string& path);

}  // namespace lum
