#pragma once
// Pictures that ship with the program as high-dynamic-range ASTC files (4×4 blocks), made into textures the
// graphics sample directly: the blocks are decoded on every core, each 2×2 square averaged into one pixel, and the
// result uploaded as RGBA16Float at half the stored width and height. Decoding a large picture takes a noticeable
// time, so the half floats are kept in "<name>.halves" in a folder the caller names and taken up again on later
// runs while that file still matches the stored picture.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lum {

class RenderDevice;
class Texture;

// What the caller read, and already checked, from the ASTC file's 16-byte header.
struct AstcLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t blockWidth = 4;
  std::uint32_t blockHeight = 4;
  std::uint64_t payloadOffset = 16;
  std::uint64_t payloadBytes = 0;  // ceil(width / 4) × ceil(height / 4) × 16
};

// The picture at half size: four half floats a pixel (R, G, B, A), rows in the stored order, no gaps.
// Empty halves mean the conversion failed.
struct HalfPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint16_t> halves;
  bool fromKept = false;  // taken up from the ".halves" file
  bool kept = false;      // converted now, and the ".halves" file written
};

// The ".halves" file: magic, reduced width and height, the stored picture's key, then the pixels.
inline constexpr std::string_view kHalvesMagic = "LUMHALF1";
inline constexpr std::size_t kHalvesHeaderBytes = 24;

class StoredHdrPicture {
 public:
  // The stored file's whole bytes in `fileBytes`; `name` is its file name, for the ".halves" file and the log.
  // `flag` is handed on unchanged in the texture's description. Empty when the picture cannot be converted or
  // the device refuses the texture. An empty keep folder keeps nothing.
  static std::shared_ptr<Texture> makeTexture(RenderDevice& device, const std::uint8_t* fileBytes,
                                              const AstcLayout& layout, bool flag, const std::string& keepFolder,
                                              const std::string& name);
};

// The halves from the file at `path` when it matches the stored picture, else converted now and, with a path,
// written there whole through "<path>.being".
HalfPicture halvesFromStored(const std::uint8_t* payload, std::uint64_t payloadBytes, std::uint32_t width,
                             std::uint32_t height, const std::string& path, std::string_view tag);

// Decodes the blocks on every core and writes the reduced picture (width/2 × height/2 pixels) to `out`; false
// for a size that is not whole blocks, a payload of the wrong length, or anything the decoder refuses.
bool decodeAstcReduced(const std::uint8_t* payload, std::uint64_t payloadBytes, std::uint32_t width,
                       std::uint32_t height, std::uint16_t* out);

// Averages 2 × outRows rows of `width` RGBA half-float pixels into outRows rows of width/2 pixels, summed in
// single precision and rounded to the nearest half.
void reduceHalves2x2(const std::uint16_t* rows, std::uint32_t width, std::uint32_t outRows, std::uint16_t* out);

// The stored picture's key: its size, its payload's length, the tag, and the 16-byte block at every multiple of
// 4096 bytes that lies wholly inside the payload, so that checking a large picture's kept halves costs little.
std::uint64_t halvesKey(const std::uint8_t* payload, std::uint64_t payloadBytes, std::uint32_t width,
                        std::uint32_t height, std::string_view tag);

}  // namespace lum
