// Objects made once a key and shared only while someone holds them: one make for every ask while the object
// lives, a new make once its last holder let it go, failed makes and makes that throw forgotten, threads that ask
// during a make given its answer without keeping it; and the graphics store, whose waiters get no pipeline when
// the build they wait on throws.
#include "render/vulkan/SharedWhileHeld.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "render/vulkan/PipelineStore.h"

namespace lum::vulkan::detail {
namespace {

std::atomic<int> alive{0};

struct Made {
  explicit Made(int number) : number(number) { ++alive; }
  ~Made() { --alive; }
  Made(const Made&) = delete;
  Made& operator=(const Made&) = delete;
  const int number;
};

// A make that counts itself and answers a new object numbered by its count.
struct CountingMake {
  std::atomic<int> makes{0};
  std::shared_ptr<Made> operator()() { return std::make_shared<Made>(++makes); }
};

// Holds the make that enters it until the test lets it go (30 seconds at most).
class Gate {
 public:
  void enter() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return released_; });
  }
  void waitUntilEntered() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(30), [this] { return entered_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
};

// A thread that asks on a thread of its own and tells when it has been asleep a while (waiting on a make, as
// /proc tells) or has been answered.
class Asker {
 public:
  explicit Asker(std::function<void()> ask)
      : thread_([this, ask = std::move(ask)] {
          tid_ = ::gettid();
          ask();
          answered_ = true;
        }) {}
  ~Asker() { join(); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Returns once the asker has stayed asleep for five looks in a row or was answered; gives up after a minute.
  void waitUntilAsleepOrAnswered() {
    int asleepLooks = 0;
    for (int i = 0; i < 30000 && asleepLooks < 5 && !answered_; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      asleepLooks = tid_ != 0 && asleep(tid_) ? asleepLooks + 1 : 0;
    }
  }
  bool answered() const { return answered_; }

 private:
  static bool asleep(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
  }

  std::atomic<pid_t> tid_{0};
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

TEST(SharedWhileHeld, OneMakeWhileHeldAndAnotherOnceLetGo) {
  SharedWhileHeld<Made> store;
  CountingMake make;
  std::shared_ptr<Made> first = store.get("a", std::ref(make));
  std::shared_ptr<Made> again = store.get("a", std::ref(make));
  ASSERT_TRUE(first);
  EXPECT_EQ(again, first);
  EXPECT_EQ(make.makes, 1);
  std::shared_ptr<Made> other = store.get("b", std::ref(make));
  EXPECT_NE(other, first) << "another key is another object";
  EXPECT_EQ(make.makes, 2);

  const std::weak_ptr<Made> watched = first;
  first.reset();
  EXPECT_EQ(store.get("a", std::ref(make)), again) << "one holder is enough";
  again.reset();
  EXPECT_TRUE(watched.expired()) << "the store does not hold what it made";
  std::shared_ptr<Made> remade = store.get("a", std::ref(make));
  ASSERT_TRUE(remade);
  EXPECT_EQ(remade->number, 3) << "asked after its last holder let go, it is made again";
  other.reset();
  remade.reset();
  EXPECT_EQ(alive, 0);
}

// Neither an empty answer nor an exception is kept: the next ask makes again, and what it makes is kept as usual.
TEST(SharedWhileHeld, AFailedMakeIsNotKept) {
  SharedWhileHeld<Made> store;
  int makes = 0;
  auto failing = [&]() -> std::shared_ptr<Made> {
    ++makes;
    return nullptr;
  };
  auto throwing = [&]() -> std::shared_ptr<Made> {
    ++makes;
    throw std::runtime_error("driver gone");
  };
  EXPECT_FALSE(store.get("a", failing));
  EXPECT_FALSE(store.get("a", failing));
  EXPECT_EQ(makes, 2);
  EXPECT_THROW(store.get("a", throwing), std::runtime_error);
  EXPECT_THROW(store.get("a", throwing), std::runtime_error);
  EXPECT_EQ(makes, 4);
  CountingMake make;
  std::shared_ptr<Made> made = store.get("a", std::ref(make));
  EXPECT_TRUE(made);
  EXPECT_EQ(store.get("a", failing), made) << "a living object is answered without a make";
  EXPECT_EQ(makes, 4);
}

// A thread asking during another's make waits for it and gets the same object, or its exception; once both let
// go, nothing of it is left (the waiter's copy of the make's answer included).
TEST(SharedWhileHeld, AThreadAskingDuringAMakeSharesItsAnswer) {
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "a make that throws" : "a make that succeeds");
    SharedWhileHeld<Made> store;
    Gate gate;
    auto held = [&]() -> std::shared_ptr<Made> {
      gate.enter();
      if (throws) throw std::runtime_error("driver gone");
      return std::make_shared<Made>(1);
    };
    int waiterMakes = 0;
    auto waiterMake = [&]() -> std::shared_ptr<Made> { return std::make_shared<Made>(100 + ++waiterMakes); };
    std::shared_ptr<Made> first, second;
    bool firstThrew = false, secondThrew = false;
    std::thread maker([&] {
      try {
        first = store.get("a", held);
      } catch (const std::runtime_error&) {
        firstThrew = true;
      }
    });
    gate.waitUntilEntered();
    Asker asker([&] {
      try {
        second = store.get("a", waiterMake);
      } catch (const std::runtime_error&) {
        secondThrew = true;
      }
    });
    asker.waitUntilAsleepOrAnswered();
    EXPECT_FALSE(asker.answered()) << "the asker waits for the make under way";
    gate.release();
    maker.join();
    asker.join();
    EXPECT_EQ(waiterMakes, 0) << "the asker did not make one of its own";
    EXPECT_EQ(firstThrew, throws);
    EXPECT_EQ(secondThrew, throws) << "the waiter gets the make's exception";
    if (!throws) {
      ASSERT_TRUE(first);
      EXPECT_EQ(second, first);
    }
    first.reset();
    second.reset();
    EXPECT_EQ(alive, 0) << "no copy of the answer stays behind";
    std::shared_ptr<Made> next = store.get("a", waiterMake);
    EXPECT_EQ(waiterMakes, 1) << "the key was made again";
  }
}

// Threads asking for one key and letting it go at once, over and over: every ask is answered with an object that
// lives while it is held, and when all have let go nothing is left.
TEST(SharedWhileHeld, ThreadsAskingAndLettingGoAtOnce) {
  SharedWhileHeld<Made> store;
  CountingMake make;
  std::atomic<int> empty{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        std::shared_ptr<Made> made = store.get("a", std::ref(make));
        if (!made || made->number <= 0) ++empty;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(empty, 0);
  EXPECT_GE(make.makes, 1);
  EXPECT_EQ(alive, 0);
}

class Drawn final : public Pipeline {};

// The graphics store hands a build's exception to the caller that built, and the threads waiting on that build
// get no pipeline; a later request builds again.
TEST(PipelineStore, WaitersOnABuildThatThrowsGetNoPipeline) {
  PipelineStore store;
  Gate gate;
  std::thread builder([&] {
    EXPECT_THROW(store.makeOnce("k",
                                [&]() -> std::shared_ptr<Pipeline> {
                                  gate.enter();
                                  throw std::runtime_error("driver gone");
                                }),
                 std::runtime_error);
  });
  gate.waitUntilEntered();
  int waiterBuilds = 0;
  auto build = [&]() -> std::shared_ptr<Pipeline> {
    ++waiterBuilds;
    return std::make_shared<Drawn>();
  };
  std::shared_ptr<Pipeline> waited = std::make_shared<Drawn>();
  Asker waiter([&] { waited = store.makeOnce("k", build); });
  waiter.waitUntilAsleepOrAnswered();
  EXPECT_FALSE(waiter.answered()) << "the waiter waits for the build under way";
  gate.release();
  builder.join();
  waiter.join();
  EXPECT_EQ(waiterBuilds, 0);
  EXPECT_EQ(waited, nullptr) << "the waiter got the build's answer: none";
  std::shared_ptr<Pipeline> later = store.makeOnce("k", build);
  EXPECT_TRUE(later);
  EXPECT_EQ(store.makeOnce("k", build), later);
}

}  // namespace
}  // namespace lum::vulkan::detail
