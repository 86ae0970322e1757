// While a painting runs it asks now and then where the pictures made ahead for it are, opens its second keeper
// once they are named, and says in its hint how they come along.
#include <cstdlib>
#include <string>

#include "os/Log.h"
#include "painting/PaintingEffect.h"
#include "painting/RefusedWide.h"
#include "painting/SettledFilms.h"
#include "rays/RayPlaceHint.h"

namespace lum {
namespace {

// How long the hint says that nothing could be downloaded, in seconds of the painting's clock.
constexpr double kRefusedHintSeconds = 20;

}  // namespace

// The first source that can answer: a folder a setting names, else the lookup of the picture shown.
BakesLookup PaintingEffect::askForPictures() const {
  if (const char* down = std::getenv("LUM_PAINTING_DOWN_FOLDER")) {
    BakesLookup answer;
    answer.folder = std::string(down) + "/paintings/" + name_;
    return answer;
  }
  if ((wideDownloaded_ || widerShown_) && widePictureBakesHook != nullptr) return widePictureBakesHook(name_);
  if (paintingBakesHook != nullptr) return paintingBakesHook(name_);
  BakesLookup answer;
  answer.missing = true;
  answer.reason = "the program does not say where its pictures are";
  return answer;
}

void PaintingEffect::lookForWidePictures() {
  if (!poll_.due()) return;
  // A late folder is named only once every group has settled, as a download that ends late would.
  if (std::getenv("LUM_PAINTING_DOWN_FOLDER") != nullptr && std::getenv("LUM_PAINTING_DOWN_LATE") != nullptr &&
      !allGroupsSettled()) {
    return;
  }
  const BakesLookup answer = askForPictures();
  switch (poll_.take(answer, wideDownloaded_)) {
    case PicturePoll::Outcome::WideRefused:
      refusedWidePaintings().add(name_);
      wideRefusedSince_ = true;
      logOut("%s: %s: its wide pictures cannot be had (%s), so it is drawn as the 16 by 10 picture until the next "
             "launch.\n", kTag, name_.c_str(), answer.reason.c_str());
      break;
    case PicturePoll::Outcome::Open:
      shipped_.open(device_, device_, answer.folder, std::string(kTag) + ": " + name_ + " (downloaded)", false);
      // Every picture is tried again from the folder now named.
      for (RaysKeeper::Kept& kept : kept_) kept.triedWidth = kept.triedHeight = 0;
      for (MovingThing& thing : things_) {
        for (RaysKeeper::Kept& take : thing.takes) take.triedWidth = take.triedHeight = 0;
      }
      break;
    case PicturePoll::Outcome::Wait:
      break;
  }
}

bool PaintingEffect::allGroupsSettled() const {
  if (bakes_.empty()) return false;
  for (const std::unique_ptr<RaysBake>& bake : bakes_) {
    if (!bake || !bake->settled) return false;
  }
  return true;
}

std::string_view PaintingEffect::hint() {
  static const std::string newer = "A newer Sonorelume is available.";
  static const std::string newerSlow = newer + " Update for faster load.";
  bool done = !flatOut_;
  for (std::size_t b = 0; b < bakes_.size() && done; ++b) done = settled(b);
  if (shippedTakenUp_ == 0 && shipped_.notTakenUp != 0) return done ? newer : newerSlow;
  if (done) return {};
  if (poll_.refused && firstClock_ >= 0 && clock_ < firstClock_ + kRefusedHintSeconds) {
    return "Cannot download assets. Tracing locally.";
  }
  thread_local std::string notice;
  notice = downloadNotice(poll_.first, poll_.second);
  return notice;
}

}  // namespace lum
