#pragma once
// What lum-place is asked to do, read from its command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/Geometry.h"

namespace lum::place {

// A command handed to the place at the start of a frame.
struct FrameCommand {
  std::uint64_t frame = 0;  // frames count from 1
  std::uint8_t code = 0;
  std::int32_t argument = 0;
};

// A new picture size from a frame on.
struct FrameResize {
  std::uint64_t frame = 0;
  PixelSize size;
};

struct Arguments {
  std::string slug;
  PixelSize size{640, 360};
  std::uint64_t frames = 120;
  std::string soundPath;  // empty: silence
  std::string pngPath;  // empty: no grabs
  std::uint64_t every = 0;  // 0: one grab, of the last frame
  std::vector<FrameCommand> commands;  // in frame order, ties in the order given
  std::vector<FrameResize> resizes;  // likewise
  std::string picturesPath;  // a picture or a folder of them chosen as the user's own; empty: none
  std::string videosPath;    // a folder of the user's own videos; empty: none
};

// The arguments, or nothing with `problem` saying what is wrong with them.
std::optional<Arguments> readArguments(const std::vector<std::string>& words, std::string& problem);

// The usage lines, each ending with a new line.
const char* usageText();

// Where the grab of a frame goes: PATH itself for the single grab, else PATH with "-" and the frame number
// (at least four digits) put before its ".png" ending, or after it when it has none.
std::string grabPath(const Arguments& arguments, std::uint64_t frame);

}  // namespace lum::place
