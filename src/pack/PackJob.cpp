/*
 * Carries one pack job from the list to the installed record. getPack fetches and parses the list
 * and picks a writable root. download then resumes or restarts the partial file, checks room, lets
 * Transfer bring the rest over as range requests, hashes the file in checkDigest, unpacks,
 * installs and writes the pack record, removing the unpacking and the download files only after
 * that. Each step reports progress, looks at the stop flag and answers with one PackOutcome.
 * runPackJob wraps it all so no exception leaves the job thread.
 */
#include "pack/PackJob.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "os/DiskSpace.h"
#include "os/Files.h"
#include "os/Sha256.h"
#include "pack/PackInstall.h"

namespace lum::win {
namespace {

// The list fetch takes at most 4096 bytes, the same bound the list parser keeps.
constexpr std::size_t listLimit = 4096;
// Hash reads go in pieces of 4 MiB (4 << 20 bytes), each followed by a progress report and a stop
// check.
constexpr std::size_t hashPiece = 4ull << 20;
constexpr char circlesText[] = "the site sent the download round in circles";

PackOutcome outcome(PackOutcomeKind kind, std::string text, std::int32_t percent = -1) {
  PackOutcome result;
  result.kind = kind;
  result.text = std::move(text);
  result.percent = percent;
  return result;
}

// The answer is never above 99, even for a whole file, and a zero byte count also gives 99 without
// dividing. The clamp to 2^36 keeps size * 100 below 2^64. Example: 1,900,000,000 of 3,800,000,000
// bytes gives 50.
std::int32_t percentOf(std::uint64_t size, std::uint64_t bytes) {
  if (size >= bytes) return 99;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(std::min<std::uint64_t>(size, 1ull << 36) * 100 / bytes, 99));
}

// A missing partial file counts as 0 bytes, so the transfer starts from nothing.
std::uint64_t sizeOf(const std::string& path) { return os::regularFileSize(path).value_or(0); }

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The files of one pack folder.
struct PackFiles {
  std::string part;
  std::string resume;
  std::string unpacking;
  std::string record;

  explicit PackFiles(const std::string& folder)
      : part(folder + "/" + std::string(packPartName)),
        resume(folder + "/" + std::string(packResumeName)),
        unpacking(folder + "/" + std::string(packUnpackingName)),
        record(folder + "/" + std::string(packRecordName)) {}

  // Removing both the partial file and its resume key makes the next run start over.
  void forgetDownload() const {
    std::remove(part.c_str());
    std::remove(resume.c_str());
  }
};

// Brings the archive into the partial file from `size` on; nothing when it is whole, else the failure.
class Transfer {
 public:
  Transfer(const PackJobSetup& setup, PackSource& source, const PackList& list, const PackFiles& files,
           const PackProgressReport& progress, const std::atomic<bool>& stop)
      : setup_(setup),
        source_(source),
        list_(list),
        files_(files),
        progress_(progress),
        stop_(stop),
        until_(std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(setup.deadline))) {}

  // One range request per pass, until the file on disk reaches the list's size. Each pass resets
  // the verdict and the write flag, since the head callback may not run. After the pass, the size
  // is read again from disk, so only bytes that reached the file count.
  std::optional<PackOutcome> run(const std::string& folder) {
    size_ = sizeOf(files_.part);
    progress_({PackStage::downloading, size_, list_.bytes});
    int attempts = 0;
    bool reachedOnce = false;
    while (size_ < list_.bytes) {
      if (stop_.load()) return outcome(PackOutcomeKind::stopped, "stopped");
      if (overdue()) return lateOutcome();
      const std::uint64_t offset = size_;
      verdict_ = RangeVerdict::unexpected;
      writeFailed_ = false;
      const PackRangeResult result = source_.fetchRange(
          setup_.zipUrl, offset, [&](const PackRangeHead& head) { return takeHead(head, offset); },
          [&](std::span<const std::byte> piece) { return takePiece(piece); });
      // The last bytes reach the disk only as the file closes: a full disk may refuse them there.
      if (file_ && std::fclose(file_.release()) != 0) writeFailed_ = true;
      size_ = sizeOf(files_.part);
      reachedOnce = reachedOnce || result.reached;
      if (writeFailed_) {
        return writeFailure("the download could not be written to " + files_.part, folder, setup_,
                            packRoomNeeded(list_, size_), list_.unpacked);
      }
      if (result.stopped && stop_.load()) return outcome(PackOutcomeKind::stopped, "stopped");
      if (overdue()) return lateOutcome();
      if (result.circled) return outcome(PackOutcomeKind::circled, circlesText, percentOf(size_, list_.bytes));
      // A site not reached at all is retried after the pause. The last failure is cutOff when any
      // earlier pass reached the site, else offline.
      if (!result.reached) {
        if (++attempts >= setup_.attempts) {
          return outcome(reachedOnce ? PackOutcomeKind::cutOff : PackOutcomeKind::offline, "the site was not reached",
                         percentOf(size_, list_.bytes));
        }
        waitOrStop(setup_.retryPause, stop_);
        continue;
      }
      switch (verdict_) {
        case RangeVerdict::appending:
        case RangeVerdict::fromStart:
        case RangeVerdict::serverFault:
          // An attempt is counted only when a pass left the file short and either added nothing,
          // hit a server fault or was cut short. A pass that adds bytes without stalling sets the
          // count back to 1, so a slow but moving download keeps going. With a limit of 5, for
          // example, five empty or stalled passes in a row end in cutOff.
          if (size_ < list_.bytes && (size_ == offset || verdict_ == RangeVerdict::serverFault || result.cutShort)) {
            // A body that stalled counts as a failed attempt even when some of it came.
            attempts = size_ > offset && !result.stalled ? 1 : attempts + 1;
            if (attempts >= setup_.attempts) {
              return outcome(PackOutcomeKind::cutOff, "the download was cut off", percentOf(size_, list_.bytes));
            }
            waitOrStop(setup_.retryPause, stop_);
          }
          break;
        // A 416 means whole only when the disk agrees; otherwise it falls through and is treated
        // as another file's bytes.
        case RangeVerdict::alreadyWhole:
          if (size_ == list_.bytes) return std::nullopt;
          [[fallthrough]];
        case RangeVerdict::otherFile:
          // The partial file is thrown away and the next pass asks from offset 0, since its bytes
          // cannot be taken as part of the listed archive.
          std::remove(files_.part.c_str());
          size_ = 0;
          if (++attempts >= setup_.attempts) {
            return outcome(PackOutcomeKind::damaged, "the site answered with another file than the list's");
          }
          break;
        case RangeVerdict::unexpected:
          // Any status outside those judged, such as 404, ends the job at once as not found.
          return outcome(PackOutcomeKind::notFound, "the site answered " + std::to_string(result.head.status));
      }
    }
    return std::nullopt;
  }

 private:
  // Runs once the answer head is in. Only an appending or from-start answer opens the partial
  // file; returning false for the others keeps their body out of the file. A from-start answer
  // truncates the file and resets the count, because its body begins at byte 0.
  bool takeHead(const PackRangeHead& head, std::uint64_t offset) {
    verdict_ = judgeRangeHead(head, offset, list_.bytes);
    if (verdict_ != RangeVerdict::appending && verdict_ != RangeVerdict::fromStart) return false;
    if (verdict_ == RangeVerdict::fromStart) size_ = 0;
    file_.reset(std::fopen(files_.part.c_str(), verdict_ == RangeVerdict::fromStart ? "wb" : "ab"));
    if (!file_) writeFailed_ = true;
    return !writeFailed_;
  }

  bool takePiece(std::span<const std::byte> piece) {
    // A body running past the listed size cannot be the listed archive. Example: with a 100-byte
    // list and 90 bytes on disk, a 20-byte piece is refused and the pass is judged otherFile.
    if (piece.size() > list_.bytes - size_) {
      verdict_ = RangeVerdict::otherFile;
      return false;
    }
    if (std::fwrite(piece.data(), 1, piece.size(), file_.get()) != piece.size()) {
      writeFailed_ = true;
      return false;
    }
    size_ += piece.size();
    progress_({PackStage::downloading, size_, list_.bytes});
    // Returning false ends the body early once stop is set or the deadline has passed; run then
    // sees the same condition and answers.
    return !stop_.load() && !overdue();
  }

  // The deadline is counted from construction and covers the whole transfer, across all its
  // retries.
  bool overdue() const { return std::chrono::steady_clock::now() >= until_; }

  PackOutcome lateOutcome() const {
    return outcome(PackOutcomeKind::cutOff, "the download did not end in its time", percentOf(size_, list_.bytes));
  }

  const PackJobSetup& setup_;
  PackSource& source_;
  const PackList& list_;
  const PackFiles& files_;
  const PackProgressReport& progress_;
  const std::atomic<bool>& stop_;
  std::uint64_t size_ = 0;
  RangeVerdict verdict_ = RangeVerdict::unexpected;
  bool writeFailed_ = false;
  File file_;
  std::chrono::steady_clock::time_point until_;
};

// Hashes the partial file; nothing when it matches the list, else the failure. A file that cannot be read back
// whole is a local fault, not a damaged download: both files are kept.
std::optional<PackOutcome> checkDigest(const PackList& list, const PackFiles& files, const PackProgressReport& progress,
                                       const std::atomic<bool>& stop) {
  File file(std::fopen(files.part.c_str(), "rb"));
  if (!file) return outcome(PackOutcomeKind::cannotSave, "the download could not be read back");
  progress({PackStage::checking, 0, list.bytes});
  os::Sha256 digest;
  std::vector<std::byte> buffer(hashPiece);
  std::uint64_t read = 0;
  for (;;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (got == 0) break;
    digest.add(std::span(buffer.data(), got));
    read += got;
    progress({PackStage::checking, read, list.bytes});
    if (stop.load()) return outcome(PackOutcomeKind::stopped, "stopped");
  }
  // A read error keeps both files, so a later run can hash them again without downloading.
  if (std::ferror(file.get())) return outcome(PackOutcomeKind::cannotSave, "the download could not be read back");
  // A short file or a wrong digest discards both files, so the next run downloads anew.
  if (read != list.bytes || digest.finish() != list.sha256) {
    files.forgetDownload();
    return outcome(PackOutcomeKind::damaged, "its SHA-256 is not the list's");
  }
  return std::nullopt;
}

}  // namespace

// Judges a response head against the bytes already on disk. With listBytes 1000 and offset 400: a
// 206 starting at 400 of 1000 appends, while a 206 starting at 0 is otherFile. A 200 of unknown
// total (0) or of 1000 restarts from the start, and a 200 of 1200 is otherFile. A 416 is
// alreadyWhole only when offset is 1000.
RangeVerdict judgeRangeHead(const PackRangeHead& head, std::uint64_t offset, std::uint64_t listBytes) {
  switch (head.status) {
    case 200:
      return head.total != 0 && head.total != listBytes ? RangeVerdict::otherFile : RangeVerdict::fromStart;
    case 206:
      return head.start >= 0 && static_cast<std::uint64_t>(head.start) == offset && head.total == listBytes
                 ? RangeVerdict::appending
                 : RangeVerdict::otherFile;
    case 416:
      return offset == listBytes && (head.total == 0 || head.total == listBytes) ? RangeVerdict::alreadyWhole
                                                                                  : RangeVerdict::otherFile;
    default:
      // Any 5xx counts as a server fault and is retried; every other status is unexpected.
      return head.status >= 500 && head.status <= 599 ? RangeVerdict::serverFault : RangeVerdict::unexpected;
  }
}

void waitOrStop(double seconds, const std::atomic<bool>& stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!stop.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

PackOutcome getPack(const PackJobSetup& setup, PackSource& source, const PackProgressReport& progress,
                    const std::atomic<bool>& stop) {
  progress({PackStage::getting, 0, 0});
  const PackText text = source.fetchText(setup.listUrl, listLimit);
  if (text.circled) return outcome(PackOutcomeKind::circled, circlesText);
  if (!text.ok) return outcome(PackOutcomeKind::offline, "the list was not reached");
  const std::string noList = "no list: the site answered " + std::to_string(text.status);
  if (text.status != 200) return outcome(PackOutcomeKind::notFound, noList);
  const auto list = parsePackList(text.body);
  if (!list) return outcome(PackOutcomeKind::notFound, noList);
  // Both roots are probed, and canWrite creates the Bakes folder and a test file in each. The
  // program's root is chosen whenever it is writable.
  const bool packsWritable = !setup.packsRoot.empty() && canWrite(setup.packsRoot + "/Bakes");
  const bool programWritable = !setup.programRoot.empty() && canWrite(setup.programRoot + "/Bakes");
  if (!packsWritable && !programWritable) {
    return outcome(PackOutcomeKind::cannotSave, "neither the program's folder nor the local data folder can be written");
  }
  const std::string& root = programWritable ? setup.programRoot : setup.packsRoot;
  PackOutcome result = download(setup, source, *list, root + "/Bakes", progress, stop);
  // path names the root the pack went into, and is set only on success.
  if (result.kind == PackOutcomeKind::got) result.path = root;
  return result;
}

PackOutcome download(const PackJobSetup& setup, PackSource& source, const PackList& list, const std::string& folder,
                     const PackProgressReport& progress, const std::atomic<bool>& stop) {
  const PackFiles files(folder);
  const std::string key = hexDigest(list.sha256);
  const std::uint64_t partSize = sizeOf(files.part);
  // The partial file is resumed only when the resume file holds this list's digest in hex and the
  // file holds 1 to list.bytes bytes, so a list with a new digest discards an older partial
  // download.
  const bool resuming = readFileUpTo(files.resume, 256) == key && partSize >= 1 && partSize <= list.bytes;
  const std::uint64_t here = resuming ? partSize : 0;
  if (!resuming) {
    std::remove(files.part.c_str());
    // The key is written before any byte arrives, so a run broken off later can resume.
    if (os::replaceWhole(files.resume, key).failed != os::ReplaceResult::Step::done) {
      return outcome(PackOutcomeKind::cannotSave, "the download's record could not be written in " + folder);
    }
  }
  // A freeSpace hook in the setup takes the place of the disk query. An unknown free size counts
  // as unlimited, so the check passes.
  const std::uint64_t free = setup.freeSpace ? setup.freeSpace(folder) : os::freeBytes(folder).value_or(UINT64_MAX);
  const std::uint64_t needed = packRoomNeeded(list, here);
  // A noRoom outcome carries the bytes needed and the unpacked size alongside its text.
  if (free < needed) {
    PackOutcome noRoom = outcome(PackOutcomeKind::noRoom, "not room: " + std::to_string(free) + " bytes free");
    noRoom.needBytes = needed;
    noRoom.keepBytes = list.unpacked;
    return noRoom;
  }
  // A partial file already at full size goes straight to the hash check.
  if (!(resuming && partSize == list.bytes)) {
    if (auto failed = Transfer(setup, source, list, files, progress, stop).run(folder)) return *failed;
  }
  if (auto failed = checkDigest(list, files, progress, stop)) return *failed;
  PackOutcome unpacked = unpack(setup, list, files.part, files.unpacking, progress, stop);
  // A failed unpacking is cleared. Only a damaged archive also discards the download; other
  // failures keep it for the next run.
  if (unpacked.kind != PackOutcomeKind::got) {
    removeTree(files.unpacking);
    if (unpacked.kind == PackOutcomeKind::damaged) files.forgetDownload();
    return unpacked;
  }
  if (PackOutcome installed = installWidePictures(files.unpacking, folder); installed.kind != PackOutcomeKind::got) {
    return installed;
  }
  // The record is written after the pictures are in place and before the download files are
  // removed.
  if (os::replaceWhole(files.record, writePackRecord(list)).failed != os::ReplaceResult::Step::done) {
    return outcome(PackOutcomeKind::cannotSave, "the pack's record could not be written in " + folder);
  }
  removeTree(files.unpacking);
  files.forgetDownload();
  progress({PackStage::done, list.unpacked, list.unpacked});
  return {};
}

PackOutcome runPackJob(const PackJobSetup& setup, PackSource& source, const PackProgressReport& progress,
                       const std::atomic<bool>& stop) {
  try {
    return getPack(setup, source, progress, stop);
  } catch (const std::bad_alloc&) {
    return outcome(PackOutcomeKind::cannotSave, "not memory enough");
  } catch (const std::exception& error) {
    return outcome(PackOutcomeKind::cannotSave, error.what());
  } catch (...) {
    return outcome(PackOutcomeKind::cannotSave, "an exception");
  }
}

}  // namespace lum::win
