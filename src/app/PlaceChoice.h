#pragma once
// Which place is shown, and when: a pick from the menus, the next or previous place, automatic cycling, the
// remembered place at start, the lobby, the same place again. One opening runs at a time on a thread of the
// shell's; a request made meanwhile waits as the one pending request, the newest replacing the older. When an
// opening fails, the person is told why, a walk goes on to the next place, or the last good place (else the
// lobby) is opened again. The last picture of a closed place may stay on screen until the next one has its own.
//
// Everything here runs on the main thread. What it does to the world around it (closing the live place,
// starting an opening, the caption) goes through PlaceWorld, so that the choice can be tested against a fake.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/PlaceRows.h"
#include "app/PlaceShuffle.h"
#include "app/PlaceTexts.h"
#include "app/Settings.h"
#include "effect/LivePlace.h"

namespace lum {
class RenderTarget;
struct EffectEntry;
}  // namespace lum

namespace lum::win {

// Why a place is opened; it decides whether the old picture is held.
enum class OpenCause : std::uint8_t { chosen = 0, cycled = 1, restored = 2, again = 3 };

struct PlaceRequest {
  const EffectEntry* entry = nullptr;  // none asked
  std::int32_t direction = 0;
  OpenCause cause = OpenCause::chosen;
};

// One opening the shell is asked to start.
struct OpeningOrder {
  const EffectEntry* entry = nullptr;
  bool fallback = false;
  std::int32_t direction = 0;  // +1 a next-place walk, -1 a previous-place walk
  std::uint64_t retries = 0;   // places of the walk that failed in a row before this one
  bool hold = false;           // the old picture stays up meanwhile
};

// How a finished opening ended, told after its thread was joined.
struct OpeningEnd {
  bool opened = false;
  std::string why;
  OpenStep step = OpenStep::notReady;
  bool memoryRanOut = false;   // the device's count of calls that ran out of memory rose meanwhile
  bool driverRefused = false;  // its count of calls the driver refused rose meanwhile
  bool deviceLost = false;
  double seconds = 0;
};

// The shell around the place choice.
class PlaceWorld {
 public:
  virtual ~PlaceWorld() = default;
  // The rows that can be opened, built afresh.
  virtual PlaceRows rows() = 0;
  virtual const EffectEntry* lobby() = 0;
  virtual bool liveWallpaper() = 0;
  // The live place's last picture; empty when none is live.
  virtual std::shared_ptr<RenderTarget> livePicture() = 0;
  // Waits for the frames in flight, then closes the live place, if any.
  virtual void closeLive() = 0;
  virtual void startOpening(const OpeningOrder& order) = 0;
  virtual bool openingDone() = 0;
  // How much of the running opening's pipelines are made: 0 to 99, or -1 when that cannot be told.
  virtual std::int32_t openingPercent() = 0;
  // Joins the finished opening; an opened place waits in the shell until it is kept or dropped.
  virtual OpeningEnd endOpening() = 0;
  virtual void keepOpened() = 0;
  virtual void dropOpened() = 0;
  virtual void setCaption(const CaptionLines& lines) = 0;
  virtual void setTitle(const std::string& title) = 0;
  // Starts the pipelines made ahead; asked once, after the first opening (for `first`) ended.
  virtual void startWarmUp(const EffectEntry* first) = 0;
  // The settings' remembered place.
  virtual void rememberPlace(std::string_view slug) = 0;
  // Whether something of the place is kept from an earlier opening (in this run, or pipelines an earlier run
  // kept), so that it opens without the first time's long wait.
  virtual bool placeKept(const EffectEntry* entry) = 0;
};

// The percentage of a place's pipelines made, against the pipelines list's count for it: -1 when the list does
// not know the place; never 100, since the opening is not done until its `create` returns.
std::int32_t openingPercent(std::int32_t expected, std::int64_t made);

// The row to open for a remembered slug: that row, else the first row, else the lobby.
const EffectEntry* startEntry(const PlaceRows& rows, std::string_view slug, const EffectEntry* lobby);

// The row next to the live place in `direction` (+1 or -1), wrapping around; the last row counts as current
// when the live place is not a row. None with fewer than two rows.
const EffectEntry* neighbourEntry(const PlaceRows& rows, const EffectEntry* live, std::int32_t direction);

// The failure kind of an opening that stored no place.
FailureKind failureKind(const OpeningEnd& end);

class PlaceChoice {
 public:
  PlaceChoice(PlaceWorld& world, std::uint64_t shuffleSeed, double now);

  // Asks for a place; a null entry asks for nothing, and a place whose code is not in this program is passed
  // over with a line.
  void choose(const EffectEntry* entry, std::int32_t direction, OpenCause cause);
  // The remembered place at start; the lobby instead when an earlier run ended while opening that place.
  void chooseStart(std::string_view slug, std::string_view interrupted = {});
  // A Places menu row, the next (+1) or previous (-1) place, the lobby command; each restarts the cycle clock.
  void chooseRow(const EffectEntry* entry, double now);
  // Moves on from the newest place asked for (the pending request, else the opening, else the live place), so
  // presses made while a slow place opens each go one place further and none is lost.
  void chooseNext(std::int32_t direction, double now);
  void chooseLobby(double now);
  void restartCycleClock(double now) { cycleClock_ = now; }
  // Paused time does not count towards cycling: the period's start moves later by it.
  void delayCycleClock(double seconds) { cycleClock_ += seconds; }

  // Each pass: the running opening's progress, and its hand-over once it is done.
  void followOpening(double now);
  // Back from the lobby to the remembered place when the lobby shows on its own (at most once a second).
  void lobbyCheck(double now, std::string_view startSlug);
  // Automatic cycling, while the settings have it on.
  void cycleCheck(double now, const Settings& settings);
  // The live place asks to be opened again for the area: the 30th yes in a row reopens it (true).
  bool widerCheck(bool wants, std::uint32_t width, std::uint32_t height);
  // The live place opened again from scratch (the picture pack was just installed).
  void reopen();
  // After the live place advanced on a drawn frame: whether the held picture is shown in its stead; it is
  // released for good otherwise. `bakeState` is the live place's bake state (0 without an effect).
  bool keepHeld(double now, std::uint8_t bakeState);
  // A frame showing the live place's own picture was presented: the first after an opening logs how long the
  // person waited for it since the place was asked for, which is longer than the opening alone.
  void pictureShown(double now);

  bool opening() const { return job_.has_value(); }
  const EffectEntry* live() const { return live_; }
  const std::shared_ptr<RenderTarget>& held() const { return held_; }
  void releaseHeld() { held_.reset(); }
  const PlaceRequest& pending() const { return pending_; }
  void dropPending() { pending_ = {}; }
  const std::string& notice() const { return notice_; }
  std::uint64_t openGeneration() const { return openGeneration_; }
  double openedAt() const { return openedAt_; }

 private:
  void open(const EffectEntry* entry, bool fallback, std::int32_t direction, std::uint64_t retries, OpenCause cause);
  void askWhileOpening(const PlaceRequest& request);
  // Whether an opening for `cause` keeps the old picture up (when there is one) rather than the curtain.
  bool holds(OpenCause cause);
  const EffectEntry* newestAsked() const;
  void showProgress();
  void handOver(double now);
  void opened(const OpeningOrder& job, const OpeningEnd& end, double now);
  void failed(const OpeningOrder& job, const OpeningEnd& end);
  const EffectEntry* fallbackTarget(const OpeningOrder& job);

  PlaceWorld& world_;
  const EffectEntry* live_ = nullptr;
  std::optional<OpeningOrder> job_;
  // The percentage in the curtain (-1: the name alone); `noPercentShown` asks for the curtain afresh.
  static constexpr std::int32_t noPercentShown = std::numeric_limits<std::int32_t>::min();
  std::int32_t shownPercent_ = -1;
  bool firstOpening_ = false;  // nothing of the opening place was kept
  PlaceRequest pending_;
  std::shared_ptr<RenderTarget> held_;
  double takeover_ = -1;
  const EffectEntry* lastGood_ = nullptr;
  bool lobbyChosen_ = false;
  std::string notice_;
  std::uint64_t openGeneration_ = 0;
  double openedAt_ = 0;
  // When the newest place was asked for; none for an opening nobody asked for (the same place again).
  std::optional<double> askedAt_;
  std::optional<double> firstPictureAskedAt_;  // set from an opening until its first picture is shown
  bool warmUpStarted_ = false;
  double cycleClock_ = 0;
  double lastLobbyCheck_ = -std::numeric_limits<double>::infinity();
  PlaceShuffle shuffle_;
  std::int32_t widerStreak_ = 0;
};

}  // namespace lum::win
