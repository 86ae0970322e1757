// Any settings text reads without a crash, and what the program writes back is a fixed point: read again, it
// passes nothing over and gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lum::win::Settings first = lum::win::readSettings(text, nullptr);
  const std::string written = lum::win::settingsText(first);
  lum::win::SettingsReading reading;
  const lum::win::Settings second = lum::win::readSettings(written, &reading);
  if (reading.passedOver != 0 || reading.tooLarge) std::abort();
  if (lum::win::settingsText(second) != written) std::abort();
  return 0;
}
