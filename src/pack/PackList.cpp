/*
 * Reads and writes the small line-based key and value text that describes the pack archive, both
 * as fetched from the site and as the record left in a Bakes folder after install. parsePackList
 * accepts only text holding each of its five keys once, within fixed bounds. writePackRecord
 * writes the same form back, so hasPackRecord tests an install with the same parser. canWrite
 * probes a folder with a test file, and the not-now marker reuses the record's file name in the
 * local folder.
 */
#include "pack/PackList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "os/Files.h"

namespace lum::win {
namespace {

constexpr std::size_t mostListBytes = 4096;
// 2^36 bytes bounds both the archive size and the unpacked size.
constexpr std::uint64_t mostPackBytes = std::uint64_t{1} << 36;

// A trailing carriage return is dropped too, so lists with CRLF line ends parse the same.
std::string_view trimLine(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::optional<std::uint64_t> decimal(std::string_view text) {
  // At most 19 digits keeps the value below 10^19, under 2^64, so the running total cannot
  // overflow.
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  return value;
}

int hexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Takes exactly 64 hex digits in either case, two per byte, high digit first.
std::optional<std::array<unsigned char, 32>> digestFrom(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  std::array<unsigned char, 32> digest{};
  for (std::size_t at = 0; at < 32; ++at) {
    const int high = hexValue(text[2 * at]);
    const int low = hexValue(text[2 * at + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[at] = static_cast<unsigned char>(high * 16 + low);
  }
  return digest;
}

// Takes one key's value into the list; false when the value breaks its form.
bool takeValue(std::string_view key, std::string_view value, PackList& list) {
  if (key == "zip") {
    list.zip = std::string(value);
    return true;
  }
  if (key == "sha256") {
    const auto digest = digestFrom(value);
    if (digest) list.sha256 = *digest;
    return digest.has_value();
  }
  const auto number = decimal(value);
  if (!number) return false;
  (key == "bytes" ? list.bytes : key == "unpacked" ? list.unpacked : list.files) = *number;
  return true;
}

bool isListKey(std::string_view key) {
  return key == "zip" || key == "bytes" || key == "unpacked" || key == "files" || key == "sha256";
}

}  // namespace

std::optional<PackList> parsePackList(std::string_view text) {
  if (text.size() > mostListBytes) return std::nullopt;
  PackList list;
  std::set<std::string_view> seen;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimLine(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank lines and # lines are skipped, which includes the heading line of a written record.
    if (line.empty() || line.front() == '#') continue;
    const std::size_t space = line.find(' ');
    const std::string_view key = line.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view() : trimLine(line.substr(space + 1));
    // Unknown keys are ignored, but a known key given twice, or a value out of its form, rejects
    // the whole list.
    if (!isListKey(key)) continue;
    if (!seen.insert(key).second || !takeValue(key, value, list)) return std::nullopt;
  }
  // All five keys must appear, the zip name must equal packZipName exactly, and both sizes must
  // lie from 1 to 2^36.
  const bool valid = seen.size() == 5 && list.zip == packZipName && list.bytes >= 1 && list.bytes <= mostPackBytes &&
                     list.unpacked >= 1 && list.unpacked <= mostPackBytes && list.files >= 1;
  if (!valid) return std::nullopt;
  return list;
}


std::string writePackRecord(const PackList& list) {
  return "# Sonorelume for Linux: the " + std::string(packName) + "\n" + "zip " + list.zip + "\n" + "bytes " +
         std::to_string(list.bytes) + "\n" + "sha256 " + hexDigest(list.sha256) + "\n" + "unpacked " +
         std::to_string(list.unpacked) + "\n" + "files " + std::to_string(list.files) + "\n";
}

std::string readFileUpTo(const std::string& path, std::size_t limit) {
  // One byte past the limit is read so that an over-long file can be told apart; it is answered
  // with an empty string, as a missing file is.
  const auto bytes = os::readUpTo(path, limit + 1);
  if (!bytes || bytes->size() > limit) return {};
  return *bytes;
}

bool hasPackRecord(const std::string& root) {
  if (root.empty()) return false;
  return parsePackList(readFileUpTo(root + "/Bakes/" + std::string(packRecordName), mostListBytes)).has_value();
}

bool canWrite(const std::string& folder) {
  if (os::makeFolders(folder) != 0) return false;
  struct stat facts {};
  if (::stat(folder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode)) return false;
  const std::string probe = folder + "/sonorelume-can-write.txt";
  const auto written = os::replaceWhole(probe, "1");
  ::unlink((probe + ".new").c_str());
  if (written.failed != os::ReplaceResult::Step::done) {
    ::unlink(probe.c_str());
    return false;
  }
  // The folder counts as writable only if the probe could also be removed again.
  return ::unlink(probe.c_str()) == 0;
}

bool packNotWantedNow(const std::string& localFolder) {
  const std::string state = readFileUpTo(localFolder + "/" + std::string(packRecordName), 64);
  // Only a text starting with not-now 1 counts; a missing file reads as empty and gives false.
  return state.rfind("not-now 1", 0) == 0;
}

void writePackNotWantedNow(const std::string& localFolder) {
  if (os::makeFolders(localFolder) != 0) return;
  os::replaceWhole(localFolder + "/" + std::string(packRecordName), "not-now 1\n");
}

}  // namespace lum::win
