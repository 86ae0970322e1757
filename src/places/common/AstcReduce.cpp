// Decoding a stored ASTC picture straight to half size. The picture is cut into strips of 16 block rows (64 texel
// rows) that the cores claim one at a time; each strip is decoded into a buffer of its own and reduced at once,
// so the full-size decoded picture is never held and the cores write disjoint rows of the result.
#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "painting/EachOnCores.h"
#include "places/common/StoredHdrPicture.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

// Sixteen block rows are 64 texel rows, an even count. So each strip halves to whole output rows
// and never shares an output row with its neighbour.
constexpr std::uint32_t kStripBlockRows = 16;
// Every 4×4 block takes 16 bytes of payload.
constexpr std::uint64_t kBlockBytes = 16;

// Shared by the jobs on every core. Only `failed` is written by more than one job, so it is
// atomic.
struct StripWork {
  const astcenc_config* config = nullptr;
  const std::uint8_t* payload = nullptr;
  std::uint32_t width = 0;
  std::uint32_t blockRows = 0;
  std::uint16_t* out = nullptr;
  std::atomic<bool> failed{false};
};

// Owns one decoder context and frees it on destruction. A failed allocation leaves it null, which
// callers test through get().
class DecodingContext {
 public:
  explicit DecodingContext(const astcenc_config& config) {
    if (astcenc_context_alloc(&config, 1, &context_) != ASTCENC_SUCCESS) context_ = nullptr;
  }
  DecodingContext(const DecodingContext&) = delete;
  DecodingContext& operator=(const DecodingContext&) = delete;
  ~DecodingContext() {
    if (context_ != nullptr) astcenc_context_free(context_);
  }
  astcenc_context* get() const { return context_; }

 private:
  astcenc_context* context_ = nullptr;
};

// Decodes the strip of block rows starting at `firstBlockRow` and writes its reduced rows.
bool decodeStrip(StripWork& work, std::uint32_t firstBlockRow) {
  // Each strip makes its own context, so no two cores share one.
  DecodingContext context(*work.config);
  if (context.get() == nullptr) return false;
  // The last strip may be shorter. With 40 block rows, the strip starting at row 32 takes 8.
  const std::uint32_t blockRows = std::min(kStripBlockRows, work.blockRows - firstBlockRow);
  const std::uint32_t texelRows = blockRows * 4;
  std::vector<std::uint16_t> strip(static_cast<std::size_t>(texelRows) * work.width * 4);
  void* slices[1] = {strip.data()};
  astcenc_image image{work.width, texelRows, 1, ASTCENC_TYPE_F16, slices};
  const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
  // Blocks in one block row: width/4, since the caller has checked that width is a multiple of 4.
  const std::uint64_t rowBytes = (work.width / 4) * kBlockBytes;
  const std::uint8_t* blocks = work.payload + firstBlockRow * rowBytes;
  if (astcenc_decompress_image(context.get(), blocks, blockRows * rowBytes, &image, &identity, 0) !=
      ASTCENC_SUCCESS) {
    return false;
  }
  // One block row is 4 texel rows, which halve to 2 output rows. Each output row is width/2 texels
  // of 4 channels.
  const std::size_t firstOutRow = static_cast<std::size_t>(firstBlockRow) * 2;
  reduceHalves2x2(strip.data(), work.width, texelRows / 2, work.out + firstOutRow * (work.width / 2) * 4);
  return true;
}

}  // namespace

bool decodeAstcReduced(const std::uint8_t* payload, std::uint64_t payloadBytes, std::uint32_t width,
                       std::uint32_t height, std::uint16_t* out) {
  // Strips are cut on block rows, so both sides must be whole numbers of blocks.
  if (width == 0 || height == 0 || width % 4 != 0 || height % 4 != 0 || payload == nullptr || out == nullptr) {
    return false;
  }
  // The payload must hold exactly the picture's blocks, no more and no fewer.
  if (payloadBytes != std::uint64_t{width / 4} * (height / 4) * kBlockBytes) return false;
  astcenc_config config{};
  // Decode-only setup for 4×4×1 blocks in the HDR colour, LDR alpha profile.
  if (astcenc_config_init(ASTCENC_PRF_HDR_RGB_LDR_A, 4, 4, 1, 0.0f, ASTCENC_FLG_DECOMPRESS_ONLY, &config) !=
      ASTCENC_SUCCESS) {
    return false;
  }
  StripWork work;
  work.config = &config;
  work.payload = payload;
  work.width = width;
  work.blockRows = height / 4;
  work.out = out;
  // Rounds up, so 40 block rows make 3 strips.
  const std::uint32_t strips = (work.blockRows + kStripBlockRows - 1) / kStripBlockRows;
  eachOnCores(strips, [&work](std::uint64_t strip) {
    // Once any strip fails, strips not yet started are skipped. The result is then false and the
    // output is only partly written.
    if (work.failed.load()) return;
    if (!decodeStrip(work, static_cast<std::uint32_t>(strip) * kStripBlockRows)) work.failed.store(true);
  });
  return !work.failed.load();
}

// Averages each 2×2 square of RGBA half-float texels into one. An odd last column is dropped, and
// `rows` must hold 2 × outRows rows.
void reduceHalves2x2(const std::uint16_t* rows, std::uint32_t width, std::uint32_t outRows, std::uint16_t* out) {
  if (outRows == 0 || width < 2) return;
  const std::size_t inRow = static_cast<std::size_t>(width) * 4;
  const std::uint32_t outWidth = width / 2;
  for (std::uint32_t y = 0; y < outRows; ++y) {
    const std::uint16_t* top = rows + 2 * y * inRow;
    const std::uint16_t* bottom = top + inRow;
    std::uint16_t* into = out + static_cast<std::size_t>(y) * outWidth * 4;
    for (std::uint32_t x = 0; x < outWidth; ++x) {
      for (std::uint32_t c = 0; c < 4; ++c) {
        // Output texel x takes input texels 2x and 2x+1, so channel c starts at 8x + c, and the
        // right texel is 4 further on.
        const std::size_t left = 8 * x + c;
        const float sum = ((fromHalf(top[left]) + fromHalf(top[left + 4])) + fromHalf(bottom[left])) +
                          fromHalf(bottom[left + 4]);
        into[4 * x + c] = toHalf(sum * 0.25f);
      }
    }
  }
}

}  // namespace lum
