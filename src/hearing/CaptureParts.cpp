/*
 * Implements the capture thread's shared parts, each behind its own mutex. A post wakes the thread
 * through the event, the thread takes all waiting commands in one swap, and a publish keeps the
 * shown format text while listening.
 */
#include "hearing/CaptureParts.h"

#include <chrono>

namespace lum::win {

void WakeEvent::signal() {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    set_ = true;
  }
  signalled_.notify_one();
  // Runs after the lock is released, so ending the other kind of wait never holds `mutex_`.
  if (alsoSignal_) alsoSignal_();
}

bool WakeEvent::waitFor(double seconds) {
  std::unique_lock<std::mutex> guard(mutex_);
  const bool woken = signalled_.wait_for(guard, std::chrono::duration<double>(seconds), [&] { return set_; });
  set_ = false;
  return woken;
}

void CommandQueue::post(CaptureCommand command) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A full queue drops the command but still wakes the thread.
    if (waiting_.size() < mostWaiting) waiting_.push_back(std::move(command));
  }
  wake_.signal();
}

void CommandQueue::takeAll(std::deque<CaptureCommand>& taken) {
  taken.clear();
  std::lock_guard<std::mutex> guard(mutex_);
  taken.swap(waiting_);
}

void StatusBoard::publish(const CaptureStatus& thread, const std::string& formatText) {
  std::lock_guard<std::mutex> guard(mutex_);
  const std::string keptFormat = std::move(status_.format);
  status_ = thread;
  const bool replace = !formatText.empty() || thread.state != CaptureState::listening;
  status_.format = replace ? formatText : keptFormat;
}

CaptureStatus StatusBoard::read() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return status_;
}

}  // namespace lum::win
