#pragma once
// The choice dialogs as the tests script them: each picker answers what the test set, optionally only once the
// test opens a gate (within the wait limit, so that a test that ended with the gate shut still ends its job), and
// every ask and notice is recorded. Called from job threads, read by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/ChoiceDialogs.h"
#include "testing/BoundedWait.h"
#include "win/ChoiceKeeper.h"

namespace lum::win {

class ScriptedChoiceDialogs final : public os::ChoiceDialogs {
 public:
  std::vector<std::string> pickPictures(const os::PicturePickAsk& ask) override {
    std::unique_lock lock(mutex_);
    pictureAsks_.push_back(ask);
    opened_.notify_all();
    waitForGate(lock);
    return picked_;
  }
  os::FolderPick pickFolder(const os::FolderPickAsk& ask) override {
    std::unique_lock lock(mutex_);
    folderAsks_.push_back(ask);
    opened_.notify_all();
    waitForGate(lock);
    return folder_;
  }
  void showNotice(const os::NativeWindow*, const std::string& caption, const std::string& text) override {
    std::lock_guard lock(mutex_);
    notices_.push_back({caption, text});
  }

  void answerPictures(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    picked_ = std::move(paths);
  }
  void answerFolder(os::FolderPick pick) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(pick);
  }
  // While closed, a picker waits; opening lets every waiting picker answer.
  void setGate(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
    gate_.notify_all();
  }
  // Waits until `count` picture pickers have been opened in all.
  bool waitForPictureAsks(std::size_t count) {
    std::unique_lock lock(mutex_);
    return opened_.wait_for(lock, std::chrono::seconds(20), [&] { return pictureAsks_.size() >= count; });
  }

  std::vector<os::PicturePickAsk> pictureAsks() {
    std::lock_guard lock(mutex_);
    return pictureAsks_;
  }
  std::vector<os::FolderPickAsk> folderAsks() {
    std::lock_guard lock(mutex_);
    return folderAsks_;
  }
  std::vector<ChoiceNotice> notices() {
    std::lock_guard lock(mutex_);
    return notices_;
  }

 private:
  void waitForGate(std::unique_lock<std::mutex>& lock) {
    if (!gate_.wait_for(lock, testing::waitLimit, [this] { return open_; })) {
      ADD_FAILURE() << "the test did not open the pickers' gate within " << testing::waitLimit.count() << " s";
    }
  }

  std::mutex mutex_;
  std::condition_variable gate_;
  std::condition_variable opened_;
  bool open_ = true;
  std::vector<std::string> picked_;
  os::FolderPick folder_;
  std::vector<os::PicturePickAsk> pictureAsks_;
  std::vector<os::FolderPickAsk> folderAsks_;
  std::vector<ChoiceNotice> notices_;
};

// Waits (at most 20 s) until the keeper's job has ended, then lets it apply its result; false when it did not end.
template <typename Holder>
bool finishJob(Holder& holder) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (holder.busy() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  holder.poll();
  return !holder.busy();
}

// Waits (at most 20 s) until the list has changed `count` times in all.
inline bool waitForChanges(const PictureChoice& choice, std::uint32_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (choice.changes() < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return choice.changes() >= count;
}

}  // namespace lum::win
