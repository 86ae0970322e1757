/*
 * Hands GPU read-backs from a frame's completion to a later frame under one mutex. startLook
 * admits one outstanding look per eye. finishLook clears the in-flight mark and, when the
 * read-back completed with at least 32 bytes, stores the decoded look as fresh. takeFresh copies
 * each fresh look out once, and mapsComparisonLine formats the 14 comparison counters as a line.
 */
#include "places/vol5/DepartureWatch.h"

#include <cstdio>
#include <cstring>

namespace lum {
namespace {

constexpr std::size_t kGrainBytes = 32;
constexpr std::size_t kComparisonCounters = 14;

// Copies the index'th 32-bit word with memcpy, so the bytes need no alignment; callers check the
// length first.
std::uint32_t wordAt(std::span<const std::byte> bytes, std::size_t index) {
  std::uint32_t word = 0;
  std::memcpy(&word, bytes.data() + 4 * index, sizeof word);
  return word;
}

// Eyes are indexed 0 to 2 here.
bool isEye(int eye) { return eye >= 0 && eye < 3; }

}  // namespace

bool DepartureWatch::startLook(int eye) {
  if (!isEye(eye)) return false;
  std::lock_guard lock(mutex_);
  if (inFlight_[eye]) return false;
  inFlight_[eye] = true;
  return true;
}

void DepartureWatch::finishLook(int eye, std::uint64_t rays, std::uint64_t carries, bool done,
                                std::span<const std::byte> bytes) {
  if (!isEye(eye)) return;
  std::lock_guard lock(mutex_);
  // The mark is cleared even for a failed read-back, so a new look can start.
  inFlight_[eye] = false;
  if (!done || bytes.size() < kGrainBytes) return;
  GrainLook look;
  look.rays = rays;
  look.carries = carries;
  look.grainy = wordAt(bytes, 0);
  look.looked = wordAt(bytes, 1);
  // The word holds thousandths: 1500 becomes 1.5 levels. Word 3 is skipped, and `over` comes from
  // words 4 to 7.
  look.most = float(wordAt(bytes, 2)) / 1000.0f;
  for (std::size_t i = 0; i < look.over.size(); ++i) look.over[i] = wordAt(bytes, 4 + i);
  results_[eye] = look;
  fresh_[eye] = true;
}

void DepartureWatch::takeFresh(std::array<GrainLook, 3>& seen) {
  std::lock_guard lock(mutex_);
  for (int eye = 0; eye < 3; ++eye) {
    if (!fresh_[eye]) continue;
    seen[eye] = results_[eye];
    fresh_[eye] = false;
  }
}

bool DepartureWatch::inFlight(int eye) {
  std::lock_guard lock(mutex_);
  return isEye(eye) && inFlight_[eye];
}

std::string mapsComparisonLine(const char* tag, int eye, std::uint32_t width, std::uint32_t height, bool done,
                               std::span<const std::byte> bytes) {
  // 14 counters of 4 bytes need 56 bytes.
  if (!done || bytes.size() < 4 * kComparisonCounters) return {};
  std::array<std::uint32_t, kComparisonCounters> c{};
  for (std::size_t i = 0; i < c.size(); ++i) c[i] = wordAt(bytes, i);
  char line[640];
  std::snprintf(line, sizeof line,
                "%s: eye %d at %ux%u, the drawn maps set against the traced: pixels %u; met or not differs %u; "
                "material %u; distance over 1 cm %u; normal %u; polished %u: mirrored met or not %u, its material "
                "%u, its distance over 5 cm %u; letters or rings mirrored (traced) %u, differ in the floor %u, stone "
                "%u, dado %u, night %u.\n",
                tag, eye, width, height, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11],
                c[12], c[13]);
  return line;
}

}  // namespace lum
