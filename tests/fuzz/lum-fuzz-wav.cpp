// Any file in place of a sound file is read as sound or refused with one line, never a crash; sound read has a
// rate the tools can run at.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "hearing/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = lum::fuzz::fuzzFilePath(".wav");
  lum::fuzz::writeFuzzFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  const std::optional<lum::WavSound> sound = lum::readWav(path);
  if (sound && (sound->sampleRate < 8000 || sound->sampleRate > 384000 || sound->channels <= 0)) std::abort();
  return 0;
}
