// A quit signal is how the session ends here: the pump reports the end of the program after the window's
// ending callback has saved what must survive, once. Told in a fresh process, since the signal is for good: every
// window of a process that took it reports the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "os/QuitSignals.h"
#include "os/ScriptedWindowSystem.h"
#include "testing/FreshProcess.h"
#include "win/Win32Window.h"

namespace lum::win {
namespace {

void endBySignal() {
  auto scripted = std::make_unique<os::ScriptedWindowSystem>();
  scripted->monitorList = {{"DP-1", {0, 0, 1920, 1080}, {}, 1, true, 60000}};
  std::string why;
  std::unique_ptr<Win32Window> window = Win32Window::create(std::move(scripted), {"Sonorelume", {}}, why);
  ASSERT_NE(window, nullptr) << why;
  int endings = 0;
  bool quitSeenByCallback = true;
  window->endingCallback = [&] {
    ++endings;
    quitSeenByCallback = false;  // it runs inside the pump, before the shell sees the quit
  };
  EXPECT_FALSE(window->pump().quit);

  os::catchQuitSignals();
  ::raise(SIGTERM);
  const WindowEvents events = window->pump();
  EXPECT_TRUE(events.quit);
  EXPECT_FALSE(events.destroyed);
  EXPECT_EQ(endings, 1);
  EXPECT_FALSE(quitSeenByCallback);
  EXPECT_TRUE(window->endingSession);

  EXPECT_TRUE(window->pump().quit);
  EXPECT_EQ(endings, 1) << "the callback runs once";

  // Waiting for input returns at once now, long before its time is up: the signal is input.
  const auto start = std::chrono::steady_clock::now();
  waitForInput(60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(WindowQuitSignal, EndsTheProgramAfterTheEndingCallback) { testing::tellInFreshProcess(endBySignal); }

}  // namespace
}  // namespace lum::win
