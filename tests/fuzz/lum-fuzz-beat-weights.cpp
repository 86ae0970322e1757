// Beat weights files with any header and any tables, sized to pass the length check so that the tables are
// read: each loads or is refused with one line, and a loaded model's tables have the sizes its header names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "FuzzFile.h"
#include "hearing/BeatNetModel.h"

namespace {

// Header words from the input, kept small so that the tables the header sizes, and those derived from them,
// stay small beside the fixed network's weights that every file holds.
struct Header {
  std::int32_t frameSize, hop, bins, bands, diffLag, states, tempi;
};

std::int32_t within(std::uint8_t value, std::int32_t lowest, std::int32_t count) { return lowest + value % count; }

Header headerOf(const std::uint8_t* data) {
  return {within(data[0], 1, 128), within(data[1], 1, 128), within(data[2], 1, 24), within(data[3], 0, 16),
          within(data[4], 0, 8), within(data[5], 0, 24), within(data[6], 1, 6)};
}

void putWord(std::string& out, std::int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const Header h = headerOf(data);
  const std::uint64_t bytes = lum::beatNetFileBytes(h.frameSize, h.bins, h.bands, h.tempi);
  if (bytes < 36) return 0;
  std::string file = "BNT1";
  for (const std::int32_t word : {22050, h.frameSize, h.hop, h.bins, h.bands, h.diffLag, h.states, h.tempi})
    putWord(file, word);
  // The tables: the rest of the input over and over.
  const std::uint8_t* tables = data + 7;
  const std::size_t tableBytes = size - 7;
  file.append(reinterpret_cast<const char*>(tables), std::min<std::uint64_t>(tableBytes, bytes - 36));
  while (file.size() < bytes) file.append(file, 36, std::min<std::uint64_t>(file.size() - 36, bytes - file.size()));
  const std::string& path = lum::fuzz::fuzzFilePath(".bin");
  lum::fuzz::writeFuzzFile(path, file);
  const auto model = lum::loadBeatNetModel(path);
  if (model) {
    const lum::BeatNetWeights& w = model->weights;
    if (w.window.size() != std::size_t(w.frameSize) || model->stateTempo.size() != std::size_t(w.states) ||
        model->cosines.size() != std::size_t(w.frameSize) ||
        model->blockCosines.size() != std::size_t(lum::BeatNetModel::dftBlock) * std::size_t(model->paddedBins))
      std::abort();
  }
  return 0;
}
