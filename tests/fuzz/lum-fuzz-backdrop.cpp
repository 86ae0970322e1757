// Any text in place of the live wallpaper's marker names a process or nothing, without a crash; a process it
// names is written back as the same marker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win/BackdropMarker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::uint32_t> owner = lum::win::backdropMarkerOwner(text);
  if (owner && (*owner == 0 || lum::win::backdropMarkerOwner(lum::win::backdropMarkerText(*owner)) != owner))
    std::abort();
  return 0;
}
