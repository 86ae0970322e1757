// The menu bar's keeping against a scripted bar: made once with the four keyed titles when there is a window
// and a model, hidden in full screen, each menu filled from a fresh model as it opens, choices passed on.
#include <gtest/gtest.h>

#include "win/MenuBar.h"

namespace lum::win {
namespace {

using Kind = MenuEntry::Kind;

class ScriptedBar final : public os::MenuBar {
 public:
  void setVisible(bool on) override { visible = on; }
  std::vector<std::uint32_t> takeChosen() override { return std::exchange(chosen, {}); }
  std::vector<std::string> titles;
  os::MenuFiller filler;
  bool visible = true;
  std::vector<std::uint32_t> chosen;
};

class Bar : public ::testing::Test {
 protected:
  MenuBar bar{[this](const std::vector<std::string>& titles, os::MenuFiller filler) {
    auto made = std::make_unique<ScriptedBar>();
    made->titles = titles;
    made->filler = std::move(filler);
    shown = made.get();
    ++count;
    return made;
  }};
  ScriptedBar* shown = nullptr;
  int count = 0;
  int label = 1;
  MenuModelSource source = [this] {
    return MenuRows{{Kind::submenu, "File", 0, false, true},
                    {Kind::command, "Item " + std::to_string(label++), 2400, false, true},
                    {Kind::end, "", 0, false, true}};
  };
};

TEST_F(Bar, IsMadeOnceWithTheFourKeyedTitles) {
  bar.setMenuBar(source, true, false);
  bar.setMenuBar(source, true, false);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(shown->titles, (std::vector<std::string>{"&File", "&Places", "&View", "&Help"}));
  EXPECT_TRUE(shown->visible);
}

TEST_F(Bar, NeedsAWindowAndAModel) {
  bar.setMenuBar(MenuModelSource{}, true, false);
  bar.setMenuBar(source, false, false);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(bar.menuModel());  // the model is kept all the same
  bar.setMenuBar(source, true, true);
  ASSERT_EQ(count, 1);
  EXPECT_FALSE(shown->visible);  // made in full screen: hidden until it ends
  bar.setFullscreen(false);
  EXPECT_TRUE(shown->visible);
}

TEST_F(Bar, EachMenuIsFilledFromAFreshModelAsItOpens) {
  bar.setMenuBar(source, true, false);
  EXPECT_EQ(shown->filler(0).at(0).caption, "Item 1");
  EXPECT_EQ(shown->filler(0).at(0).caption, "Item 2");
  EXPECT_TRUE(shown->filler(2).empty());  // a model with fewer menus leaves the later ones empty
  // A later model replaces the first for the bar already made.
  bar.setMenuBar([] { return MenuRows{}; }, true, false);
  EXPECT_TRUE(shown->filler(0).empty());
}

TEST_F(Bar, ChoicesJoinTheCommandList) {
  std::vector<std::int32_t> commands;
  bar.pump(commands);
  bar.setMenuBar(source, true, false);
  shown->chosen = {2400, 1300};
  bar.pump(commands);
  bar.pump(commands);
  EXPECT_EQ(commands, (std::vector<std::int32_t>{2400, 1300}));
}

}  // namespace
}  // namespace lum::win
