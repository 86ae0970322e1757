#include "app/WriteBehind.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/BoundedWait.h"

namespace lum::win {
namespace {

// What the jobs did, in the order they ran (jobs run one at a time on the writer thread).
class JobRecord {
 public:
  std::function<void()> job(std::string name) {
    return [this, name] {
      std::lock_guard lock(mutex_);
      names_.push_back(name);
    };
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> names_;
};

// Holds the writer inside a job until opened, so that what is queued meanwhile waits for the next batch. A gate
// left shut by a test that ended early lets its job go after the wait limit, so that the writer can still end.
class Gate {
 public:
  std::function<void()> job(JobRecord& record, std::string name) {
    return [this, &record, name, opened = opened_.get_future().share()] {
      entered_.set_value();
      if (opened.wait_for(testing::waitLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the gate of the job " << name << " was not opened within " << testing::waitLimit.count()
                      << " s";
      }
      record.job(name)();
    };
  }
  // Answers whether the writer came into the gate's job within the wait limit.
  bool waitUntilEntered() { return entered_.get_future().wait_for(testing::waitLimit) == std::future_status::ready; }
  void open() { opened_.set_value(); }

 private:
  std::promise<void> entered_;
  std::promise<void> opened_;
};

using Names = std::vector<std::string>;

// Each drain runs on a thread of its own, which shares the writer, and must return within a generous bound: a
// drain that hangs fails the test instead of hanging it.
TEST(WriteBehind, DrainOnAnIdleWriterReturnsAtOnce) {
  auto writer = std::make_shared<WriteBehind>();
  for (int round = 1; round <= 2; ++round) {
    auto drained = std::make_shared<std::promise<void>>();
    std::future<void> done = drained->get_future();
    std::thread drainer([writer, drained] {
      writer->drain();
      drained->set_value();
    });
    const bool returned = done.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (returned) {
      drainer.join();
    } else {
      drainer.detach();
    }
    ASSERT_TRUE(returned) << "drain " << round << " did not return";
  }
}

TEST(WriteBehind, ABatchRunsInTheByteOrderOfItsKeys) {
  JobRecord record;
  Gate gate;
  WriteBehind writer;
  writer.put("gate", gate.job(record, "gate"));
  ASSERT_TRUE(gate.waitUntilEntered()) << "the writer did not come into the gate's job";
  for (const char* key : {"videos", "settings", "pipelines asked", "pipelines", "pictures"}) {
    writer.put(key, record.job(key));
  }
  writer.put("empty", nullptr);
  gate.open();
  writer.drain();
  EXPECT_EQ(record.names(), (Names{"gate", "pictures", "pipelines", "pipelines asked", "settings", "videos"}));
}

TEST(WriteBehind, AWaitingJobIsReplacedByTheLastOneQueuedUnderItsKey) {
  JobRecord record;
  Gate gate;
  WriteBehind writer;
  writer.put("settings", gate.job(record, "settings 0"));
  ASSERT_TRUE(gate.waitUntilEntered()) << "the writer did not come into the gate's job";
  for (int i = 1; i <= 10; ++i) writer.put("settings", record.job("settings " + std::to_string(i)));
  gate.open();
  writer.drain();
  EXPECT_EQ(record.names(), (Names{"settings 0", "settings 10"}))
      << "the running job is not replaced: the one queued after it runs after it";
}

TEST(WriteBehind, DrainWaitsForTheReplacementOfAReplacedJob) {
  JobRecord record;
  Gate gate;
  WriteBehind writer;
  writer.put("pictures", gate.job(record, "gate"));
  ASSERT_TRUE(gate.waitUntilEntered()) << "the writer did not come into the gate's job";
  writer.put("settings", record.job("first"));
  writer.put("settings", record.job("second"));
  std::thread opener([&] { gate.open(); });
  writer.drain();
  EXPECT_EQ(record.names(), (Names{"gate", "second"}));
  opener.join();
}

TEST(WriteBehind, DestroyingTheWriterRunsEveryWaitingJob) {
  JobRecord record;
  Gate gate;
  std::thread opener;
  {
    WriteBehind writer;
    writer.put("pipelines", gate.job(record, "gate"));
    ASSERT_TRUE(gate.waitUntilEntered()) << "the writer did not come into the gate's job";
    writer.put("settings", record.job("settings"));
    writer.put("videos", record.job("videos"));
    opener = std::thread([&] { gate.open(); });
  }
  opener.join();
  EXPECT_EQ(record.names(), (Names{"gate", "settings", "videos"}));
}

TEST(WriteBehind, AThrowingJobIsLoggedAndTheWriterGoesOn) {
  JobRecord record;
  Gate gate;
  WriteBehind writer;
  writer.put("gate", gate.job(record, "gate"));
  ASSERT_TRUE(gate.waitUntilEntered()) << "the writer did not come into the gate's job";
  writer.put("pictures", [] { throw std::runtime_error("the disk is full"); });
  writer.put("pipelines", [] { throw 7; });
  writer.put("settings", record.job("settings"));
  ::testing::internal::CaptureStderr();
  gate.open();
  writer.drain();
  writer.put("videos", record.job("videos"));
  writer.drain();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(record.names(), (Names{"gate", "settings", "videos"}));
  EXPECT_EQ(log,
            "writer: a job for pictures failed: the disk is full\n"
            "writer: a job for pipelines failed: an error of unknown kind\n");
}

}  // namespace
}  // namespace lum::win
