/*
 * Decides which place is open and drives each opening through the world. Every request, from the
 * start, a row, next or previous, the lobby, the lobby check or cycling, goes through choose,
 * which opens at once or, while an opening runs, keeps one pending request that replaces any
 * earlier one. followOpening polls each turn; handOver then opens the pending place instead, or
 * records success in opened, or lets failed retry the next row, the last good place or the lobby.
 * held_ keeps the earlier picture up while a place opens, until keepHeld lets it go.
 */
#include "app/PlaceChoice.h"

#include <algorithm>

#include "effect/EffectRegistry.h"
#include "os/Log.h"

namespace lum::win {
namespace {

// widerCheck reopens only after 30 passes in a row that want a wider area.
constexpr std::int32_t widerStreakToReopen = 30;
// A held picture outlasts a takeover by at most 30 seconds.
constexpr double heldAtMostSeconds = 30;
constexpr double lobbyCheckInterval = 1;
constexpr std::uint8_t bakingWithNothingToShow = 1;
// Progress never reads 100 before the opening really ends.
constexpr std::int32_t mostPercent = 99;

std::optional<std::size_t> rowOf(const PlaceRows& rows, const EffectEntry* entry) {
  const auto found = std::find(rows.entries.begin(), rows.entries.end(), entry);
  // A null entry answers no row even when the rows hold a null.
  if (entry == nullptr || found == rows.entries.end()) return std::nullopt;
  return static_cast<std::size_t>(found - rows.entries.begin());
}

std::size_t wrapped(std::size_t row, std::int32_t direction, std::size_t count) {
  // With 5 rows, row 0 stepping back gives 4 and row 4 stepping forward gives 0.
  return direction < 0 ? (row + count - 1) % count : (row + 1) % count;
}

// Narrows cycling's candidates to the volume run that holds the live row; all stay when none holds it.
std::vector<std::size_t> withinVolume(const PlaceRows& rows, std::vector<std::size_t> candidates,
                                      std::optional<std::size_t> liveRow) {
  if (!liveRow) return candidates;
  for (const VolumeRun& run : rows.volumes) {
    if (*liveRow < run.first || *liveRow >= run.first + run.count) continue;
    // A run with first 3 and count 4 keeps rows 3 to 6.
    std::erase_if(candidates, [&](std::size_t row) { return row < run.first || row >= run.first + run.count; });
    return candidates;
  }
  return candidates;
}

}  // namespace

std::int32_t openingPercent(std::int32_t expected, std::int64_t made) {
  if (expected <= 0) return -1;
  if (made <= 0) return 0;
  // For example 30 made of 40 expected gives 75; 50 of 40 would give 125 and is held at 99. An
  // unknown expectation answers -1.
  return static_cast<std::int32_t>(std::min<std::int64_t>(made * 100 / expected, mostPercent));
}

const EffectEntry* startEntry(const PlaceRows& rows, std::string_view slug, const EffectEntry* lobby) {
  if (!slug.empty()) {
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
      if (rows.rows[i].slug == slug) return rows.entries[i];
    }
  }
  // An unknown or empty slug takes the first row; the lobby only when there are no rows.
  return rows.entries.empty() ? lobby : rows.entries.front();
}

const EffectEntry* neighbourEntry(const PlaceRows& rows, const EffectEntry* live, std::int32_t direction) {
  const std::size_t count = rows.entries.size();
  if (count < 2) return nullptr;
  // A live place not in the rows counts as the last row, so forward gives row 0.
  const std::size_t current = rowOf(rows, live).value_or(count - 1);
  return rows.entries[wrapped(current, direction, count)];
}

FailureKind failureKind(const OpeningEnd& end) {
  // A failure at the row step is noEffect even when memory ran out meanwhile.
  if (end.step == OpenStep::row) return FailureKind::noEffect;
  if (end.memoryRanOut) return FailureKind::outOfRoom;
  if (end.driverRefused || end.step == OpenStep::graphics || end.deviceLost) return FailureKind::refused;
  return FailureKind::damaged;
}

PlaceChoice::PlaceChoice(PlaceWorld& world, std::uint64_t shuffleSeed, double now)
    : world_(world), askedAt_(now), cycleClock_(now), shuffle_(shuffleSeed) {}

void PlaceChoice::choose(const EffectEntry* entry, std::int32_t direction, OpenCause cause) {
  if (entry == nullptr) return;
  if (!placeIsBuilt(entry)) {
    logOut("place: %s is not in this program yet, so it is passed over\n", effectSlug(entry));
    return;
  }
  // Any other place clears the lobby mark, so lobbyCheck may later act on the lobby again.
  if (entry != world_.lobby()) lobbyChosen_ = false;
  if (!job_) {
    open(entry, false, direction, 0, cause);
    return;
  }
  askWhileOpening({entry, direction, cause});
}

// The running opening is not stopped, but the curtain names the place asked for from the press on: the place
// whose opening is passed over is not the one the person waits for.
void PlaceChoice::askWhileOpening(const PlaceRequest& request) {
  pending_ = request;
  if (pending_.entry == job_->entry) {
    // Back to the place already opening: its own progress shows again, or no curtain when it holds the picture.
    shownPercent_ = noPercentShown;
    if (job_->hold) world_.setCaption({});
    return;
  }
  // The held picture stays up with no caption for a request that holds.
  if (job_->hold && holds(pending_.cause)) return;
  world_.setCaption(progressCaption(placeName(pending_.entry), -1, !world_.placeKept(pending_.entry)));
}

bool PlaceChoice::holds(OpenCause cause) { return cause != OpenCause::chosen || world_.liveWallpaper(); }

void PlaceChoice::chooseStart(std::string_view slug, std::string_view interrupted) {
  const EffectEntry* entry = startEntry(world_.rows(), slug, world_.lobby());
  const EffectEntry* lobby = world_.lobby();
  if (!interrupted.empty() && entry != nullptr && entry != lobby && interrupted == effectSlug(entry)) {
    logOut("place: the last run ended while %s was opening, so the lobby shows instead\n", effectSlug(entry));
    // Marking the lobby as chosen keeps lobbyCheck from opening the interrupted place again a
    // second later.
    choose(lobby, 0, OpenCause::chosen);
    lobbyChosen_ = true;
    return;
  }
  choose(entry, 0, OpenCause::chosen);
}

void PlaceChoice::chooseRow(const EffectEntry* entry, double now) {
  askedAt_ = now;
  choose(entry, 0, OpenCause::chosen);
  cycleClock_ = now;
}

void PlaceChoice::chooseNext(std::int32_t direction, double now) {
  askedAt_ = now;
  // Stepping from the newest request lets repeated presses during an opening walk on past the
  // pending place rather than past the live one.
  choose(neighbourEntry(world_.rows(), newestAsked(), direction), direction, OpenCause::chosen);
  cycleClock_ = now;
}

void PlaceChoice::chooseLobby(double now) {
  askedAt_ = now;
  choose(world_.lobby(), 0, OpenCause::chosen);
  lobbyChosen_ = true;
  cycleClock_ = now;
}

const EffectEntry* PlaceChoice::newestAsked() const {
  if (pending_.entry != nullptr) return pending_.entry;
  if (job_) return job_->entry;
  return live_;
}

void PlaceChoice::open(const EffectEntry* entry, bool fallback, std::int32_t direction, std::uint64_t retries,
                       OpenCause cause) {
  // With no live place, the picture already held carries over into a chain of openings.
  std::shared_ptr<RenderTarget> candidate = live_ != nullptr ? world_.livePicture() : held_;
  // A place the person chooses in a normal window replaces the screen at once; cycling, a restore and an
  // opening again keep the old picture up, and so does every opening behind the desktop's icons.
  const bool hold = candidate != nullptr && !fallback && holds(cause);
  world_.closeLive();
  held_ = hold ? std::move(candidate) : nullptr;
  takeover_ = -1;
  live_ = nullptr;
  firstPictureAskedAt_.reset();
  // A place not kept yet gets the first-opening caption.
  firstOpening_ = !world_.placeKept(entry);
  if (!hold) world_.setCaption(progressCaption(placeName(entry), -1, firstOpening_));
  job_ = OpeningOrder{entry, fallback, direction, retries, hold};
  // Matches the -1 caption just set, so showProgress repaints only when a real percent arrives.
  shownPercent_ = -1;
  world_.startOpening(*job_);
}

void PlaceChoice::followOpening(double now) {
  if (!job_) return;
  if (world_.openingDone()) {
    handOver(now);
    return;
  }
  showProgress();
}

void PlaceChoice::showProgress() {
  const std::int32_t percent = world_.openingPercent();
  const bool othersAsked = pending_.entry != nullptr && pending_.entry != job_->entry;
  // No progress while the old picture is held, or while the caption names another asked-for place.
  if (job_->hold || othersAsked || percent == shownPercent_) return;
  shownPercent_ = percent;
  world_.setCaption(progressCaption(placeName(job_->entry), percent, firstOpening_));
}

void PlaceChoice::handOver(double now) {
  const OpeningEnd end = world_.endOpening();
  const OpeningOrder job = *job_;
  job_.reset();
  if (!warmUpStarted_) {
    // Whatever became of the first opening, the pipelines are made ahead from now on.
    warmUpStarted_ = true;
    world_.startWarmUp(job.entry);
  }
  const PlaceRequest pending = pending_;
  pending_ = {};
  // A different pending place discards this result and opens instead; the same place falls through
  // and keeps it.
  if (pending.entry != nullptr && pending.entry != job.entry) {
    world_.dropOpened();
    open(pending.entry, false, pending.direction, 0, pending.cause);
    return;
  }
  if (end.opened) {
    opened(job, end, now);
  } else {
    failed(job, end);
  }
}

void PlaceChoice::opened(const OpeningOrder& job, const OpeningEnd& end, double now) {
  const char* slug = effectSlug(job.entry);
  logOut("place: %s ready in %.1f seconds\n", slug, end.seconds);
  flushLog();
  firstPictureAskedAt_ = askedAt_;
  // Only a first-try success of a chosen place clears the notice, so a fallback's or retry's
  // success keeps the failure text.
  if (!job.fallback && job.retries == 0) notice_.clear();
  if (job.entry != world_.lobby()) world_.rememberPlace(slug);
  if (held_) takeover_ = now;
  world_.keepOpened();
  live_ = job.entry;
  openedAt_ = now;
  // The window title goes back to the program's name on every successful opening.
  world_.setTitle("Sonorelume");
  ++openGeneration_;
  world_.setCaption({});
  lastGood_ = job.entry;
}

void PlaceChoice::failed(const OpeningOrder& job, const OpeningEnd& end) {
  held_.reset();
  const std::string text = openFailureText(failureKind(end), placeName(job.entry));
  notice_ = failureNotice(notice_, text, job.retries > 0 || job.fallback);
  logErr("place: %s could not be shown: %s%s\n", effectSlug(job.entry), end.why.c_str(),
         end.memoryRanOut ? " (the graphics card's memory, or the computer's, was full meanwhile)" : "");
  if (!job.fallback && job.direction != 0) {
    const PlaceRows rows = world_.rows();
    const std::size_t count = rows.entries.size();
    const std::optional<std::size_t> row = rowOf(rows, job.entry);
    // At most count - 1 places are tried in a row: with 5 rows, retries 0 to 3, since at 3 the sum
    // reaches 5.
    if (count >= 2 && row && job.retries + 2 < count) {
      open(rows.entries[wrapped(*row, job.direction, count)], false, job.direction, job.retries + 1,
           OpenCause::chosen);
      return;
    }
  }
  const EffectEntry* target = fallbackTarget(job);
  if (target != nullptr) {
    open(target, true, 0, 0, OpenCause::chosen);
    return;
  }
  world_.setCaption({});
}

const EffectEntry* PlaceChoice::fallbackTarget(const OpeningOrder& job) {
  const EffectEntry* lobby = world_.lobby();
  // A failed fallback, no good place yet, or the good place itself failing all lead to the lobby.
  const bool toLobby = job.fallback || lastGood_ == nullptr || lastGood_ == job.entry;
  const EffectEntry* target = toLobby ? lobby : lastGood_;
  // Null when that target is the failed place itself, as when the lobby fails; the caption is then
  // cleared and nothing more opens.
  return target == job.entry ? nullptr : target;
}

void PlaceChoice::lobbyCheck(double now, std::string_view startSlug) {
  if (now - lastLobbyCheck_ < lobbyCheckInterval) return;
  lastLobbyCheck_ = now;
  const PlaceRows rows = world_.rows();
  // Leaves the lobby only when it is live without being chosen, with no failure notice and with
  // rows to open, at most once a second.
  if (live_ == nullptr || live_ != world_.lobby() || lobbyChosen_ || !notice_.empty() || rows.entries.empty()) {
    return;
  }
  askedAt_ = now;
  choose(startEntry(rows, startSlug, world_.lobby()), 0, OpenCause::restored);
  cycleClock_ = now;
}

void PlaceChoice::cycleCheck(double now, const Settings& settings) {
  // The cycle period is in minutes; the clock restarts whether or not a place is picked.
  if (!settings.cycle || now - cycleClock_ < settings.minutes * 60.0) return;
  cycleClock_ = now;
  const PlaceRows rows = world_.rows();
  const std::optional<std::size_t> liveRow = rowOf(rows, live_);
  std::vector<std::size_t> candidates = cycleCandidates(rows, settings.favorites, settings.within);
  if (settings.within == Within::volume) candidates = withinVolume(rows, std::move(candidates), liveRow);
  const std::optional<std::size_t> pick = shuffle_.pick(candidates, liveRow);
  if (!pick) return;
  askedAt_ = now;
  choose(rows.entries[*pick], 0, OpenCause::cycled);
}

bool PlaceChoice::widerCheck(bool wants, std::uint32_t width, std::uint32_t height) {
  // Any pass that does not want it, or an opening or no live place, restarts the streak.
  if (!wants || job_ || live_ == nullptr) {
    widerStreak_ = 0;
    return false;
  }
  if (++widerStreak_ < widerStreakToReopen) return false;
  widerStreak_ = 0;
  logOut("place: %s opened again for an area %u by %u\n", effectSlug(live_), width, height);
  flushLog();
  reopen();
  return true;
}

void PlaceChoice::reopen() {
  if (live_ == nullptr || job_) return;
  // With no time asked, opened records none and pictureShown logs nothing for a reopening.
  askedAt_.reset();
  open(live_, false, 0, 0, OpenCause::again);
}

void PlaceChoice::pictureShown(double now) {
  if (!firstPictureAskedAt_ || live_ == nullptr) return;
  logOut("place: %s first picture shown %.1f seconds after it was asked for\n", effectSlug(live_),
         now - *firstPictureAskedAt_);
  flushLog();
  firstPictureAskedAt_.reset();
}

bool PlaceChoice::keepHeld(double now, std::uint8_t bakeState) {
  if (!held_) return false;
  const double since = now - takeover_;
  // Kept only while the new place bakes with nothing to show, within 30 seconds of the takeover;
  // once released it stays released.
  if (bakeState == bakingWithNothingToShow && since >= 0 && since < heldAtMostSeconds) return true;
  held_.reset();
  return false;
}

}  // namespace lum::win
