#include "ChosenMedia.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "os/Log.h"
#include "win/VideoClip.h"

namespace lum::place {
namespace {

// The kept text of one chosen path, made absolute as a picker hands paths over.
std::optional<std::string> keptText(const std::string& path) {
  if (path.empty()) return std::nullopt;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return "use=" + (error ? path : absolute.lexically_normal().string()) + "\n";
}

// The start-up scan counts one change when it lands; a run waits for it so that it repeats.
void waitForScan(const PictureChoice& choice, const char* noun) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (choice.changes() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (choice.changes() == 0) logErr("lum-place: the %s were not listed within 30 seconds\n", noun);
}

}  // namespace

ChosenMedia::ChosenMedia(const std::string& picturesPath, const std::string& videosPath) {
  if (const auto text = keptText(picturesPath)) {
    pictures_ = std::make_unique<win::ShellPictures>(text, nullptr, win::pictureTools(nullptr));
    waitForScan(*pictures_->choice(), "pictures");
  }
  if (const auto text = keptText(videosPath)) {
    videos_ = std::make_unique<win::ShellVideos>(text, nullptr, win::videoTools(nullptr));
    waitForScan(*videos_->choice(), "videos");
  }
}

void ChosenMedia::fill(win::LivePlace::Services& services) const {
  if (pictures_) {
    services.pictures = pictures_->choice();
    services.pictureReader = win::decodeChosenPicture;
  }
  if (videos_) {
    services.userVideos = videos_->choice();
    services.videoReader = win::openChosenVideo;
  }
}

}  // namespace lum::place
