/*
 * Gathers the host facts from the os readers on the calling thread and folds the host name into
 * plain letters for the board. DepartureHostAsker runs that gathering on a detached thread. The
 * asker and its thread share one Shared block by shared_ptr, so the thread can store its facts
 * even after the asker is gone. Under the mutex, ask sets asking, the thread stores facts, sets
 * ready and clears asking, and take clears ready.
 */
#include "places/vol5/DepartureHostFacts.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

#include "os/DiskSpace.h"
#include "os/HostReadings.h"
#include "os/PowerState.h"

namespace lum {
namespace {

constexpr std::int32_t kMostGigabytes = 999999;

// The plain letter of each precomposed letter from U+00C0 to U+017F, '*' where the letter has no decomposition
// (it stays as it is).
constexpr char kPlainLetters[] =
    "AAAAAA*CEEEEIIII*NOOOOO**UUUUY**aaaaaa*ceeeeiiii*nooooo**uuuuy*y"
    "AaAaAaCcCcCcCcDd**EeEeEeEeEeGgGgGgGgHh**IiIiIiIiI***JjKk*LlLlLl*"
    "***NnNnNn***OoOoOo**RrRrRrSsSsSsSsTtTt**UuUuUuUuUuUuWwYyYZzZzZz*";
// One entry for each code point in the range plus the string's terminating null, so indexing with
// point - 0xC0 stays inside the table.
static_assert(sizeof(kPlainLetters) == 0x180 - 0xC0 + 1);

// Lies above every valid code point, so it never collides with a decoded result.
constexpr char32_t kBroken = 0xFFFFFFFF;

// One code point from UTF-8, advancing `at`; kBroken, past one byte, where the bytes are not UTF-8.
char32_t nextCodePoint(const std::string& text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return byte(at++);
  // The lead's high bits give the length: 110xxxxx two bytes, 1110xxxx three, 11110xxx four. A
  // stray continuation byte or any other lead gives 0.
  const int length = (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A bad lead, or a sequence running past the end, skips only the lead byte, so decoding resumes
  // at the next byte.
  if (length == 0 || at + length > text.size()) return ++at, kBroken;
  // Keeps the lead's payload bits: the mask is 0xFF >> 3 = 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  char32_t point = lead & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return ++at, kBroken;
    // For C3 A9: (0x03 << 6) | 0x29 = 0xE9.
    point = (point << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return point;
}

// Writes one code point as one to four bytes, the reverse of nextCodePoint for the points it
// decodes.
void appendUtf8(std::string& text, char32_t point) {
  if (point < 0x80) {
    text += char(point);
  } else if (point < 0x800) {
    text += char(0xC0 | (point >> 6));
    text += char(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += char(0xE0 | (point >> 12));
    text += char(0x80 | ((point >> 6) & 0x3F));
    text += char(0x80 | (point & 0x3F));
  } else {
    text += char(0xF0 | (point >> 18));
    text += char(0x80 | ((point >> 12) & 0x3F));
    text += char(0x80 | ((point >> 6) & 0x3F));
    text += char(0x80 | (point & 0x3F));
  }
}

void gatherPower(HostFacts& facts) {
  const os::PowerReadings readings = os::makeBusPowerSource()->read();
  facts.batterySaver = readings.profileKnown && readings.profile == "power-saver";
  // powerSource stays 0 unless the battery is known and the machine runs on it.
  if (readings.batteryKnown && readings.onBattery) facts.powerSource = 1;
}

void gatherDisk(HostFacts& facts) {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the root folder.
  const std::string folder = home != nullptr && home[0] != '\0' ? home : "/";
  if (const std::optional<os::VolumeSize> volume = os::volumeSize(folder)) {
    facts.diskGigabytes = diskGigabytes(volume->totalBytes);
    facts.freeGigabytes = diskGigabytes(volume->freeBytes);
  }
}

}  // namespace

std::int32_t hostMemoryGigabytes(std::uint64_t bytes) {
  // Adding half a gibibyte before the shift by 30 rounds to the nearest value: 15.6 GiB gives 16
  // and 15.4 gives 15. The result is clamped to INT32_MAX.
  return std::int32_t(std::min<std::uint64_t>((bytes + (std::uint64_t{1} << 29)) >> 30, INT32_MAX));
}

std::int32_t hostMemoryGigabytes() {
  const std::optional<os::SystemUptime> system = os::systemUptime();
  return system ? hostMemoryGigabytes(system->memoryBytes) : 0;
}

std::int32_t diskGigabytes(std::uint64_t bytes) {
  // Truncates, so 999,999,999 bytes gives 0.
  return std::int32_t(std::min<std::uint64_t>(bytes / 1000000000ull, kMostGigabytes));
}

std::string foldedComputerName(const std::string& name) {
  std::string folded;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t start = at;
    const char32_t point = nextCodePoint(name, at);
    if (point == kBroken) {
      // A broken byte is copied as it stands, so bad UTF-8 is kept rather than lost.
      folded += name[start];
      continue;
    }
    // Combining marks U+0300 to U+036F are dropped, which strips accents written as separate
    // marks.
    if (point >= 0x300 && point <= 0x36F) continue;
    // Points the table marks with '*' fall through and are written back unchanged.
    if (point >= 0xC0 && point < 0x180 && kPlainLetters[point - 0xC0] != '*') {
      folded += kPlainLetters[point - 0xC0];
      continue;
    }
    appendUtf8(folded, point);
  }
  // With no dot, find gives npos and substr keeps the whole name.
  return folded.substr(0, folded.find('.'));
}

HostFacts gatherHostFacts() {
  HostFacts facts;
  facts.cores = os::physicalCores("/sys/devices/system/cpu");
  if (const std::optional<os::SystemUptime> system = os::systemUptime()) facts.uptimeSeconds = system->seconds;
  gatherPower(facts);
  facts.screens = os::connectedScreens("/sys/class/drm");
  gatherDisk(facts);
  facts.dark = os::desktopPrefersDark(os::configFolder());
  facts.computerName = foldedComputerName(os::hostName());
  // Keeps free at or below total. When no volume was read, both stay 0.
  facts.freeGigabytes = std::min(facts.freeGigabytes, facts.diskGigabytes);
  return facts;
}

DepartureHostAsker::DepartureHostAsker(Gather gather, Start start)
    : gather_(std::move(gather)), start_(std::move(start)) {}

void DepartureHostAsker::startDetached(std::function<void()> body) { std::thread(std::move(body)).detach(); }

void DepartureHostAsker::ask() {
  {
    std::lock_guard lock(shared_->mutex);
    // A gathering already under way turns this call into a no-op; no second gathering is queued.
    if (shared_->asking) return;
    shared_->asking = true;
  }
  try {
    // The body captures copies of the shared block and the gather function, not this, so it stays
    // valid if the asker is destroyed first.
    start_([shared = shared_, gather = gather_] {
      HostFacts facts = gather();
      std::lock_guard lock(shared->mutex);
      shared->facts = std::move(facts);
      shared->ready = true;
      // Facts and both flags change together under the lock, so take never sees half-written
      // facts.
      shared->asking = false;
    });
  } catch (const std::system_error&) {
    // No thread could be started: the board keeps the facts it has, and a later bar may ask again.
    std::lock_guard lock(shared_->mutex);
    shared_->asking = false;
  }
}

bool DepartureHostAsker::take(HostFacts& out) {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->ready) return false;
  out = shared_->facts;
  // Each gathering's facts are taken once; a second take returns false until the next gathering
  // finishes.
  shared_->ready = false;
  return true;
}

HostFacts pinnedHostFacts() {
  HostFacts facts;
  facts.cores = 12;
  facts.uptimeSeconds = 12300;
  facts.screens = 1;
  facts.diskGigabytes = 1000;
  facts.freeGigabytes = 500;
  facts.computerName = "PINNED";
  return facts;
}

}  // namespace lum
