/*
 * Writes a bake's film to a kept file and reads such a file back into a bake. `keep` queues a
 * read-back of the film in the frame's passes, counts the job as in flight on the shared
 * `Keeping`, and once the frame is done hands it to a detached thread running `writeKept`;
 * `keepNow` runs a frame of its own and writes on the calling thread without counting. `writeKept`
 * turns the read-back into records and a header, writes them under a per-path mutex, then
 * `finishJob` updates the shared counts and wakes waiters. `takeUp` checks size, header, length
 * and hash, and uploads only a file holding more rays a pixel than the bake already shows.
 */
#include "rays/RaysKeeper.h"

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "os/Files.h"
#include "os/Log.h"
#include "rays/KeptHash.h"

namespace lum {

namespace {

// Keepings of one file in flight together would share its temporary name: each path is written by one writer
// at a time.
std::shared_ptr<std::mutex> pathLock(const std::string& path) {
  // The map holds weak pointers, so a path's mutex lives only while some writer holds it, and a
  // later writer to a path whose mutex was freed gets a new one; entries are never erased, so the
  // map gains one key for each distinct path.
  static std::mutex guard;
  static std::map<std::string, std::weak_ptr<std::mutex>> locks;
  const std::lock_guard<std::mutex> lock(guard);
  std::shared_ptr<std::mutex> found = locks[path].lock();
  if (!found) {
    found = std::make_shared<std::mutex>();
    locks[path] = found;
  }
  return found;
}

// The kept file's header, read without waiting on anything but a regular file; nothing when there is none.
std::optional<KeptHeader> readHeader(const std::string& path, int& error) {
  // The read stops at the header's size; a failed or shorter read gives nothing, and the reason is
  // left in `error` for the caller to test.
  const std::optional<std::string> bytes = os::readUpTo(path, kKeptHeaderBytes, &error);
  if (!bytes || bytes->size() < kKeptHeaderBytes) return std::nullopt;
  KeptHeader header;
  std::memcpy(&header, bytes->data(), kKeptHeaderBytes);
  return header;
}

// The failure is logged even with no `Keeping`; the counts change only under its mutex, and
// `inFlight` drops only for a counted job, so `keepNow`'s uncounted job leaves it alone. Waking
// after the lock is released lets `waitForKeepings` recheck at once.
void finishJob(KeptJob& job, bool keptIt, std::uint64_t pixelBytes) {
  if (!keptIt) logErr("%s: the picture could not be kept at %s.\n", job.name.c_str(), job.path.c_str());
  if (!job.keeping) return;
  {
    const std::lock_guard<std::mutex> lock(job.keeping->mutex);
    if (keptIt) {
      ++job.keeping->kept;
      job.keeping->bytesKept += pixelBytes + kKeptHeaderBytes;
    } else {
      ++job.keeping->failed;
    }
    if (job.counted) --job.keeping->inFlight;
  }
  job.keeping->done.notify_all();
}

}  // namespace

void RaysKeeper::open(const void* deviceHandle, const void* queueHandle, std::string keeperFolder,
                      std::string keeperName, bool keeps) {
  device = deviceHandle;
  queue = queueHandle;
  folder = std::move(keeperFolder);
  name = std::move(keeperName);
  keepMode = keeps;
}

// Opening with an empty folder leaves the keeper closed; `canTakeUp` further needs both device and
// queue handles unless in keep mode.
bool RaysKeeper::isOpen() const { return keeping && !folder.empty(); }

bool RaysKeeper::canTakeUp() const {
  return !folder.empty() && ((device != nullptr && queue != nullptr) || keepMode) && keeping;
}

std::string RaysKeeper::pathFor(const RaysKeptKey& key, const RaysSize& size) const {
  return folder + "/" + sizeTag(size.width, size.height) + "/" + keptFileName(key);
}

int RaysKeeper::checkHeader(const KeptHeader& header, std::uint64_t fileSize, const RaysKeptKey& key) {
  return static_cast<int>(checkKeptHeader(header, fileSize, key));
}

bool RaysKeeper::headerFits(const std::string& path, const RaysKeptKey& key) {
  const std::optional<std::uint64_t> size = os::regularFileSize(path);
  if (!size) return false;
  int error = 0;
  const std::optional<KeptHeader> header = readHeader(path, error);
  return header && checkHeader(*header, *size, key) == 0;
}

bool RaysKeeper::takeUp(RaysBake& bake, Kept& kept, const RaysKeptKey& key, const RaysSize& size,
                        FramePasses& passes) {
  // Nothing is read unless the bake has a film of exactly the key's size.
  if (!bake.film || folder.empty() || !keeping || !key.valid()) return false;
  const TextureDescription& film = bake.film->description();
  if (film.width != key.width || film.height != key.height) return false;
  const std::string path = pathFor(key, size);
  // The most rays a pixel the bake can already show: the live film's, or the former picture's when
  // one is held during a fresh start, whichever is larger; a file must beat it to be loaded.
  std::uint64_t best = bake.progress.raysPerPixel;
  if (bake.former) best = std::max(best, bake.formerProgress.raysPerPixel);
  // Anything but a file in the kept picture's place (a named pipe, a device, a folder) is passed over unread.
  const auto notAFile = [&] {
    ++notTakenUp;
    logErr("%s: what is kept at %s is not taken up: it is not a regular file.\n", name.c_str(), path.c_str());
    return false;
  };
  const std::optional<std::uint64_t> fileSize = os::regularFileSize(path);
  // With no regular file, something else at the path is counted and logged, while a plain absence
  // returns false silently.
  if (!fileSize) return os::exists(path) ? notAFile() : false;
  int error = 0;
  const std::optional<KeptHeader> read = readHeader(path, error);
  // The path may have stopped being a regular file between the size check and the header read.
  if (error == os::notRegularFile) return notAFile();
  const KeptHeader header = read.value_or(KeptHeader{});
  // A failed or short header read counts as cut short.
  KeptReason reason = read ? checkKeptHeader(header, *fileSize, key) : KeptReason::cutShort;
  const bool better = reason == KeptReason::takenUp && header.raysPerPixel > best;
  std::vector<std::byte> whole;
  const std::uint8_t* records = nullptr;
  if (better) {
    // The whole file is read only when it would be used, and no more than the header and its pixel
    // bytes; no pixel bytes at all count as damaged, some but too few as cut short.
    whole = os::readAll(path, kKeptHeaderBytes + header.pixelBytes);
    const std::uint64_t got = whole.size() > kKeptHeaderBytes ? whole.size() - kKeptHeaderBytes : 0;
    if (got < header.pixelBytes) {
      reason = got == 0 ? KeptReason::pixelsDamaged : KeptReason::cutShort;
    } else {
      records = reinterpret_cast<const std::uint8_t*>(whole.data()) + kKeptHeaderBytes;
      if (keptHash(records, header.pixelBytes) != header.pixelHash) reason = KeptReason::pixelsDamaged;
    }
  }
  if (reason == KeptReason::takenUp && better) {
    // A half-float film takes 8 bytes a pixel and a full-float one 16, so a 640-wide film uploads
    // rows of 5120 or 10240 bytes.
    const bool half = film.format == PixelFormat::RGBA16Float;
    const std::vector<std::uint8_t> pixels = filmPixelsOf(records, std::uint64_t{key.width} * key.height, half);
    // A refused upload returns false without logging or counting.
    if (!passes.upload(*bake.film, pixels.data(), std::uint64_t{key.width} * (half ? 8 : 16), {})) return false;
    // The bake's progress becomes the file's, and its region, smoothing round and carried look are
    // cleared so nothing drawn over the old film is mixed with the uploaded one.
    bake.progress = {header.raysPerPixel, header.passes, header.seconds, static_cast<std::int32_t>(header.band),
                     static_cast<std::int32_t>(header.bandsInSweep), header.sweeps};
    bake.regionOn = false;
    bake.region = {};
    bake.regionRays = 0;
    bake.smoothedCurrentFlag = false;
    bake.round = 0;
    bake.carriedShows = false;
    kept.passes = header.passes;
    kept.pending = false;
    return true;
  }
  // A sound file that merely holds no more rays is neither counted nor logged.
  if (reason != KeptReason::takenUp) {
    ++notTakenUp;
    // `outdated` grows by whatever `keptReasonOutdated` gives for this reason.
    outdated += static_cast<std::uint64_t>(keptReasonOutdated(reason));
    logErr("%s: what is kept at %s is not taken up: %s.\n", name.c_str(), path.c_str(), keptReasonText(reason));
  }
  return false;
}

bool RaysKeeper::mayKeep(const RaysBake& bake, const RaysKeptKey& key) const {
  // Keeping needs keep mode, a folder, a film with at least one ray a pixel and a valid key
  // matching the film's size.
  if (!keepMode || folder.empty() || !bake.film || !keeping || bake.progress.raysPerPixel == 0 || !key.valid()) {
    return false;
  }
  const TextureDescription& film = bake.film->description();
  return film.width == key.width && film.height == key.height;
}

KeptJob RaysKeeper::jobFor(const RaysBake& bake, const RaysKeptKey& key, const RaysSize& size, bool counted) const {
  KeptJob job;
  job.key = key;
  job.progress = bake.progress;
  job.folder = folder;
  job.sizeTag = sizeTag(size.width, size.height);
  job.path = pathFor(key, size);
  job.name = name;
  job.counted = counted;
  job.halfFilm = bake.film->description().format == PixelFormat::RGBA16Float;
  job.keeping = keeping;
  return job;
}

void RaysKeeper::keep(RaysBake& bake, Kept& kept, const RaysKeptKey& key, const RaysSize& size, FramePasses& passes) {
  kept.pending = false;
  if (!mayKeep(bake, key)) return;
  // The read-back is queued in this frame; when it is refused nothing is counted or written.
  std::shared_ptr<PixelsBack> back = passes.readBack(*bake.film, {});
  if (!back) return;
  auto job = std::make_shared<KeptJob>(jobFor(bake, key, size, true));
  job->readBack = std::move(back);
  kept.passes = bake.progress.passes;
  {
    const std::lock_guard<std::mutex> lock(keeping->mutex);
    // Raised before the frame ends so that `isKeeping` and `waitForKeepings` see the job at once;
    // `finishJob` lowers it.
    ++keeping->inFlight;
  }
  // The write waits for the frame that fills the read-back, then runs on a detached thread that
  // owns the job.
  passes.whenDone([job] {
    auto owned = std::make_unique<KeptJob>(std::move(*job));
    KeptJob* running = owned.get();
    try {
      std::thread([owned = std::move(owned)]() mutable { writeKept(*owned); }).detach();
    } catch (const std::system_error&) {
      // No thread to write on: the keeping fails here and leaves the count of those in flight.
      finishJob(*running, false, 0);
    }
  });
}

void RaysKeeper::keepNow(RaysBake& bake, Kept& kept, const RaysKeptKey& key, const RaysSize& size,
                         RenderDevice& renderDevice) {
  kept.pending = false;
  if (!mayKeep(bake, key)) return;
  std::shared_ptr<PixelsBack> back;
  std::shared_ptr<RenderTarget> film = bake.film;
  // `runNow` runs a frame and waits for it; when it fails the read-back is dropped, so `writeKept`
  // finds nothing usable and records a failure.
  if (!renderDevice.runNow([&](FramePasses& passes) { back = passes.readBack(*film, {}); })) back.reset();
  KeptJob job = jobFor(bake, key, size, false);
  job.readBack = std::move(back);
  kept.passes = bake.progress.passes;
  writeKept(job);
}

void RaysKeeper::writeKept(KeptJob& job) {
  const std::uint64_t pixels = std::uint64_t{job.key.width} * job.key.height;
  // Usable only when ready and exactly the film's size: a 4 by 2 full-float film must give 8 × 16
  // = 128 bytes.
  const bool usable = job.readBack && job.readBack->ready &&
                      job.readBack->pixels.size() == pixels * (job.halfFilm ? 8 : 16);
  bool keptIt = false;
  std::uint64_t pixelBytes = 0;
  if (usable) {
    std::vector<float> rgba = pixelsToFloats(job.readBack.get(), pixels, job.halfFilm);
    const std::vector<std::uint8_t> records = keptRecords(rgba.data(), pixels);
    const KeptHeader header = keptHeaderOf(job.key, job.progress, records);
    pixelBytes = header.pixelBytes;
    // Only the write itself is serialised per path; conversion and hashing run unlocked.
    const std::shared_ptr<std::mutex> lock = pathLock(job.path);
    const std::lock_guard<std::mutex> writing(*lock);
    keptIt = writeKeptFile(job.path, header, records);
    // Sizes are pruned only after a successful write of a key whose part is negative.
    if (keptIt && job.key.part < 0) pruneKeptSizes(job.folder, job.sizeTag);
  }
  finishJob(job, keptIt, pixelBytes);
}

bool RaysKeeper::isKeeping() const {
  const std::lock_guard<std::mutex> lock(keeping->mutex);
  return keeping->inFlight > 0;
}

void RaysKeeper::waitForKeepings(double seconds) const {
  std::unique_lock<std::mutex> lock(keeping->mutex);
  const auto now = std::chrono::steady_clock::now();
  auto deadline = now;
  // With zero or fewer seconds the deadline is now, so the wait only checks once; a span too long
  // to add to now waits without end instead of overflowing.
  if (seconds > 0) {
    const double most = std::chrono::duration<double>(std::chrono::steady_clock::time_point::max() - now).count();
    deadline = seconds >= most ? std::chrono::steady_clock::time_point::max()
                               : now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                           std::chrono::duration<double>(seconds));
  }
  keeping->done.wait_until(lock, deadline, [&] { return keeping->inFlight <= 0; });
}

std::uint64_t RaysKeeper::keptCount() const {
  const std::lock_guard<std::mutex> lock(keeping->mutex);
  return keeping->kept;
}

std::uint64_t RaysKeeper::keptBytes() const {
  const std::lock_guard<std::mutex> lock(keeping->mutex);
  return keeping->bytesKept;
}

std::uint64_t RaysKeeper::failedCount() const {
  const std::lock_guard<std::mutex> lock(keeping->mutex);
  return keeping->failed;
}

}  // namespace lum
