#pragma once
// One object a key, made once and shared while anyone holds it. Every thread asking while it is being made
// waits for that make and gets its answer; every thread asking while it lives gets the same object. The map
// itself holds only a weak reference to a made object, so an object goes with its last holder (a place that
// closed, a frame that completed) and the next request makes it again. A failed make is forgotten at once, so
// the next request tries again. The lock is held only to look up and change the map, never while making or
// waiting.
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace lum::vulkan::detail {

template <typename T>
class SharedWhileHeld {
 public:
  using Make = std::function<std::shared_ptr<T>()>;

  // The object of `key`: the living one, the one being made (waited for), or one `make` makes now on the
  // calling thread. An exception from `make` reaches the caller and every thread waiting on that make.
  std::shared_ptr<T> get(const std::string& key, const Make& make) {
    std::promise<std::shared_ptr<T>> promise;
    {
      std::unique_lock lock(lock_);
      Entry& entry = entries_[key];
      if (entry.making.valid()) {
        std::shared_future<std::shared_ptr<T>> pending = entry.making;
        lock.unlock();
        return pending.get();
      }
      if (std::shared_ptr<T> alive = entry.made.lock()) return alive;
      entry.making = promise.get_future().share();
      forgetGone();
    }
    std::shared_ptr<T> made;
    try {
      made = make();
    } catch (...) {
      settle(key, nullptr);
      promise.set_exception(std::current_exception());
      throw;
    }
    settle(key, made);
    promise.set_value(made);
    return made;
  }

 private:
  // The make under way (its future, while it runs), else the object it made, not held by the map.
  struct Entry {
    std::shared_future<std::shared_ptr<T>> making;
    std::weak_ptr<T> made;
  };

  // Once made, the map lets go of the make's future (which holds the object) and keeps a weak reference;
  // a failed make leaves no entry.
  void settle(const std::string& key, const std::shared_ptr<T>& made) {
    std::lock_guard lock(lock_);
    if (!made) {
      entries_.erase(key);
      return;
    }
    Entry& entry = entries_[key];
    entry.making = {};
    entry.made = made;
  }

  // Drops the entries of objects that have gone, so that the map does not keep a key of every object ever made.
  void forgetGone() {
    std::erase_if(entries_, [](const auto& item) { return !item.second.making.valid() && item.second.made.expired(); });
  }

  std::mutex lock_;
  std::map<std::string, Entry> entries_;
};

}  // namespace lum::vulkan::detail
