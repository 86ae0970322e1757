// Without a display a message box must never wait: its words go to standard error and the call returns.
#include "app/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lum::win {
namespace {

TEST(MessageBox, WithoutADisplayTheWordsGoToStandardErrorAndTheCallReturns) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  struct Case {
    std::string caption;
    std::string text;
    std::string logged;
  } cases[] = {
      {"Sonorelume cannot draw", "No device.\n", "message: Sonorelume cannot draw\nNo device.\n"},
      {"Sonorelume cannot draw", "No device.", "message: Sonorelume cannot draw\nNo device.\n"},
      {"Caf\xC3\xA9", "bad \xC3(", "message: Caf\xC3\xA9\n\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    messageBox(c.caption, c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.logged) << c.text;
  }
}

}  // namespace
}  // namespace lum::win
