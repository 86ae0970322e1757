// The chosen pictures' and videos' lists of any text: every path taken may be kept, no list grows past its
// bound, and what the writer makes of the lists is read back as the same lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "win/KeptChoices.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t passedOver = 0;
  const lum::win::ChoiceLists lists = lum::win::readChoiceList(text, &passedOver);
  if (lists.use.size() > lum::win::kMostChoiceEntries || lists.away.size() > lum::win::kMostChoiceEntries) {
    std::abort();
  }
  for (const auto* list : {&lists.use, &lists.away}) {
    for (const std::string& path : *list) {
      if (!lum::win::isKeepablePath(path)) std::abort();
    }
  }
  const std::string written = lum::win::writeChoiceList(lists, lum::win::kPicturesHeader);
  if (written.size() > lum::win::kLargestChoiceFile) std::abort();
  std::size_t rereadPassedOver = 0;
  if (lum::win::readChoiceList(written, &rereadPassedOver) !=
      lum::win::keepableChoices(lists, lum::win::kPicturesHeader)) {
    std::abort();
  }
  if (rereadPassedOver != 0) std::abort();
  return 0;
}
