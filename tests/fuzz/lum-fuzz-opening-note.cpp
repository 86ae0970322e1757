// Opening notes of any bytes left by an earlier run: the place named is a trimmed line no longer than a note may
// be, and the note is gone once it has been read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzFile.h"
#include "app/OpeningNote.h"
#include "os/Files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = lum::fuzz::fuzzFilePath(".txt");
  lum::fuzz::writeFuzzFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string slug = lum::win::OpeningNote(path).takeLeftOver();
  if (slug.size() > 256) std::abort();
  if (!slug.empty() && (slug.back() == '\n' || slug.back() == '\r' || slug.back() == ' ')) std::abort();
  if (lum::os::exists(path)) std::abort();
  return 0;
}
