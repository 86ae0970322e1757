// A picture presented through the window's Vulkan surface shows in the window, read back from the screen. The
// test runs on an X display of its own, so that windows of tests running beside it cannot cover its window, and in
// a fresh run of its test program: the toolkit opens its display once, when a process first asks for a window, and
// keeps it, as the program does from its start.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "testing/ChildProcess.h"
#include "testing/FreshProcess.h"
#include "testing/ScopedEnvironment.h"
#include "win/ClearedPicture.h"
#include "win/Win32Window.h"
#include "win/X11Poke.h"

namespace lum::win {
namespace {

constexpr char xvfb[] = "/usr/bin/Xvfb";

// An X server on a display number of this process's own, with DISPLAY pointed at it while it runs. It must not
// reset when its last client leaves: the check that it answers is such a client, and a server resetting as the
// window's connection comes in drops that connection, so the window would be refused on a busy computer.
class OwnDisplay {
 public:
  OwnDisplay() : number_(std::to_string(300 + ::getpid() % 600)) {
    server_ = std::make_unique<testing::ChildProcess>(
        xvfb, std::vector<std::string>{":" + number_, "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"},
        std::map<std::string, std::optional<std::string>>{});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_->started() && !answers() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (answers()) pointed_.set("DISPLAY", ":" + number_);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  // Ended politely, so that the server takes its socket and lock file away with it.
  ~OwnDisplay() {
    server_->signal(SIGTERM);
    server_->waitForExit(10);
  }

  bool ready() const { return std::getenv("DISPLAY") == ":" + number_; }

 private:
  bool answers() const {
    return commandOutput("DISPLAY=:" + number_ + " xwininfo -root 2>/dev/null").find("Window id") !=
           std::string::npos;
  }

  std::string number_;
  std::unique_ptr<testing::ChildProcess> server_;
  testing::ScopedEnvironment pointed_;
};

void showAPictureOnADisplayOfItsOwn() {
  const OwnDisplay display;
  ASSERT_TRUE(display.ready());

  std::string why;
  std::unique_ptr<Win32Window> window = Win32Window::create({"Sonorelume", {}}, why);
  ASSERT_NE(window, nullptr) << why;
  const Rect expected = startRect({}, monitorInfos(window->system->monitors()), window->system->frameInsets()).rect;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(window->window->frameRect() == expected && window->clientWidth > 0) &&
         std::chrono::steady_clock::now() < until) {
    window->pump();
    waitForInput(20);
  }
  ASSERT_EQ(window->window->frameRect(), expected);

  VkInstance instance = makeInstance(window->instanceExtensions());
  if (instance == VK_NULL_HANDLE) GTEST_SKIP() << "no Vulkan with X11 surfaces";
  VkSurfaceKHR surface = window->makeSurface(instance, why);
  ASSERT_NE(surface, VK_NULL_HANDLE) << why;
  {
    ClearedPicture picture(instance, surface);
    const VkExtent2D extent = picture.surfaceExtent();
    EXPECT_EQ(extent.width, window->pixelSize().width);
    EXPECT_EQ(extent.height, window->pixelSize().height);
    ASSERT_TRUE(picture.show(1.0f, 0.0f, 1.0f));
    // The toolkit handles what the window went through meanwhile, and must not paint over the picture.
    for (int turn = 0; turn < 20; ++turn) {
      window->pump();
      waitForInput(20);
    }
    EXPECT_EQ(screenPixel((expected.left + expected.right) / 2, (expected.top + expected.bottom) / 2), "255 0 255\n");
    EXPECT_EQ(screenPixel(expected.left + 2, expected.top + 2), "255 0 255\n");
    EXPECT_EQ(screenPixel(expected.right - 3, expected.bottom - 3), "255 0 255\n");
  }
  vkDestroySurfaceKHR(instance, surface, nullptr);
  vkDestroyInstance(instance, nullptr);
}

TEST(WindowPicture, APicturePresentedOnItsSurfaceShowsInTheWindow) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') GTEST_SKIP() << "no display";
  if (!std::filesystem::exists(xvfb)) GTEST_SKIP() << "no Xvfb for a display of the test's own";
  testing::tellInFreshProcess(showAPictureOnADisplayOfItsOwn);
}

}  // namespace
}  // namespace lum::win
