// Showing the held picture while a place opens: a present the screen could not take rests for input instead of
// coming straight back round the loop, and lost graphics let the picture go.
#include <gtest/gtest.h>

#include <vector>

#include "app/HeldShow.h"

namespace lum::win {
namespace {

// Answers every present with the status the test set and counts the calls. Every other override
// does nothing or returns an empty value.
class ScriptedPresenter final : public vulkan::VulkanPresenter {
 public:
  vulkan::PresentResult present(const vulkan::DrawFrame& drawFrame, bool) override {
    ++presents;
    // A present must always hand over a frame that holds something.
    EXPECT_TRUE(static_cast<bool>(drawFrame));
    vulkan::PresentResult result;
    result.status = status;
    return result;
  }
  void finishFrames() override {}
  vulkan::ShownWait waitShown(double, bool) override { return {}; }
  void setRepeatTiles(std::vector<PixelRect>) override {}
  void setScalesUp(bool) override {}
  void setWaitsForDisplay(bool) override {}
  bool moveToWindow(std::string&) override { return true; }
  const vulkan::ScreenFacts& screenFacts() const override { return facts_; }
  std::string describe() const override { return {}; }

  vulkan::PresentStatus status = vulkan::PresentStatus::shown;
  int presents = 0;

 private:
  vulkan::ScreenFacts facts_;
};

// notShown rests once for 10 ms and keeps the picture. lost neither rests nor keeps it. shown does
// neither.
TEST(HeldShow, RestsTenMillisecondsAfterAPresentNotShownAndLetsThePictureGoWhenTheGraphicsAreLost) {
  struct Case {
    vulkan::PresentStatus status;
    std::vector<int> rests;
    bool keep;
  };
  const Case cases[] = {
      {vulkan::PresentStatus::shown, {}, true},
      {vulkan::PresentStatus::notShown, {10}, true},
      {vulkan::PresentStatus::lost, {}, false},
  };
  for (const Case& c : cases) {
    std::vector<int> rests;
    // The rest is passed in as a function, so the test records the milliseconds instead of
    // sleeping.
    HeldShow held([&rests](int milliseconds) { rests.push_back(milliseconds); });
    ScriptedPresenter presenter;
    presenter.status = c.status;
    EXPECT_EQ(held.present(presenter, nullptr), c.keep) << static_cast<int>(c.status);
    EXPECT_EQ(presenter.presents, 1);
    EXPECT_EQ(rests, c.rests) << static_cast<int>(c.status);
  }
}

// restAfterPresent uses the same notShownRestMilliseconds as HeldShow and does not rest after a
// picture that was shown.
TEST(HeldShow, AFrameNotShownRestsAsLongAsAHeldPictureNotShown) {
  std::vector<int> rests;
  restAfterPresent(vulkan::PresentStatus::notShown, [&rests](int milliseconds) { rests.push_back(milliseconds); });
  restAfterPresent(vulkan::PresentStatus::shown, [&rests](int milliseconds) { rests.push_back(milliseconds); });
  EXPECT_EQ(rests, std::vector<int>{notShownRestMilliseconds});
}

}  // namespace
}  // namespace lum::win
