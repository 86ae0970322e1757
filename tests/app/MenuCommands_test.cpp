// The road of a place chosen from the right-click menu, with the program's own registry and catalogue: the
// shell's model shown as a popup (scripted), the chosen id queued, and the pass's commands asking for that
// row's place.
#include <gtest/gtest.h>

#include "app/CommandRunner.h"
#include "app/QuietCommandWorld.h"
#include "app/ShellMenu.h"
#include "os/ScriptedPopupMenus.h"
#include "win/PopupMenu.h"

namespace lum::win {
namespace {

// Only the place requests matter here.
class PlaceAsker final : public QuietCommandWorld {
 public:
  PlaceRows rows() override { return placeRows(); }
  void askRow(const EffectEntry* entry) override { asked.push_back(entry); }

  std::vector<const EffectEntry*> asked;
};

const os::MenuItem* childNamed(const std::vector<os::MenuItem>& items, const std::string& caption) {
  for (const os::MenuItem& item : items) {
    if (item.caption == caption) return &item;
  }
  return nullptr;
}

TEST(MenuCommands, APlaceChosenFromTheRightClickMenuIsAskedFor) {
  const PlaceRows rows = placeRows();
  ASSERT_FALSE(rows.volumes.empty());
  const MenuModelSource source = [] {
    const PlaceRows fresh = placeRows();
    MenuState state;
    state.rows = fresh;
    return menuBarModel(state, fresh.volumes, {});
  };
  // The last volume's last place, as the person would find it: Places, Volumes, the volume, the place.
  const VolumeRun& last = rows.volumes.back();
  const std::size_t row = last.first + last.count - 1;
  os::ScriptedPopupMenus menus;
  menus.answers = {command::placeRow + static_cast<std::uint32_t>(row)};
  WindowEvents events;
  ASSERT_TRUE(contextMenu(menus, source, {400, 300}, events.commands));

  const os::MenuItem* places = childNamed(menus.shown.at(0).items, "&Places");
  ASSERT_NE(places, nullptr);
  const os::MenuItem* volumes = childNamed(places->children, "Volumes");
  ASSERT_NE(volumes, nullptr);
  ASSERT_EQ(volumes->children.size(), 8U);
  const os::MenuItem* volume = childNamed(volumes->children, std::string(last.name));
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->children.back().id, command::placeRow + row);

  PlaceAsker world;
  PersonPause pause;
  CommandRunner runner(world, pause);
  EXPECT_FALSE(runner.run(events, 1));
  EXPECT_EQ(world.asked, (std::vector<const EffectEntry*>{rows.entries[row]}));
}

}  // namespace
}  // namespace lum::win
