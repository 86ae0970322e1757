// The program's windows over the toolkit on an X display of the test's own, under a window manager of the test's
// own that publishes the frame it puts round them only when the test lets it. A rectangle placed is the frame's
// outside; the window inside it is that less the frame, once the frame is known.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "os/ControlsDesk.h"
#include "os/GtkControlsDesk.h"
#include "os/GtkWindowSystem.h"
#include "testing/LateFrameManager.h"
#include "testing/OwnDisplay.h"
#include "testing/TempFolder.h"
#include "win/RectPrinting.h"

namespace lum::os {
namespace {

// openbox's frame: 1 pixel each side, a title of 20 and a bottom edge of 5.
constexpr testing::FrameSides frame{.left = 1, .right = 1, .top = 20, .bottom = 5};
constexpr FrameInsets frameInsets{.left = frame.left, .top = frame.top, .right = frame.right, .bottom = frame.bottom};

std::int32_t insideWidth(const ScreenRect& r) {
  return static_cast<std::int32_t>(r.width()) - frame.left - frame.right;
}
std::int32_t insideHeight(const ScreenRect& r) {
  return static_cast<std::int32_t>(r.height()) - frame.top - frame.bottom;
}

// The toolkit reads the display it works on once, when it starts: every test of this program shares one display
// of its own, kept until the program ends, and each test brings a window manager of its own to it.
class UnderALateWindowManager : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
    static testing::TempFolder folder;
    static testing::OwnDisplay display(folder);
    if (!display.running()) return;
    displayName = display.name();
    setenv("DISPLAY", displayName.c_str(), 1);
  }

  void SetUp() override {
    if (displayName.empty()) GTEST_SKIP() << "Xvfb is needed";
    manager = std::make_unique<testing::LateFrameManager>(displayName, frame);
    ASSERT_TRUE(manager->running());
    std::string why;
    system = makeGtkWindowSystem(why);
    ASSERT_NE(system, nullptr) << why;
  }

  // Runs the toolkit until `done` holds; a busy machine may take seconds to answer, so the limit is generous.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      system->dispatchPending();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // The window of the class `className` as the manager was asked to map it: at the size the program asked for
  // before it was shown.
  testing::ManagedWindow mapAsked(const std::string& className) {
    testing::ManagedWindow asked;
    pumpUntil([&] {
      asked = manager->waitForMapAsked(className, 0);
      return asked.id != 0;
    });
    return asked;
  }

  // The manager's view of the window once the toolkit has drawn a whole frame of its windows (a size it had
  // queued is asked of the display server by then), the manager has done what it was asked, and the toolkit has
  // taken in what the manager did.
  testing::ManagedWindow settled(unsigned long id) {
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item != nullptr; item = item->next) {
      if (gtk_widget_get_mapped(GTK_WIDGET(item->data))) gtk_test_widget_wait_for_draw(GTK_WIDGET(item->data));
    }
    g_list_free(toplevels);
    gdk_display_sync(gdk_display_get_default());
    manager->catchUp();
    gdk_display_sync(gdk_display_get_default());
    system->dispatchPending();
    return manager->waitFor(id, [](const testing::ManagedWindow&) { return true; }, 0);
  }

  static inline std::string displayName;
  std::unique_ptr<testing::LateFrameManager> manager;
  std::unique_ptr<WindowSystem> system;
};

// The frame that came after the program's own window was shown is kept, so that a window made later is asked at
// its size inside the frame from the start. The person resized the first window before the frame came, so the
// frame's arrival resizes nothing, and only its own notice can keep it.
TEST_F(UnderALateWindowManager, AMainWindowMadeAfterTheFrameCameIsSizedWithIt) {
  std::string why;
  std::unique_ptr<NativeWindow> first = system->makeWindow("First", "FirstWindow", why);
  ASSERT_NE(first, nullptr) << why;
  first->place({200, 100, 840, 580});
  first->show();
  const testing::ManagedWindow shown = mapAsked("FirstWindow");
  ASSERT_NE(shown.id, 0u);
  manager->resizeAsPerson(shown.id, 500, 400);
  ASSERT_TRUE(pumpUntil([&] { return first->frameRect().width() == 500; }));
  settled(shown.id);
  manager->publishFrames();
  // The program's frame counts its menu bar in the top.
  ASSERT_TRUE(pumpUntil([&] {
    const FrameInsets known = system->frameInsets();
    return known.left == frame.left && known.right == frame.right && known.bottom == frame.bottom;
  })) << "the frame is kept for the program's next windows";

  const ScreenRect secondRect{600, 300, 1000, 700};
  std::unique_ptr<NativeWindow> second = system->makeWindow("Second", "SecondWindow", why);
  ASSERT_NE(second, nullptr) << why;
  second->place(secondRect);
  second->show();
  const testing::ManagedWindow asked = mapAsked("SecondWindow");
  EXPECT_EQ(asked.width, insideWidth(secondRect));
  EXPECT_EQ(asked.height, insideHeight(secondRect));
  EXPECT_TRUE(pumpUntil([&] { return second->frameRect() == secondRect; }))
      << ::testing::PrintToString(second->frameRect());
}

// The Live Wallpaper's controls window as the session's first framed window, shown before the frame came: left
// alone, it is sized for the frame when the frame comes; placed again meanwhile, the last placing is the one made
// again; resized by the person meanwhile, it keeps the person's size. Closed and opened again where it stood, it
// comes back at the same size, asked at its size inside the frame from the start.
struct ControlsCase {
  const char* name;
  enum class Meanwhile { nothing, placedAgain, resizedByThePerson } meanwhile;
  ScreenRect framed;  // the frame's outside once the frame came
};

void PrintTo(const ControlsCase& c, std::ostream* out) { *out << c.name; }

class TheControlsWindow : public UnderALateWindowManager, public ::testing::WithParamInterface<ControlsCase> {};

TEST_P(TheControlsWindow, StandsWhereItWasPutAndComesBackThere) {
  const ControlsCase& c = GetParam();
  std::string why;
  std::unique_ptr<ControlsDesk> desk = makeGtkControlsDesk(why);
  ASSERT_NE(desk, nullptr) << why;
  const ScreenRect rect{1500, 500, 1840, 1000};
  std::unique_ptr<ControlsSurface> first = desk->makeWindow("Controls", "FirstControls", rect);
  first->show();
  const testing::ManagedWindow shown = mapAsked("FirstControls");
  ASSERT_NE(shown.id, 0u);
  EXPECT_EQ(shown.height, rect.height()) << "without a frame known, the window fills the rectangle";
  if (c.meanwhile == ControlsCase::Meanwhile::placedAgain) first->place(c.framed);
  if (c.meanwhile == ControlsCase::Meanwhile::resizedByThePerson) {
    manager->resizeAsPerson(shown.id, insideWidth(c.framed), insideHeight(c.framed));
    ASSERT_TRUE(pumpUntil([&] { return first->clientHeight() == insideHeight(c.framed); }));
    settled(shown.id);
  }
  manager->publishFrames();
  ASSERT_TRUE(pumpUntil([&] { return desk->frameInsets() == frameInsets; }))
      << "the frame is kept for the controls' next windows";
  const testing::ManagedWindow framed = settled(shown.id);
  EXPECT_EQ(framed.width, insideWidth(c.framed));
  EXPECT_EQ(framed.height, insideHeight(c.framed));
  EXPECT_TRUE(pumpUntil([&] { return first->frameRect() == c.framed; }))
      << ::testing::PrintToString(first->frameRect());

  const ScreenRect kept = first->frameRect();
  first->destroy();
  std::unique_ptr<ControlsSurface> again = desk->makeWindow("Controls", "ControlsAgain", kept);
  again->show();
  const testing::ManagedWindow asked = mapAsked("ControlsAgain");
  EXPECT_EQ(asked.width, insideWidth(kept));
  EXPECT_EQ(asked.height, insideHeight(kept));
  EXPECT_TRUE(pumpUntil([&] { return again->frameRect() == kept; })) << ::testing::PrintToString(again->frameRect());
}

using Meanwhile = ControlsCase::Meanwhile;
INSTANTIATE_TEST_SUITE_P(
    Cases, TheControlsWindow,
    ::testing::Values(ControlsCase{"LeftAlone", Meanwhile::nothing, {1500, 500, 1840, 1000}},
                      ControlsCase{"PlacedAgain", Meanwhile::placedAgain, {1400, 400, 1740, 800}},
                      ControlsCase{"ResizedByThePerson", Meanwhile::resizedByThePerson, {1500, 500, 1802, 925}}),
    [](const ::testing::TestParamInfo<ControlsCase>& info) { return std::string(info.param.name); });

// A window manager that answers when asked tells the frame before the controls' first window is shown: the
// window is asked at its size inside the frame from the start.
TEST_F(UnderALateWindowManager, TheControlsWindowAsksForTheFrameBeforeItIsShown) {
  manager->publishFrames();
  std::string why;
  std::unique_ptr<ControlsDesk> desk = makeGtkControlsDesk(why);
  ASSERT_NE(desk, nullptr) << why;
  const ScreenRect rect{1500, 500, 1840, 1000};
  std::unique_ptr<ControlsSurface> window = desk->makeWindow("Controls", "Controls", rect);
  window->show();
  const testing::ManagedWindow asked = mapAsked("Controls");
  EXPECT_EQ(asked.width, insideWidth(rect));
  EXPECT_EQ(asked.height, insideHeight(rect));
  EXPECT_TRUE(pumpUntil([&] { return window->frameRect() == rect; })) << ::testing::PrintToString(window->frameRect());
}

}  // namespace
}  // namespace lum::os
