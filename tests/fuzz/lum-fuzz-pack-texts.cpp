// Any text in place of the pack list, a download address, an answer's Content-Range or Content-Length, or an
// archive entry's name is taken apart or refused, never a crash; what is taken keeps the rules it was taken by.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pack/PackList.h"
#include "pack/PackUnpack.h"
#include "pack/PackUrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto list = lum::win::parsePackList(text)) {
    if (list->bytes == 0 || list->bytes > (std::uint64_t{1} << 36) || list->files == 0) std::abort();
    if (!lum::win::parsePackList(lum::win::writePackRecord(*list))) std::abort();
  }
  if (const auto url = lum::win::parsePackUrl(text)) {
    if (url->host.empty() || url->path.empty() || url->path[0] != '/' || url->port == 0) std::abort();
  }
  if (const auto range = lum::win::parseContentRange(text)) {
    if (range->hasRange && !(range->first <= range->last && range->last < range->total)) std::abort();
  }
  lum::win::parseContentLength(text);
  if (const auto parts = lum::win::packEntryParts(text)) {
    for (const std::string_view part : {std::string_view(parts->slug), std::string_view(parts->size),
                                        std::string_view(parts->file)}) {
      if (part.empty() || part.find('/') != std::string_view::npos || part == "..") std::abort();
    }
  }
  return 0;
}
