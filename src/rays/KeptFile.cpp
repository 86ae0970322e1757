/*
 * Packs film pixels into kept records and unpacks them for upload, stamps a header that binds the
 * records to a key and to progress, and checks a read header against the current key. keptRecords
 * builds the records, keptHeaderOf hashes them and then the header, and writeKeptFile puts both in
 * one buffer. checkKeptHeader runs its tests in a fixed order and returns the first reason that
 * fails. pruneKeptSizes thins the keeper folder's size folders after a write.
 */
#include "rays/KeptFile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "os/Files.h"
#include "rays/KeptHash.h"
#include "win/HalfFloat.h"

namespace lum {

namespace {

// Every header starts with these eight bytes; checkKeptHeader compares all eight, trailing zero
// included.
constexpr char kMagic[8] = {'L', 'U', 'M', 'P', 'N', 'T', 'G', 0};

// Uses fused multiply-adds in a fixed order, so the same inputs always round to the same result.
float luminance(float r, float g, float b) {
  float t = g * 0.6917f;
  t = std::fma(r, 0.229f, t);
  return std::fma(b, 0.0793f, t);
}

// headerHash is the last field and the layout has no padding, so this covers every other field,
// pixelHash included.
std::uint64_t headerHashOf(const KeptHeader& header) { return keptHash(&header, offsetof(KeptHeader, headerHash)); }

// Rejects zero rays, non-finite or negative seconds, a band count outside 1 to 1024, a band not
// below that count, and fewer passes than sweeps; bandsInSweep 4 with band 4 fails.
bool validProgress(const KeptHeader& h) {
  if (h.raysPerPixel == 0) return false;
  if (!std::isfinite(h.seconds) || h.seconds < 0) return false;
  if (h.bandsInSweep < 1 || h.bandsInSweep > 1024 || h.band >= h.bandsInSweep) return false;
  return h.passes >= h.sweeps;
}

bool sameName(const KeptHeader& header, const std::string& name) {
  // Pads and cuts the name as keptHeaderOf writes it: zeros to 40 bytes, at most 39 characters
  // kept, so all 40 bytes can be compared.
  char expected[40] = {};
  std::memcpy(expected, name.data(), std::min<std::size_t>(name.size(), 39));
  return std::memcmp(header.name, expected, sizeof expected) == 0;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Counts "group0.kept.new" and "mover1_group0_level2.kept" but not "notes.kept" or "group0.txt".
bool isKeptLeftover(const std::string& name) {
  if (!name.starts_with("group") && !name.starts_with("mover")) return false;
  return endsWith(name, ".kept") || endsWith(name, ".kept.new") || endsWith(name, ".kept.writing");
}

bool allDigitsNoLeadingZero(std::string_view digits) {
  // "1920" passes; empty text, "0", "0640" and ten or more digits fail.
  if (digits.empty() || digits.size() > 9 || digits[0] == '0') return false;
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The empty text is reached only for a value outside the enum.
const char* keptReasonText(KeptReason reason) {
  switch (reason) {
    case KeptReason::takenUp: return "taken up";
    case KeptReason::notThisFormat: return "not a kept picture of this format";
    case KeptReason::headerDamaged: return "its header is damaged";
    case KeptReason::anotherPlaces: return "another place's";
    case KeptReason::framedAgain: return "the place has been framed again";
    case KeptReason::shadersChanged: return "the app's shaders have changed";
    case KeptReason::sceneChanged: return "what the place is traced from has changed";
    case KeptReason::anotherSize: return "another size's";
    case KeptReason::otherGroups: return "other groups of lamps, or other dice";
    case KeptReason::otherBounces: return "other bounces";
    case KeptReason::anotherPart: return "another part of the picture, or another thing's";
    case KeptReason::noWholeSweep: return "it holds no whole sweep";
    case KeptReason::cutShort: return "the file is cut short";
    case KeptReason::pixelsDamaged: return "its pixels are damaged";
  }
  return "";
}

// Damage, another place or size, and no whole sweep give 0.
int keptReasonOutdated(KeptReason reason) {
  switch (reason) {
    case KeptReason::notThisFormat:
    case KeptReason::framedAgain:
    case KeptReason::shadersChanged:
    case KeptReason::sceneChanged:
    case KeptReason::otherGroups:
    case KeptReason::otherBounces:
    case KeptReason::anotherPart: return 1;
    default: return 0;
  }
}

std::vector<std::uint8_t> keptRecords(const float* rgba, std::size_t pixels) {
  // rgba must hold 4 * pixels floats; the records start zeroed and each pixel fills its own 10
  // bytes.
  std::vector<std::uint8_t> records(pixels * kKeptRecordBytes);
  for (std::size_t i = 0; i < pixels; ++i) {
    const float* p = rgba + 4 * i;
    const std::uint16_t halves[3] = {toHalf(p[0]), toHalf(p[1]), toHalf(p[2])};
    const float l = luminance(p[0], p[1], p[2]);
    const float stored = luminance(fromHalf(halves[0]), fromHalf(halves[1]), fromHalf(halves[2]));
    // fourth = p[3] - l² + stored², so fourth minus stored² still equals p[3] minus l²; with p[3]
    // = 5, l = 2 and stored = 2.01 it is 5.0401.
    const float fourth = std::fma(stored, stored, std::fma(-l, l, p[3]));
    std::uint8_t* record = records.data() + i * kKeptRecordBytes;
    // Bytes 0 to 5 hold the three halves and bytes 6 to 9 the float, both in the host's byte
    // order.
    std::memcpy(record, halves, 6);
    std::memcpy(record + 6, &fourth, 4);
  }
  return records;
}

std::vector<std::uint8_t> filmPixelsOf(const std::uint8_t* records, std::size_t pixels, bool halfFilm) {
  // A pixel takes 8 bytes with half floats, the fourth channel then rounded to half, or 16 with
  // floats.
  std::vector<std::uint8_t> film(pixels * (halfFilm ? 8 : 16));
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* record = records + i * kKeptRecordBytes;
    std::uint16_t halves[3];
    float fourth = 0;
    std::memcpy(halves, record, 6);
    std::memcpy(&fourth, record + 6, 4);
    if (halfFilm) {
      const std::uint16_t out[4] = {halves[0], halves[1], halves[2], toHalf(fourth)};
      std::memcpy(film.data() + i * 8, out, 8);
    } else {
      const float out[4] = {fromHalf(halves[0]), fromHalf(halves[1]), fromHalf(halves[2]), fourth};
      std::memcpy(film.data() + i * 16, out, 16);
    }
  }
  return film;
}

KeptHeader keptHeaderOf(const RaysKeptKey& key, const RaysProgress& progress,
                        const std::vector<std::uint8_t>& records) {
  // Starts from the defaults, so the name's unused bytes are zero, which sameName and the header
  // hash depend on.
  KeptHeader h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kKeptVersion;
  h.groupIndex = key.groupIndex;
  // Keeps at most 39 characters, so the name always ends in at least one zero byte.
  std::memcpy(h.name, key.name.data(), std::min<std::size_t>(key.name.size(), 39));
  h.framingHash = key.framingHash;
  h.shaderKey = key.shaderKey;
  h.sceneHash = key.sceneHash;
  h.dice = key.dice;
  h.width = key.width;
  h.height = key.height;
  h.groupCount = key.groupCount;
  h.bounces = key.bounces;
  h.part = key.part;
  std::copy(key.thingFields.begin(), key.thingFields.end(), h.thingFields);
  h.band = static_cast<std::uint32_t>(progress.band);
  h.bandsInSweep = static_cast<std::uint32_t>(progress.bandsInSweep);
  h.raysPerPixel = progress.raysPerPixel;
  h.passes = progress.passes;
  h.sweeps = progress.sweeps;
  h.seconds = progress.seconds;
  // pixelHash must be set before headerHash is taken, because the header hash covers it.
  h.pixelBytes = records.size();
  h.pixelHash = keptHash(records.data(), records.size());
  h.headerHash = headerHashOf(h);
  return h;
}

// The format and header hash come first, so a damaged header never reports a key mismatch; the
// scene is tested after size, groups and part, so a file of another size says so even if the scene
// also changed.
KeptReason checkKeptHeader(const KeptHeader& h, std::uint64_t fileSize, const RaysKeptKey& key) {
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kKeptVersion) return KeptReason::notThisFormat;
  if (h.headerHash != headerHashOf(h)) return KeptReason::headerDamaged;
  // An invalid key is reported as another place's.
  if (!key.valid() || !sameName(h, key.name)) return KeptReason::anotherPlaces;
  if (h.framingHash != key.framingHash) return KeptReason::framedAgain;
  if (h.shaderKey != key.shaderKey) return KeptReason::shadersChanged;
  if (h.width != key.width || h.height != key.height) return KeptReason::anotherSize;
  if (h.groupCount != key.groupCount || h.groupIndex != key.groupIndex || h.dice != key.dice) {
    return KeptReason::otherGroups;
  }
  if (h.bounces != key.bounces) return KeptReason::otherBounces;
  if (h.part != key.part || !std::equal(key.thingFields.begin(), key.thingFields.end(), h.thingFields)) {
    return KeptReason::anotherPart;
  }
  if (h.sceneHash != key.sceneHash) return KeptReason::sceneChanged;
  if (!validProgress(h)) return KeptReason::noWholeSweep;
  // Worked out in 64 bits: 1920 by 1080 gives 20,736,000 bytes of records, and the file must be
  // 200 bytes longer.
  const std::uint64_t pixelBytes = std::uint64_t{key.width} * key.height * kKeptRecordBytes;
  if (h.pixelBytes != pixelBytes || fileSize != kKeptHeaderBytes + pixelBytes) return KeptReason::cutShort;
  return KeptReason::takenUp;
}

bool writeKeptFile(const std::string& path, const KeptHeader& header, const std::vector<std::uint8_t>& records) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  os::makeFolders(std::filesystem::absolute(folder).string());
  // Header and records go into one buffer so replaceWhole writes the file in a single replacement.
  std::string bytes(kKeptHeaderBytes + records.size(), '\0');
  // Copies the header's raw 200 bytes, which the static_assert on KeptHeader's size backs.
  std::memcpy(bytes.data(), &header, kKeptHeaderBytes);
  if (!records.empty()) std::memcpy(bytes.data() + kKeptHeaderBytes, records.data(), records.size());
  return os::replaceWhole(path, bytes).failed == os::ReplaceResult::Step::done;
}

bool isSizeTag(const std::string& name) {
  // Needs exactly one 'x': "1920x1080" passes; "x1080", "1920x" and "1x2x3" fail.
  const std::size_t x = name.find('x');
  if (x == std::string::npos || name.find('x', x + 1) != std::string::npos) return false;
  return allDigitsNoLeadingZero(std::string_view(name).substr(0, x)) &&
         allDigitsNoLeadingZero(std::string_view(name).substr(x + 1));
}

namespace {

// Whether a size folder holds a lamp group's picture, kept or being written. A moving thing's gatherings are kept
// at their box's size, so a folder of gatherings alone is not one of the painting's sizes.
bool holdsGroupPictures(const std::filesystem::path& folder) {
  std::error_code error;
  // A listing error ends the loop, and the folder then counts as holding no group pictures.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Mover files also count as leftovers, so the name must start with "group" here.
    if (name.starts_with("group") && isKeptLeftover(name)) return true;
  }
  return false;
}

}  // namespace

void pruneKeptSizes(const std::string& keeperFolder, const std::string& writtenTag) {
  namespace fs = std::filesystem;
  struct Candidate {
    std::string name;
    fs::file_time_type written;
  };
  std::vector<Candidate> candidates;
  std::error_code error;
  for (fs::directory_iterator it(keeperFolder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kindError;
    if (!it->is_directory(kindError)) continue;
    const std::string name = it->path().filename().string();
    if (!isSizeTag(name) || !holdsGroupPictures(it->path())) continue;
    std::error_code timeError;
    fs::file_time_type written = fs::last_write_time(it->path(), timeError);
    // A folder whose time cannot be read sorts as the oldest and so is among the first to go.
    if (timeError) written = fs::file_time_type::min();
    candidates.push_back({name, written});
  }
  // The just-written tag sorts first, then newer folders, then names in order; with 1920x1080
  // written, 960x540 newer and 1280x720 older, 1280x720 is pruned.
  std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
    const bool aWritten = a.name == writtenTag, bWritten = b.name == writtenTag;
    if (aWritten != bWritten) return aWritten;
    if (a.written != b.written) return a.written > b.written;
    return a.name < b.name;
  });
  // Everything from the third candidate on is pruned.
  for (std::size_t i = 2; i < candidates.size(); ++i) {
    const fs::path folder = fs::path(keeperFolder) / candidates[i].name;
    std::vector<fs::path> noted;
    std::error_code listError;
    // Names are collected before any removal, so the listing is not changed while it is walked.
    for (fs::directory_iterator it(folder, listError), end; !listError && it != end; it.increment(listError)) {
      if (isKeptLeftover(it->path().filename().string())) noted.push_back(it->path());
    }
    std::error_code removeError;
    // Only kept files go; the folder's removal fails quietly while other files remain, and errors
    // are not reported.
    for (const fs::path& file : noted) fs::remove(file, removeError);
    fs::remove(folder, removeError);
  }
}

}  // namespace lum
