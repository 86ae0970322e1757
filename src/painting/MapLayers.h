#pragma once
// Map pictures turned into layers of the models' layered texture: 1024 by 1024 pixels of 8-bit RGBA, colour
// sRGB-encoded and un-premultiplied, alpha linear, rows in the picture's order. A picture of that size free of
// infinities and not-a-numbers is converted by table alone; any other is resampled, repeating across its edges.
#include <cstddef>
#include <cstdint>

namespace lum {

struct DecodedImage;

inline constexpr std::uint32_t kMapLayerSide = 1024;
inline constexpr std::size_t kMapLayerBytes = std::size_t{kMapLayerSide} * kMapLayerSide * 4;

// The sRGB byte of a linear value, computed: clamped to 0 to 1, rounded half away from zero; not-a-number is 0.
std::uint8_t srgbByteExact(float v);
// The same byte through a table of thresholds.
std::uint8_t srgbByte(float v);

// Writes the whole layer (kMapLayerBytes) from `picture`; a picture without pixels gives transparent black.
void pictureToLayer(const DecodedImage& picture, std::uint8_t* layer);

}  // namespace lum
