#pragma once
// A kept picture on disk: a 200-byte header holding its key, its progress and two hashes, then one 10-byte
// record a pixel (red, green and blue as half floats, the fourth channel as a 32-bit float). Files are replaced
// whole, so a reader sees the previous complete file or the new one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rays/KeptKey.h"
#include "rays/RaysProgress.h"

namespace lum {

struct KeptHeader {
  char magic[8] = {};
  std::uint32_t version = 0;
  std::uint32_t groupIndex = 0;
  char name[40] = {};
  std::uint64_t framingHash = 0;
  std::uint64_t shaderKey = 0;
  std::uint64_t sceneHash = 0;
  std::uint64_t dice = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t groupCount = 0;
  std::uint32_t bounces = 0;
  std::int32_t part = -1;
  std::uint32_t thingFields[7] = {};
  std::uint32_t band = 0;
  std::uint32_t bandsInSweep = 1;
  std::uint64_t raysPerPixel = 0;
  std::uint64_t passes = 0;
  std::uint64_t sweeps = 0;
  double seconds = 0;
  std::uint64_t pixelBytes = 0;
  std::uint64_t pixelHash = 0;
  std::uint64_t headerHash = 0;
};
static_assert(sizeof(KeptHeader) == 200);

inline constexpr std::size_t kKeptHeaderBytes = 200;
inline constexpr std::size_t kKeptRecordBytes = 10;
inline constexpr std::uint32_t kKeptVersion = 2;

// Why a kept file is not taken up; 0 when it is.
enum class KeptReason : int {
  takenUp = 0,
  notThisFormat = 1,
  headerDamaged = 2,
  anotherPlaces = 3,
  framedAgain = 4,
  shadersChanged = 5,
  sceneChanged = 6,
  anotherSize = 7,
  otherGroups = 8,
  otherBounces = 9,
  anotherPart = 10,
  noWholeSweep = 11,
  cutShort = 12,
  pixelsDamaged = 13,
};
const char* keptReasonText(KeptReason reason);
// 1 when the reason means the file was made for an earlier state of the owner, else 0.
int keptReasonOutdated(KeptReason reason);

// The records of `pixels` pixels of four 32-bit floats each; the fourth channel is corrected so that it keeps
// its difference from the squared luminance of the colour as stored.
std::vector<std::uint8_t> keptRecords(const float* rgba, std::size_t pixels);
// The records as a film's upload: four 32-bit floats a pixel, or four half floats when `halfFilm`.
std::vector<std::uint8_t> filmPixelsOf(const std::uint8_t* records, std::size_t pixels, bool halfFilm);

KeptHeader keptHeaderOf(const RaysKeptKey& key, const RaysProgress& progress, const std::vector<std::uint8_t>& records);
// The first failing test of the header against the key and the file's size.
KeptReason checkKeptHeader(const KeptHeader& header, std::uint64_t fileSize, const RaysKeptKey& key);

// Makes the folders above `path` and replaces the file whole; false when anything failed.
bool writeKeptFile(const std::string& path, const KeptHeader& header, const std::vector<std::uint8_t>& records);

// A folder name of the form "<width>x<height>": 1 to 9 digits each, neither starting with 0.
bool isSizeTag(const std::string& name);
// Leaves the keeper folder two size folders of lamp groups' pictures: the one just written and the newest other;
// the rest lose their kept files (and unfinished ones) and go when nothing else is in them. Folders holding only
// moving things' gatherings, kept at their boxes' sizes, are left alone.
void pruneKeptSizes(const std::string& keeperFolder, const std::string& writtenTag);

}  // namespace lum
