/*
 * Checks the downloaded archive and unpacks it into the unpacking folder. unpack builds a
 * positioned reader over the file and reads the central directory with it. A first pass rejects
 * any bad name, method, flag or size and compares the file count and total size with the list.
 * Only then does a second pass clear the folder and write each entry through writeEntry, reporting
 * progress and checking the stop flag between files. writeFailure asks for the free space and
 * turns a write error into either not-room or cannot-save.
 */
#include "pack/PackUnpack.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "os/DiskSpace.h"
#include "os/Files.h"
#include "pack/ZipDirectory.h"
#include "win/BakesLookup.h"
#include "win/Inflate.h"

namespace lum::win {
namespace {

// Limits: entries read from the directory, bytes in one file either way, the free space under
// which a failed write counts as a full disk, the room kept beyond the pack's own needs, and the
// largest piece a stored file is copied in.
constexpr std::uint64_t mostEntries = 100000;
constexpr std::uint64_t mostFileBytes = 1ull << 30;
constexpr std::uint64_t nearlyFull = 1ull << 20;
constexpr std::uint64_t unpackMargin = 512ull << 20;
constexpr std::uint64_t copyPiece = 1ull << 20;

// A width, one x and a height in digits, at most 11 characters. "4266x1200" passes; "x1200" and
// "4266x" fail, and so does "42x12x1", because only the first x is exempt from the digit test.
bool isSizeName(std::string_view size) {
  const std::size_t x = size.find('x');
  if (size.size() > 11 || x == std::string_view::npos || x == 0 || x + 1 == size.size()) return false;
  for (std::size_t at = 0; at < size.size(); ++at) {
    if (at != x && (size[at] < '0' || size[at] > '9')) return false;
  }
  return true;
}

// Lower-case letters and digits anywhere, and -, . or _ after the first character, up to 64
// characters. A slash, a capital letter or a leading dot fails.
bool isFileName(std::string_view file) {
  if (file.empty() || file.size() > 64) return false;
  for (std::size_t at = 0; at < file.size(); ++at) {
    const char c = file[at];
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!plain && (at == 0 || (c != '-' && c != '.' && c != '_'))) return false;
  }
  return true;
}

bool isFolderEntry(const ZipEntry& entry) {
  return !entry.name.empty() && entry.name.back() == '/' && entry.uncompressedSize == 0;
}

// Method 0 is stored and 8 is deflated. Flag bit 0 marks an encrypted entry in the ZIP format, and
// such entries are refused. A stored entry's two sizes must agree because it is copied as it is.
bool isAcceptable(const ZipEntry& entry) {
  return packEntryParts(entry.name) && (entry.method == 0 || entry.method == 8) && (entry.flags & 1) == 0 &&
         entry.compressedSize <= mostFileBytes && entry.uncompressedSize <= mostFileBytes &&
         (entry.method != 0 || entry.compressedSize == entry.uncompressedSize);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

PackOutcome outcome(PackOutcomeKind kind, std::string text) {
  PackOutcome result;
  result.kind = kind;
  result.text = std::move(text);
  return result;
}

enum class EntryFault { none, unreadable, notInflating, crc, unwritable };

// A stored entry's bytes, copied as they are a piece at a time; false when reading or writing failed.
bool copyStored(const InflateReader& read, const InflateWriter& write, std::uint64_t size) {
  // The buffer is never larger than the entry. A reader count of 0 ends the copy as whole, so an
  // empty entry finishes at once; a negative count means a read failed.
  std::vector<std::byte> piece(static_cast<std::size_t>(std::min(size, copyPiece)));
  for (;;) {
    const long long got = read(piece);
    if (got <= 0) return got == 0;
    if (!write(std::span(piece.data(), static_cast<std::size_t>(got)))) return false;
  }
}

// Copies or inflates one entry into its file a piece at a time, its CRC-32 taken as the pieces pass, so that no
// entry is held whole whatever its size. The file is left for the caller to remove when this fails.
EntryFault writeEntry(const PackJobSetup& setup, const ZipEntry& entry, std::uint64_t dataOffset,
                      const ZipReader& reader, const std::string& path) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return EntryFault::unwritable;
  std::uint64_t taken = 0;
  bool unreadable = false;
  bool unwritable = false;
  std::uint32_t crc = 0;
  const InflateReader read = [&](std::span<std::byte> into) -> long long {
    // The reader is capped at the entry's compressed bytes, so neither copying nor inflating can
    // read past it into the next entry.
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), entry.compressedSize - taken));
    if (count == 0) return 0;
    if (!reader(dataOffset + taken, into.first(count))) {
      unreadable = true;
      return -1;
    }
    taken += count;
    return static_cast<long long>(count);
  };
  const InflateWriter write = [&](std::span<const std::byte> piece) {
    // The CRC is taken over every piece before it is written, so the final check covers exactly
    // the bytes that went to the file.
    crc = crc32(piece, crc);
    unwritable = std::fwrite(piece.data(), 1, piece.size(), file.get()) != piece.size();
    return !unwritable;
  };
  bool whole = false;
  if (entry.method != 8) {
    whole = copyStored(read, write, entry.compressedSize);
  } else if (entry.uncompressedSize == 0) {
    whole = true;  // an empty file needs no inflating
  } else {
    whole = setup.inflate != nullptr && setup.inflate(read, write, entry.uncompressedSize);
  }
  // Closing is checked as well, because buffered bytes may fail to reach the disk only when the
  // file is closed.
  const bool closed = std::fclose(file.release()) == 0;
  // A read failure is reported before a write failure, and both before the inflater's own answer;
  // the CRC decides only when everything else went well.
  if (unreadable) return EntryFault::unreadable;
  if (unwritable || !closed) return EntryFault::unwritable;
  if (!whole) return EntryFault::notInflating;
  return crc == entry.crc32 ? EntryFault::none : EntryFault::crc;
}

}  // namespace

std::optional<PackEntryParts> packEntryParts(std::string_view name) {
  constexpr std::string_view prefix = "Bakes/paintings/";
  if (name.rfind(prefix, 0) != 0) return std::nullopt;
  name.remove_prefix(prefix.size());
  const std::size_t first = name.find('/');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = name.find('/', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  // The file part is everything after the second slash, so a deeper path is refused by isFileName,
  // which allows no slash.
  PackEntryParts parts{std::string(name.substr(0, first)), std::string(name.substr(first + 1, second - first - 1)),
                       std::string(name.substr(second + 1))};
  if (!isSafeSlug(parts.slug) || !isSizeName(parts.size) || !isFileName(parts.file)) return std::nullopt;
  return parts;
}

void removeTree(const std::string& path) {
  std::error_code error;
  // The error_code form keeps a failure from throwing.
  std::filesystem::remove_all(path, error);
}

std::uint64_t packRoomNeeded(const PackList& list, std::uint64_t here) {
  // Example: unpacked 3,000,000,000 and bytes 2,000,000,000, with 500,000,000 already here, need
  // 3,000,000,000 + 1,500,000,000 + the 512 MiB margin. More than bytes here counts as all of the
  // archive.
  return list.unpacked + (list.bytes - std::min(here, list.bytes)) + unpackMargin;
}

PackOutcome writeFailure(const std::string& text, const std::string& folder, const PackJobSetup& setup,
                         std::uint64_t needBytes, std::uint64_t keepBytes) {
  const auto free = setup.freeSpace ? std::optional(setup.freeSpace(folder)) : os::freeBytes(folder);
  // When the free space is unknown, or at least 1 MiB is free, the disk is not the cause, so the
  // failure is told as cannot save.
  if (!free || *free >= nearlyFull) return outcome(PackOutcomeKind::cannotSave, text);
  PackOutcome full = outcome(PackOutcomeKind::noRoom, text);
  full.needBytes = needBytes;
  full.keepBytes = keepBytes;
  return full;
}

PackOutcome unpack(const PackJobSetup& setup, const PackList& list, const std::string& zipPath,
                   const std::string& unpackFolder, const PackProgressReport& progress, const std::atomic<bool>& stop) {
  File zip(std::fopen(zipPath.c_str(), "rb"));
  if (!zip) return outcome(PackOutcomeKind::cannotSave, "the download could not be read back");
  const ZipReader reader = [&](std::uint64_t offset, std::span<std::byte> into) {
    std::clearerr(zip.get());
    // clearerr drops any earlier end-of-file or error so that each read is judged alone. Offsets
    // above INT64_MAX are refused before the cast to off_t.
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || ::fseeko(zip.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
      return false;
    }
    return std::fread(into.data(), 1, into.size(), zip.get()) == into.size();
  };
  const ZipDirectory directory = readZipDirectory(list.bytes, reader, mostEntries);
  if (!directory.read) return outcome(PackOutcomeKind::damaged, "not a ZIP: " + directory.reason);
  std::uint64_t count = 0;
  std::uint64_t sum = 0;
  for (const ZipEntry& entry : directory.entries) {
    if (isFolderEntry(entry)) continue;
    if (!isAcceptable(entry)) return outcome(PackOutcomeKind::damaged, "a file it may not hold: " + entry.name);
    ++count;
    sum += entry.uncompressedSize;
  }
  // Both passes skip folder entries, so only files are counted. A mismatch stops the job before
  // anything is removed or written.
  if (count != list.files || sum != list.unpacked) {
    return outcome(PackOutcomeKind::damaged, "its files are not the list's (" + std::to_string(count) + " files, " +
                                                 std::to_string(sum) + " bytes)");
  }
  // Clears whatever an earlier attempt left in the unpacking folder before the first file is
  // written.
  removeTree(unpackFolder);
  progress({PackStage::unpacking, 0, list.unpacked});
  std::uint64_t written = 0;
  for (const ZipEntry& entry : directory.entries) {
    if (isFolderEntry(entry)) continue;
    // Stop is checked only between files; a file already being written is finished first.
    if (stop.load()) return outcome(PackOutcomeKind::stopped, "stopped");
    const auto data = zipEntryData(entry, directory.directoryOffset, reader);
    if (!data) return outcome(PackOutcomeKind::damaged, "a file whose header is not one: " + entry.name);
    // The first pass already refused every file whose name does not parse, so a value is present
    // here.
    const PackEntryParts parts = *packEntryParts(entry.name);
    const std::string folder = unpackFolder + "/paintings/" + parts.slug + "/" + parts.size;
    const std::string path = folder + "/" + parts.file;
    const EntryFault fault = os::makeFolders(folder) != 0 ? EntryFault::unwritable
                                                          : writeEntry(setup, entry, *data, reader, path);
    switch (fault) {
      case EntryFault::none: break;
      case EntryFault::unreadable:
        return outcome(PackOutcomeKind::damaged, "a file that could not be read: " + entry.name);
      case EntryFault::notInflating:
        return outcome(PackOutcomeKind::damaged, "a file that does not inflate: " + entry.name);
      case EntryFault::crc:
        return outcome(PackOutcomeKind::damaged, "a file whose CRC-32 is not its own: " + entry.name);
      case EntryFault::unwritable:
        // The whole archive is on the disk by now, so the room needed counts none of it as still
        // to come.
        return writeFailure("a file could not be written: " + path,
                            std::filesystem::path(unpackFolder).parent_path().string(), setup,
                            packRoomNeeded(list, list.bytes), list.unpacked);
    }
    written += entry.uncompressedSize;
    progress({PackStage::unpacking, written, list.unpacked});
  }
  // A default outcome has kind got and an empty path.
  return {};
}

}  // namespace lum::win
