// The first bytes of any picture file: the stored size read from them, and the check that refuses a picture
// claiming more pixels than may be read, hold together for every input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "os/PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const lum::os::PictureHeader header = lum::os::readPictureHeader(bytes);
  if (header.kind == lum::os::PictureKind::unknown && (header.width != 0 || header.height != 0)) std::abort();
  const bool reduced = header.kind == lum::os::PictureKind::jpeg;
  const std::uint64_t pixels = std::uint64_t{header.width} * header.height;
  const bool refused =
      !lum::os::storedSizeRefusal(lum::os::pictureKindName(header.kind), reduced, header.width, header.height).empty();
  const std::uint64_t most = reduced ? lum::os::mostReducedPixels : lum::os::mostWholePixels;
  if (refused != (pixels > most)) std::abort();
  return 0;
}
