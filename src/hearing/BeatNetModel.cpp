/*
 * Loads the beat tracker's weights file and derives the lookup tables the tracker reads at run
 * time. The loader checks the magic, the sample rate and the header sizes, then computes the exact
 * file length those sizes imply. It reads the whole file only when the length matches, and fills
 * every array in file order until the bytes end exactly. It then checks that the tempo periods add
 * up to the state count. Finally, it either returns a model another caller already holds for the
 * same path and weights, or builds the transition sums, transform tables and band ranges and
 * caches a weak reference to the result.
 */
#include "hearing/BeatNetModel.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

#include "os/Files.h"
#include "os/Log.h"

namespace lum {
namespace {

// The arrays are copied byte for byte into floats and 32-bit integers, which gives the file's
// values only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "the weights file is read in place as little-endian");

// Four bytes of magic plus eight 32-bit header words make 4 + 8 × 4 = 36, and the reader starts
// its arrays there.
constexpr std::size_t headerBytes = 36;

// Reads consecutive little-endian items from the file's bytes.
class ItemReader {
 public:
  explicit ItemReader(const std::vector<std::byte>& bytes) : bytes_(bytes) {}

  // Resizes the array to `count` values and fills it; false when the bytes run out.
  template <typename T>
  bool read(std::vector<T>& into, std::int64_t count) {
    static_assert(sizeof(T) == 4);
    // A negative count, or one needing more bytes than remain, fails before the array is resized.
    if (count < 0 || std::uint64_t(count) * 4 > bytes_.size() - offset_) return false;
    into.resize(std::size_t(count));
    std::memcpy(into.data(), bytes_.data() + offset_, std::size_t(count) * 4);
    offset_ += std::size_t(count) * 4;
    return true;
  }

  // readArrays ends with this check, so a file with trailing bytes is rejected just like a short
  // one.
  bool atEnd() const { return offset_ == bytes_.size(); }

 private:
  const std::vector<std::byte>& bytes_;
  std::size_t offset_ = headerBytes;
};

// Index 0 is the word right after the four-byte magic.
std::int32_t headerWord(const std::string& header, int index) {
  std::int32_t value = 0;
  std::memcpy(&value, header.data() + 4 + 4 * index, 4);
  return value;
}

bool readLayer(ItemReader& reader, BeatNetLstmLayer& layer) {
  return reader.read(layer.inputWeights, std::int64_t(beatNetGates) * beatNetUnits) &&
         reader.read(layer.hiddenWeights, std::int64_t(beatNetGates) * beatNetUnits) &&
         reader.read(layer.inputBias, beatNetGates) && reader.read(layer.hiddenBias, beatNetGates);
}

bool readArrays(ItemReader& reader, BeatNetWeights& w) {
  // The reads run in the file's order and stop at the first failure, so reordering them changes
  // the format. The dense weights depend on pooled, which the loader sets from bands before this
  // runs.
  return reader.read(w.window, w.frameSize) && reader.read(w.filterbank, std::int64_t(w.bins) * w.bands) &&
         reader.read(w.convWeights, beatNetChannels * beatNetTaps) && reader.read(w.convBias, beatNetChannels) &&
         reader.read(w.denseWeights, std::int64_t(beatNetUnits) * 2 * w.pooled) &&
         reader.read(w.denseBias, beatNetUnits) && readLayer(reader, w.layers[0]) && readLayer(reader, w.layers[1]) &&
         reader.read(w.outWeights, beatNetClasses * beatNetUnits) && reader.read(w.outBias, beatNetClasses) &&
         reader.read(w.periods, w.tempi) && reader.read(w.transitions, std::int64_t(w.tempi) * w.tempi) &&
         reader.atEnd();
}

// Sizes outside the format: nothing to read for them, or a network with no pooled values (fewer than six
// bands), or a particle filter with a single state.
bool sizesUsable(const BeatNetWeights& w) {
  // Six bands is the least that pools anything: (2 × 6 − 9) / 2 = 1, while five bands give (10 −
  // 9) / 2 = 0.
  return w.frameSize > 0 && w.hop > 0 && w.bins > 0 && w.bands >= 6 && w.diffLag > 0 && w.states >= 2 &&
         w.tempi > 0;
}

// A hop of a few samples runs the network hundreds of times a second and starves the pictures; a lag longer
// than the frame keeps the rises at zero for ever. Neither is a file the tracker can follow music with.
constexpr std::int32_t kShortestHopMilliseconds = 5;

bool hopAndLagUsable(const BeatNetWeights& w) {
  const std::int64_t shortestHop = std::int64_t(beatNetSampleRate) * kShortestHopMilliseconds / 1000;
  return w.hop >= shortestHop && w.hop <= w.frameSize && w.diffLag <= w.frameSize;
}

bool periodsUsable(const BeatNetWeights& w) {
  // Requires every tempo to own at least one state.
  for (const std::int32_t period : w.periods)
    if (period < 1) return false;
  return true;
}

// firstState holds each tempo's starting state and stateTempo holds each state's tempo. For
// example, periods {3, 4} give starts {0, 3} and tempi {0,0,0,1,1,1,1}. A sum over the state count
// clears stateTempo, and a sum under it leaves stateTempo short; either way the loader's size
// check fails.
void deriveStates(BeatNetModel& model) {
  const BeatNetWeights& w = model.weights;
  model.firstState.assign(std::size_t(w.tempi), 0);
  model.stateTempo.clear();
  std::int64_t first = 0;
  for (int j = 0; j < w.tempi; ++j) {
    model.firstState[std::size_t(j)] = std::int32_t(first);
    first += w.periods[std::size_t(j)];
    if (first > w.states) {  // cannot add up; the caller sees the wrong count
      model.stateTempo.clear();
      return;
    }
    model.stateTempo.insert(model.stateTempo.end(), std::size_t(w.periods[std::size_t(j)]), j);
  }
}

void cumulateTransitions(BeatNetModel& model) {
  const BeatNetWeights& w = model.weights;
  const std::size_t tempi = std::size_t(w.tempi);
  model.cumulated = w.transitions;
  for (std::size_t i = 0; i < tempi; ++i)
    for (std::size_t j = 1; j < tempi; ++j) model.cumulated[i * tempi + j] += model.cumulated[i * tempi + j - 1];
}

void deriveTransform(BeatNetModel& model) {
  const std::int64_t n = model.weights.frameSize;
  // Reducing k × j modulo n first keeps the angle within one turn.
  const auto angle = [n](std::int64_t k, std::int64_t j) { return 2.0 * std::numbers::pi * double((k * j) % n) / double(n); };
  model.cosines.resize(std::size_t(n));
  model.sines.resize(std::size_t(n));
  for (std::int64_t j = 0; j < n; ++j) {
    model.cosines[std::size_t(j)] = float(std::cos(angle(1, j)));
    model.sines[std::size_t(j)] = float(std::sin(angle(1, j)));
  }
  // Bins are rounded up to a multiple of eight, so 257 becomes 264, and the padded bins get table
  // entries too.
  const std::int64_t bins = (std::int64_t(model.weights.bins) + 7) / 8 * 8;
  model.paddedBins = int(bins);
  model.blockCosines.resize(std::size_t(BeatNetModel::dftBlock * bins));
  model.blockSines.resize(model.blockCosines.size());
  for (std::int64_t j = 0; j < BeatNetModel::dftBlock; ++j) {
    for (std::int64_t k = 0; k < bins; ++k) {
      const std::size_t at = std::size_t(j * bins + k);
      model.blockCosines[at] = float(std::cos(angle(k, j)));
      model.blockSines[at] = float(std::sin(angle(k, j)));
    }
  }
  const std::int64_t blocks = (n / 2 + BeatNetModel::dftBlock - 1) / BeatNetModel::dftBlock;
  model.startCosines.resize(std::size_t(blocks * bins));
  model.startSines.resize(model.startCosines.size());
  for (std::int64_t block = 0; block < blocks; ++block) {
    // The blocks cover n/2 samples, rounded up to whole blocks. For each bin, each block gets the
    // angle of its sample block × dftBlock + 1, looked up in the one-turn tables at (k × start)
    // mod n.
    const std::int64_t start = (block * BeatNetModel::dftBlock + 1) % n;
    for (std::int64_t k = 0; k < bins; ++k) {
      const std::size_t at = std::size_t(block * bins + k);
      model.startCosines[at] = model.cosines[std::size_t(k * start % n)];
      model.startSines[at] = model.sines[std::size_t(k * start % n)];
    }
  }
}

void deriveBinBands(BeatNetModel& model) {
  const BeatNetWeights& w = model.weights;
  const std::size_t bands = std::size_t(w.bands);
  model.binBands.assign(2 * std::size_t(w.bins), 0);
  for (std::size_t k = 0; k < std::size_t(w.bins); ++k) {
    const float* row = w.filterbank.data() + k * bands;
    // Trims the zero weights from both ends of the bin's row in the filterbank, which is stored
    // bins × bands, row-major. A row of all zeros gives the empty range [bands, bands).
    std::size_t first = 0, end = bands;
    while (first < bands && row[first] == 0.0f) ++first;
    while (end > first && row[end - 1] == 0.0f) --end;
    model.binBands[2 * k] = std::int32_t(first);
    model.binBands[2 * k + 1] = std::int32_t(end);
  }
}

// Models still in use, by path, so that places loading the same file share its tables.
std::mutex cacheLock;
// Weak pointers let a model be freed when its last user drops it; a later load of the same path
// then builds it again.
std::map<std::string, std::weak_ptr<const BeatNetModel>> cache;

std::shared_ptr<const BeatNetModel> sharedModel(const std::string& path, const BeatNetWeights& weights) {
  std::lock_guard guard(cacheLock);
  const auto found = cache.find(path);
  if (found == cache.end()) return {};
  std::shared_ptr<const BeatNetModel> model = found->second.lock();
  // The weights must match as well, so a file at the same path with different contents yields a
  // new model.
  if (model && model->weights == weights) return model;
  return {};
}

void remember(const std::string& path, const std::shared_ptr<const BeatNetModel>& model) {
  std::lock_guard guard(cacheLock);
  cache[path] = model;
}

}  // namespace

std::uint64_t beatNetFileBytes(std::int64_t frameSize, std::int64_t bins, std::int64_t bands, std::int64_t tempi) {
  const std::int64_t pooled = (2 * bands - 9) / 2;
  // The size counts 32-bit values: bins × bands + tempi² + pooled × 300 + frameSize + tempi + a
  // fixed count, times four, plus the 36-byte header. Any overflow, or a total that is not
  // positive, answers 0, which the loader rejects.
  const std::int64_t fixed = 22 + 150 + 2 * (2 * 90000 + 1200) + 453;
  std::int64_t values = 0;
  std::int64_t product = 0;
  if (__builtin_mul_overflow(bins, bands, &product) || __builtin_add_overflow(values, product, &values)) return 0;
  if (__builtin_mul_overflow(tempi, tempi, &product) || __builtin_add_overflow(values, product, &values)) return 0;
  if (__builtin_mul_overflow(pooled, std::int64_t(300), &product) || __builtin_add_overflow(values, product, &values))
    return 0;
  if (__builtin_add_overflow(values, frameSize + tempi + fixed, &values)) return 0;
  if (__builtin_mul_overflow(values, std::int64_t(4), &values) || __builtin_add_overflow(values, 36, &values)) return 0;
  return values > 0 ? std::uint64_t(values) : 0;
}

std::shared_ptr<const BeatNetModel> loadBeatNetModel(const std::string& path) {
  if (!os::exists(path)) {
    logErr("BeatNet: %s is missing\n", path.c_str());
    return {};
  }
  int error = 0;
  const std::optional<std::string> header = os::readUpTo(path, headerBytes, &error);
  if (!header) {
    logErr("BeatNet: %s could not be read (%s)\n", path.c_str(), os::errorText(error).c_str());
    return {};
  }
  // A header shorter than 36 bytes, or one not starting with BNT1, is refused before any size is
  // used.
  if (header->size() < headerBytes || header->compare(0, 4, "BNT1") != 0) {
    logErr("BeatNet: %s is not BeatNet's file\n", path.c_str());
    return {};
  }
  const std::int32_t sampleRate = headerWord(*header, 0);
  if (sampleRate != beatNetSampleRate) {
    logErr("BeatNet: %s is for %d samples a second, not %d\n", path.c_str(), sampleRate, beatNetSampleRate);
    return {};
  }
  auto model = std::make_shared<BeatNetModel>();
  BeatNetWeights& w = model->weights;
  w.frameSize = headerWord(*header, 1);
  w.hop = headerWord(*header, 2);
  w.bins = headerWord(*header, 3);
  w.bands = headerWord(*header, 4);
  w.diffLag = headerWord(*header, 5);
  w.states = headerWord(*header, 6);
  w.tempi = headerWord(*header, 7);
  w.pooled = int((2 * std::int64_t(w.bands) - 9) / 2);

  // This check runs only for sizes that pass sizesUsable. Unusable sizes fall through to an
  // expected length of 0 and end at the short-or-long message.
  if (sizesUsable(w) && !hopAndLagUsable(w)) {
    logErr("BeatNet: %s's hop of %d samples or difference lag of %d frames is outside what the tracker can use "
           "with its frame of %d samples\n",
           path.c_str(), w.hop, w.diffLag, w.frameSize);
    return {};
  }
  // The sizes are checked against the file's length before anything is sized from them.
  const std::uint64_t expected = sizesUsable(w) ? beatNetFileBytes(w.frameSize, w.bins, w.bands, w.tempi) : 0;
  const std::vector<std::byte> bytes = expected > 0 ? os::readAll(path, expected) : std::vector<std::byte>{};
  ItemReader reader(bytes);
  // The length checks short-circuit, so the arrays are read only from a file of exactly the
  // expected size, and the periods are checked only after they are read.
  if (bytes.size() != expected || expected == 0 || !readArrays(reader, w) || !periodsUsable(w)) {
    logErr("BeatNet: %s is short or long for its own sizes\n", path.c_str());
    return {};
  }
  deriveStates(*model);
  if (model->stateTempo.size() != std::size_t(w.states)) {
    logErr("BeatNet: %s's tempi do not add up to its states\n", path.c_str());
    return {};
  }
  // The cache is looked up after validation but before the costly tables, so a hit returns the
  // held model and drops the one just parsed.
  if (std::shared_ptr<const BeatNetModel> shared = sharedModel(path, w)) return shared;
  cumulateTransitions(*model);
  deriveTransform(*model);
  deriveBinBands(*model);
  std::shared_ptr<const BeatNetModel> loaded = std::move(model);
  // A later load of the same path replaces this entry.
  remember(path, loaded);
  return loaded;
}

}  // namespace lum
