/*
 * Converts a stored ASTC payload into a half-size RGBA half-float picture and uploads it as a
 * texture. makeTexture builds the keep path and payload pointer. halvesFromStored then computes
 * the picture's key and tries takeKept on that path. If the kept file does not match, it decodes
 * the payload and, given a path, writes the result back with keep. A change of size, payload
 * length, tag or sampled bytes changes the key, so an old file is passed over and rewritten.
 */
#include "places/common/StoredHdrPicture.h"

#include <chrono>
#include <cstring>

#include "os/Files.h"
#include "os/Log.h"
#include "rays/KeptHash.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

constexpr std::uint64_t kSampleStride = 4096;
constexpr std::uint64_t kSampleBytes = 16;

void appendLittle(std::string& bytes, std::uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
}

std::uint64_t readLittle(const std::byte* bytes, int count) {
  std::uint64_t value = 0;
  // Walks from the last byte down, so the first byte ends lowest: bytes 01 02 read as 0x0201.
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | std::to_integer<std::uint64_t>(bytes[i]);
  return value;
}

std::size_t pixelBytes(const HalfPicture& picture) { return picture.halves.size() * sizeof(std::uint16_t); }

// True when the file at `path` is exactly this picture's header and pixels; its pixels are then in `picture`.
bool takeKept(const std::string& path, std::uint64_t key, HalfPicture& picture) {
  // The header is the 8 magic bytes, width and height as 4 bytes each at offsets 8 and 12, then
  // the 8-byte key at 16, 24 bytes in all; a file of any other length is refused.
  const std::size_t whole = kHalvesHeaderBytes + pixelBytes(picture);
  const std::vector<std::byte> bytes = os::readAll(path, whole);
  if (bytes.size() != whole) return false;
  if (std::memcmp(bytes.data(), kHalvesMagic.data(), kHalvesMagic.size()) != 0) return false;
  if (readLittle(bytes.data() + 16, 8) != key) return false;
  if (readLittle(bytes.data() + 8, 4) != picture.width || readLittle(bytes.data() + 12, 4) != picture.height) {
    return false;
  }
  // picture.halves was already sized for the reduced picture, so exactly the pixel bytes after the
  // header fit.
  std::memcpy(picture.halves.data(), bytes.data() + kHalvesHeaderBytes, pixelBytes(picture));
  return true;
}

bool keep(const std::string& path, std::uint64_t key, const HalfPicture& picture) {
  std::string bytes(kHalvesMagic);
  bytes.reserve(kHalvesHeaderBytes + pixelBytes(picture));
  appendLittle(bytes, picture.width, 4);
  appendLittle(bytes, picture.height, 4);
  appendLittle(bytes, key, 8);
  bytes.append(reinterpret_cast<const char*>(picture.halves.data()), pixelBytes(picture));
  // The picture counts as kept only when the replace reports done; the bytes follow the same
  // header layout that takeKept reads.
  return os::replaceWhole(path, bytes, ".being").failed == os::ReplaceResult::Step::done;
}

const char* stateWords(const HalfPicture& picture) {
  if (picture.fromKept) return "as kept";
  return picture.kept ? "converted now and kept" : "converted now, not kept";
}

}  // namespace

std::uint64_t halvesKey(const std::uint8_t* payload, std::uint64_t payloadBytes, std::uint32_t width,
                        std::uint32_t height, std::string_view tag) {
  std::string bytes;
  appendLittle(bytes, width, 8);
  appendLittle(bytes, height, 8);
  appendLittle(bytes, payloadBytes, 8);
  bytes.append(tag);
  // With 10000 payload bytes, end takes 16, 4112 and 8208, so the blocks at offsets 0, 4096 and
  // 8192 are added; a null payload adds none.
  for (std::uint64_t end = kSampleBytes; payload != nullptr && end <= payloadBytes; end += kSampleStride) {
    bytes.append(reinterpret_cast<const char*>(payload + end - kSampleBytes), kSampleBytes);
  }
  return keptHash(bytes);
}

HalfPicture halvesFromStored(const std::uint8_t* payload, std::uint64_t payloadBytes, std::uint32_t width,
                             std::uint32_t height, const std::string& path, std::string_view tag) {
  HalfPicture picture;
  // Odd sizes round down: a 4098 × 2050 picture gives 2049 × 1025 pixels of four halves each.
  picture.width = width / 2;
  picture.height = height / 2;
  picture.halves.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0);
  const std::uint64_t key = halvesKey(payload, payloadBytes, width, height, tag);
  if (!path.empty() && takeKept(path, key, picture)) {
    picture.fromKept = true;
    return picture;
  }
  // On failure the halves are emptied, which is how callers learn that the conversion failed.
  if (!decodeAstcReduced(payload, payloadBytes, width, height, picture.halves.data())) {
    picture.halves.clear();
    return picture;
  }
  picture.kept = !path.empty() && keep(path, key, picture);
  return picture;
}

std::shared_ptr<Texture> StoredHdrPicture::makeTexture(RenderDevice& device, const std::uint8_t* fileBytes,
                                                       const AstcLayout& layout, bool flag,
                                                       const std::string& keepFolder, const std::string& name) {
  const auto start = std::chrono::steady_clock::now();
  const std::string path = keepFolder.empty() ? std::string() : keepFolder + "/" + name + ".halves";
  // A null file gives a null payload, which halvesKey hashes without any sampled blocks.
  const std::uint8_t* payload = fileBytes == nullptr ? nullptr : fileBytes + layout.payloadOffset;
  const HalfPicture picture =
      halvesFromStored(payload, layout.payloadBytes, layout.width, layout.height, path, std::string_view());
  if (picture.halves.empty()) {
    logErr("StoredHdrPicture: %s could not be converted.\n", name.c_str());
    return nullptr;
  }
  if (verbose()) {
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    logOut("StoredHdrPicture: %s at %ux%u in half floats, %s, in %.2f s.\n", name.c_str(), picture.width,
           picture.height, stateWords(picture), seconds.count());
  }
  TextureDescription description = describePicture(picture.width, picture.height, PixelFormat::RGBA16Float);
  description.callerByte1 = flag ? 1 : 0;
  // Each row is width × 8 bytes: four halves of two bytes for each pixel.
  return device.createTexture(description, picture.halves.data(), std::size_t{picture.width} * 8);
}

}  // namespace lum
