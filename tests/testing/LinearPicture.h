#pragma once
// A picture read back from the graphics as linear floats, four a pixel (red, green, blue, alpha), top row first,
// and the measures the place tests take of it.
#include <cstdint>
#include <string>
#include <vector>

namespace lum::testing {

using LinearPicture = std::vector<float>;

struct LinearPixel {
  float r;
  float g;
  float b;
};

// A box on the picture in the same clip coordinates: from -1 to 1 across (x rightwards, y upwards).
struct ClipBox {
  float left;
  float bottom;
  float right;
  float top;
};

// The pixel under a point given from -1 to 1 across the picture (x rightwards, y upwards); points off the picture
// take the nearest edge pixel.
LinearPixel pixelAtClip(const LinearPicture& picture, std::uint32_t width, std::uint32_t height, float x, float y);
// The mean colour of the pixels whose middles lie in `box`; the one pixel under its middle when none do.
LinearPixel meanAtClip(const LinearPicture& picture, std::uint32_t width, std::uint32_t height, const ClipBox& box);
// Red, green and blue summed: the brightness the spreads above compare.
float brightness(const LinearPixel& pixel);
// The mean absolute difference of every colour value of two pictures of one size inside `box`.
double meanDifferenceAtClip(const LinearPicture& a, const LinearPicture& b, std::uint32_t width,
                            std::uint32_t height, const ClipBox& box);

// The mean absolute difference of every value of two pictures of one size.
double meanDifference(const LinearPicture& a, const LinearPicture& b);
// The largest minus the smallest green: zero for a uniform picture.
double greenSpread(const LinearPicture& picture);
// The largest minus the smallest sum of red, green and blue over the pixels: zero for a uniform picture.
double lumaSpread(const LinearPicture& picture);
// The picture as an 8-bit sRGB PNG, for a person to look at; false when it cannot be written.
bool writeLinearPng(const std::string& path, std::uint32_t width, std::uint32_t height,
                    const LinearPicture& picture);

}  // namespace lum::testing
