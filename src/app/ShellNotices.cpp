// What the person is told each pass: the sound's "hearing: " lines, the notice strip made of every piece that
// applies, the frame-rate box, the open place's name card with its "caption: " line, the fading caption that
// confirms a favourite, and the idle pointer hidden in full screen.
#include "app/CommandRunner.h"
#include "app/Notices.h"
#include "app/Shell.h"
#include "os/Log.h"

namespace lum::win {
namespace {

void logLine(const std::optional<std::string>& line) {
  if (line) logOut("%s", line->c_str());
}

}  // namespace

void Shell::showNotices(double now, float level) {
  silence_.step(static_cast<float>(now - lastNoticePass_), level);
  lastNoticePass_ = now;
  const CaptureStatus status = capture_->status();
  logLine(hearingLines_.statusLine(status));
  logLine(hearingLines_.firstSoundLine(now - loopStart_, level));
  window_->setOtherNoticeText(noticeText(now, status));
  const bool rateShown = settings_->settings().frametimes && places_->live() != nullptr;
  window_->setNoticeText(rateShown ? pace_.fpsText() : std::string());
  showNameCard(now);
  showCaptionNotice(now);
  window_->hideIdleCursor(now);
}

std::string Shell::noticeText(double now, const CaptureStatus& status) {
  NoticePieces pieces;
  pieces.placeNotice = choice_->notice();
  pieces.sound = soundNotice(status.reason, silence_.silentAndDue(), status.lastError, status.failureWords);
  pieces.escapeOnce = commands_->escapePending(now);
  if (live_) {
    const BackdropNotice& failure = live_->backdrop().notice;
    pieces.wallpaperFailure = freshWallpaperFailure(failure.reason, failure.since, now);
  }
  if (pack_) pieces.packProgress = pack_->menuLabel();
  return composeNotice(pieces);
}

void Shell::showNameCard(double now) {
  const EffectEntry* open = places_->live() ? choice_->live() : nullptr;
  if (open != cardEntry_) {
    // The rows are looked at only when another place is open.
    cardEntry_ = open;
    const PlaceRows rows = placeRows();
    const std::optional<std::size_t> row = rowOf(rows, open);
    cardRow_ = row ? std::optional<PlaceRow>(rows.rows[*row]) : std::nullopt;
  }
  if (!cardRow_) {
    const NameCard none = noNameCard();
    window_->setNoticeCard(none.text, "", none.visible, none.textOpacity, none.cardOpacity);
    return;
  }
  const NameCard card = nameCard(cardRow_->shown, now - choice_->openedAt());
  window_->setNoticeCard(card.text, "", card.visible, card.textOpacity, card.cardOpacity);
  logLine(captionLine_.next(cardRow_->slug, card.textOpacity));
}

void Shell::showCaptionNotice(double now) {
  if (captionNotice_.empty()) return;
  const float opacity = favouriteCaptionOpacity(now - captionNoticeAt_);
  window_->fadeCaption(captionNotice_, opacity);
  if (opacity == 0) captionNotice_.clear();
}

}  // namespace lum::win
