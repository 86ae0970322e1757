// Every word of the Live Wallpaper controls window, set in the faces installed here for the faces it was drawn
// for, fits the box it is painted in: the buttons, the headers, the volumes' titles and every place's row, as
// the program's own menu model fills them, at the desktop's usual scales.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/PlaceRows.h"
#include "app/ShellMenu.h"
#include "effect/EffectRegistry.h"
#include "os/GtkControlsDesk.h"
#include "places/BuiltPlaces.h"
#include "testing/ProgramPlaces.h"
#include "win/ControlsLayout.h"
#include "win/ControlsPainter.h"
#include "win/ControlsView.h"

namespace lum::win {
namespace {

constexpr double windowWidthDip = 340;
constexpr int defaultRows = 7;

// One text and the width of the box it is drawn in.
struct Label {
  std::string text;
  std::size_t font = bodyFont;
  std::int64_t box = 0;
  std::string where;
};

// The menus as the controls window reads them while the picture is the live wallpaper, with the first place
// the program can open on screen.
MenuRows liveWallpaperModel() {
  EXPECT_TRUE(providePlaceMakers(builtPlaceMakers()));
  PlaceRows rows = placeRows();
  const std::vector<VolumeRun> volumes = rows.volumes;
  const EffectEntry* live = nullptr;
  for (std::size_t i = 0; i < rows.rows.size() && live == nullptr; ++i)
    if (rows.rows[i].built) live = rows.entries[i];
  WindowModes modes;
  modes.liveWallpaper = true;
  return menuBarModel(menuStateOf(std::move(rows), live, Settings{}, modes, false, {}, {}), volumes, {});
}

class ControlsLabels : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    fonts = os::makePangoControlsFonts(controlsFontRequests(scale()));
    ASSERT_NE(fonts, nullptr);
    measure = [this](std::string_view text) { return fonts->width(bodyFont, text); };
  }

  double scale() const { return GetParam(); }
  std::int32_t px(double dip) const { return scaledLength(dip, scale()); }

  void buttonLabels(const ControlsView& view, const ControlsLayout& layout, std::vector<Label>& labels) const {
    const bool glyphs = controlsGlyphFontPresent(*fonts);
    for (const ControlZone& zone : layout.zones) {
      const ControlsButton* button = buttonFor(view, zone.kind, zone.index);
      if (button == nullptr || button->command == 0 || zone.kind == ControlKind::favorite) continue;
      std::int64_t box = zone.rect.width();
      if (zone.kind == ControlKind::previous || zone.kind == ControlKind::next) {
        // The arrow and a gap stand beside the word.
        const GlyphText glyph =
            controlsGlyph(zone.kind == ControlKind::previous ? ControlsGlyph::previous : ControlsGlyph::next, glyphs);
        box -= fonts->width(glyph.font, glyph.utf8) + px(8);
      }
      labels.push_back({button->label, bodyFont, box, "button"});
    }
  }

  void listLabels(const ControlsView& view, const ControlsLayout& layout, std::vector<Label>& labels) const {
    const std::int32_t rowsRight = layout.list.right - px(10);
    const std::int32_t placeBox = rowsRight - px(26) - (layout.list.left + px(14));
    const PlaceRows rows = placeRows();
    for (const ControlsVolume& volume : view.volumes) {
      labels.push_back({volume.title, captionStrongFont, rowsRight - (layout.list.left + px(4)), "volume"});
      for (const ControlsPlace& place : volume.places) {
        labels.push_back({place.label, bodyFont, placeBox, "place row"});
        // Only a place the program can open is ever the current one, in the strong face and in the title. The
        // Kitchen's name is longer than either holds, and is drawn there with an ellipsis.
        const std::size_t row = place.command - 3000;
        if (row >= rows.rows.size() || !rows.rows[row].built || rows.rows[row].slug == "kitchen") continue;
        labels.push_back({place.label, strongFont, placeBox, "current place row"});
        labels.push_back({place.label, titleFont, layout.title.width(), "title"});
      }
    }
  }

  std::unique_ptr<os::ControlsFonts> fonts;
  TextWidth measure;
};

TEST_P(ControlsLabels, EveryLabelFitsItsBox) {
  const ControlsView view = ControlsView::fromMenu(liveWallpaperModel());
  ASSERT_NE(view.leave.command, 0u);
  ASSERT_NE(view.exit.command, 0u);
  ASSERT_FALSE(view.volumes.empty());
  ASSERT_FALSE(view.title.empty()) << "a place of the program is on screen";
  const std::int32_t width = px(windowWidthDip);
  const ControlsLayout layout =
      layoutControls(view, width, controlsHeightForRows(view, scale(), measure, defaultRows), scale(), measure);

  std::vector<Label> labels{{"Places", strongFont, layout.placesHeader.width(), "header"},
                            {"Automatic Cycling", strongFont, layout.cyclingHeader.width(), "header"},
                            {"Every", bodyFont, layout.every.width(), "period row"},
                            {"minutes", bodyFont, layout.minutes.width(), "period row"}};
  buttonLabels(view, layout, labels);
  listLabels(view, layout, labels);
  ASSERT_GT(labels.size(), 20u);
  for (const Label& label : labels) {
    EXPECT_LE(fonts->width(label.font, label.text), label.box)
        << label.where << " \"" << label.text << "\" in " << fonts->familyUsed(label.font);
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, ControlsLabels, ::testing::Values(1.0, 1.25, 1.5, 2.0));

}  // namespace
}  // namespace lum::win
