// The controls window's look: the palettes and which one is in force, the fonts and glyphs, and what a paint
// draws for each control in each state, recorded by a canvas that keeps every step.
#include "win/ControlsPainter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "os/ScriptedControlsDesk.h"
#include "win/ControlsMenus.h"
#include "win/RectPrinting.h"

namespace lum::win {
namespace {

using os::PaintStep;
using os::ScreenRect;

// Pins the light and dark palettes to a few fixed colours, then fills the high-contrast palette
// from the theme's seven colours. These colours are all distinct, so each expectation shows which
// slot feeds a field: text, secondaryText and scrollThumb all come from slot 1.
TEST(ControlsPalette, LightDarkAndHighContrast) {
  const ControlsPalette light = lightControlsPalette();
  EXPECT_EQ(light.background, 0xF3F3F3u);
  EXPECT_EQ(light.accent, 0x005FB8u);
  EXPECT_EQ(light.rowHighlightAccent, 0x005FB8u);
  const ControlsPalette dark = darkControlsPalette();
  EXPECT_EQ(dark.background, 0x202020u);
  EXPECT_EQ(dark.onAccentText, 0x000000u);
  EXPECT_EQ(dark.accentHover, 0x5BBDEAu);

  os::DesktopTheme theme;
  theme.colours = {0x000000, 0xFFFF00, 0x00FF00, 0x111111, 0x00FFFF, 0x222222, 0xFFFFFF};
  const ControlsPalette high = highContrastControlsPalette(theme);
  EXPECT_EQ(high.background, 0x000000u);
  EXPECT_EQ(high.text, 0xFFFF00u);
  EXPECT_EQ(high.secondaryText, 0xFFFF00u);
  EXPECT_EQ(high.disabledText, 0x00FF00u);
  EXPECT_EQ(high.buttonFill, 0x111111u);
  EXPECT_EQ(high.buttonBorder, 0xFFFFFFu);
  EXPECT_EQ(high.accent, 0x00FFFFu);
  EXPECT_EQ(high.onAccentText, 0x222222u);
  EXPECT_EQ(high.scrollThumb, 0xFFFF00u);
  EXPECT_EQ(high.rowHighlightAccent, 0x222222u);

  struct LookCase {
    bool dark;
    bool highContrast;
    ControlsPalette palette;
    bool darkTitleBar;
  };
  // High contrast overrides dark: both high-contrast rows give the same palette and a light title
  // bar, whatever theme.dark says. Only the plain dark theme gets a dark title bar.
  const LookCase looks[] = {{false, false, light, false},
                            {true, false, dark, true},
                            {true, true, high, false},
                            {false, true, high, false}};
  // theme still holds the high-contrast colours set above, so controlsLook must reproduce the high
  // palette built before the loop.
  for (const LookCase& c : looks) {
    theme.dark = c.dark;
    theme.highContrast = c.highContrast;
    const ControlsLook look = controlsLook(theme);
    EXPECT_EQ(look.palette, c.palette) << c.dark << c.highContrast;
    EXPECT_EQ(look.darkTitleBar, c.darkTitleBar) << c.dark << c.highContrast;
  }
}

// The request list has a fixed order, and constants such as bodyFont, titleFont and smallIconFont
// index into it. At scale 1.5 each size is multiplied: 14 gives 21, 20 gives 30, and the 12-pixel
// glyph font gives 18.
TEST(ControlsFonts, SevenFontsAtTheScale) {
  EXPECT_EQ(controlsFontRequests(1.0),
            (std::vector<os::FontRequest>{{"Segoe UI", 14, 400},
                                       {"Segoe UI", 14, 600},
                                       {"Segoe UI", 20, 600},
                                       {"Segoe UI", 12, 600},
                                       {"Segoe UI", 12, 400},
                                       {"Segoe MDL2 Assets", 16, 400},
                                       {"Segoe MDL2 Assets", 12, 400}}));
  const std::vector<os::FontRequest> large = controlsFontRequests(1.5);
  EXPECT_EQ(large[bodyFont].pixels, 21);
  EXPECT_EQ(large[titleFont].pixels, 30);
  EXPECT_EQ(large[smallIconFont].pixels, 18);

  // The scripted fonts take the requests plus the families they report as installed. The glyph
  // font counts as present only when its family is in that list.
  const os::ScriptedControlsFonts missing(controlsFontRequests(1.0), {"Segoe UI"});
  EXPECT_FALSE(controlsGlyphFontPresent(missing));
  const os::ScriptedControlsFonts installed(controlsFontRequests(1.0), {"Segoe UI", "Segoe MDL2 Assets"});
  EXPECT_TRUE(controlsGlyphFontPresent(installed));
}

TEST(ControlsFonts, GlyphsAndTheirStandIns) {
  struct GlyphCase {
    ControlsGlyph glyph;
    bool present;
    std::string text;
    std::size_t font;
  };
  const GlyphCase cases[] = {
      {ControlsGlyph::starOn, true, "\uE735", iconFont},        {ControlsGlyph::starOn, false, "\u2605", titleFont},
      {ControlsGlyph::starOff, true, "\uE734", iconFont},       {ControlsGlyph::starOff, false, "\u2606", titleFont},
      {ControlsGlyph::previous, true, "\uE76B", smallIconFont}, {ControlsGlyph::previous, false, "\u2039", bodyFont},
      {ControlsGlyph::next, true, "\uE76C", smallIconFont},     {ControlsGlyph::next, false, "\u203A", bodyFont},
      {ControlsGlyph::favoriteMark, true, "\uE735", smallIconFont},
      {ControlsGlyph::favoriteMark, false, "\u2605", bodyFont}};
  for (const GlyphCase& c : cases) {
    const GlyphText glyph = controlsGlyph(c.glyph, c.present);
    EXPECT_EQ(glyph.utf8, c.text) << int(c.glyph) << c.present;
    EXPECT_EQ(glyph.font, c.font) << int(c.glyph) << c.present;
  }
}

// One paint of the full model at 96 DPI in a 340 x 700 client, with fonts whose glyph family is missing.
class ControlsPaint : public ::testing::Test {
 protected:
  // Lays the view out again on every call and stores it in layout, so zone() answers for the paint
  // just made. Widths are measured in the body font. The recorded steps come back in drawing
  // order.
  std::vector<PaintStep> paint(const ControlsView& view, ControlHit hover = {}, ControlHit pressed = {},
                               std::int32_t offset = 0, bool thumbDragged = false,
                               const ControlsPalette& palette = lightControlsPalette()) {
    layout = layoutControls(view, 340, 700, 1.0,
                            [this](std::string_view text) { return fonts.width(bodyFont, text); });
    os::RecordingCanvas canvas;
    paintControls(canvas, fonts, {view, layout, palette, offset, hover, pressed, thumbDragged, false});
    return canvas.steps;
  }

  // Returns the first text step whose words match exactly, or null. The match is on the whole
  // string, not a substring.
  static const PaintStep* text(const std::vector<PaintStep>& steps, const std::string& words) {
    const auto found = std::find_if(steps.begin(), steps.end(), [&](const PaintStep& s) {
      return s.kind == PaintStep::Kind::text && s.text == words;
    });
    return found == steps.end() ? nullptr : &*found;
  }

  // Searches from the end, for words drawn more than once, such as a current place shown both as
  // the title and as a row.
  static const PaintStep* lastText(const std::vector<PaintStep>& steps, const std::string& words) {
    const auto found = std::find_if(steps.rbegin(), steps.rend(), [&](const PaintStep& s) {
      return s.kind == PaintStep::Kind::text && s.text == words;
    });
    return found == steps.rend() ? nullptr : &*found;
  }

  // The rounded rectangle drawn last before the text `words`.
  static const PaintStep* backing(const std::vector<PaintStep>& steps, const std::string& words) {
    // When the words are never drawn, label is null, the loop never breaks, and the last rounded
    // rectangle of the whole paint is returned.
    const PaintStep* label = text(steps, words);
    const PaintStep* found = nullptr;
    for (const PaintStep& s : steps) {
      if (&s == label) break;
      if (s.kind == PaintStep::Kind::roundRect) found = &s;
    }
    return found;
  }

  // Reads from the layout of the most recent paint. It returns an empty rectangle when no zone has
  // that kind and index.
  ScreenRect zone(ControlKind kind, std::uint64_t index = 0) const {
    for (const ControlZone& z : layout.zones)
      if (z.kind == kind && z.index == index) return z.rect;
    return {};
  }

  const ControlsPalette p = lightControlsPalette();
  os::ScriptedControlsFonts fonts{controlsFontRequests(1.0), {"Segoe UI"}};
  ControlsLayout layout;
};

// The first step fills the whole client. With no current place the title shows fixed text; with
// place 2 current, it shows that place's name in the title font. The period row is drawn as
// separate words, with "minutes" right-aligned.
TEST_F(ControlsPaint, BackgroundTitleAndHeaders) {
  const std::vector<PaintStep> steps = paint(ControlsView::fromMenu(fullModel(-1)));
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].kind, PaintStep::Kind::fill);
  EXPECT_EQ(steps[0].rect, (ScreenRect{0, 0, 340, 700}));
  EXPECT_EQ(steps[0].colour, p.background);
  const PaintStep* title = text(steps, "Sonorelume");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->font, titleFont);
  EXPECT_EQ(title->rect, (ScreenRect{16, 16, 284, 48}));
  EXPECT_EQ(title->flags, unsigned{os::textMiddle | os::textEllipsis});
  ASSERT_NE(text(steps, "Places"), nullptr);
  EXPECT_EQ(text(steps, "Places")->font, strongFont);
  ASSERT_NE(text(steps, "Automatic Cycling"), nullptr);
  EXPECT_EQ(text(steps, "minutes")->flags, unsigned{os::textMiddle | os::textEllipsis | os::textRight});
  EXPECT_EQ(text(steps, "Every")->font, bodyFont);

  const std::vector<PaintStep> shown = paint(ControlsView::fromMenu(fullModel(2)));
  ASSERT_NE(text(shown, "Burble"), nullptr);
  EXPECT_EQ(text(shown, "Burble")->font, titleFont);
  // Without a scope row there is no cycling header, and without periods no "Every".
  ControlsView bare;
  // Only the leave command is set, so the view has no scope rows and no periods.
  bare.leave = {"Leave Live Wallpaper", 2001, true, false};
  const std::vector<PaintStep> plain = paint(bare);
  EXPECT_EQ(text(plain, "Automatic Cycling"), nullptr);
  EXPECT_EQ(text(plain, "Every"), nullptr);
}

// Each case paints the same view with a different hover and press, then reads the rounded
// rectangle drawn just before the label. A selected button gets the accent fill. A press counts
// only when it matches the hovered control. A disabled button ignores the pointer, and a selected
// disabled button keeps only the accent outline.
TEST_F(ControlsPaint, ButtonStates) {
  ControlsView view = ControlsView::fromMenu(fullModel(2));  // "All" and "5" selected
  // Scopes follow the menu order, so index 0 is labelled "This Volume" and index 2 is "All".
  view.scopes[0].enabled = false;
  view.scopes[2].enabled = false;  // selected but disabled
  view.pictures.on = true;         // lit, but not a choice: painted as at rest
  struct Case {
    const char* name;
    std::string label;
    ControlHit hover;
    ControlHit pressed;
    std::uint32_t fill;
    std::uint32_t outline;
    std::uint32_t labelColour;
  };
  // A hit carries a kind, an index within that kind and a command id: "5" is the third period, so
  // its index is 2 and its id is 2103.
  const ControlHit fiveHover{ControlKind::period, 2, 2103};
  const ControlHit tenHover{ControlKind::period, 3, 2104};
  const ControlHit exitHit{ControlKind::exit, 0, 2400};
  const ControlHit disabledHover{ControlKind::scope, 0, 2140};
  const Case cases[] = {
      {"selected period", "5", {}, {}, p.accent, p.accent, p.onAccentText},
      {"selected period under the pointer", "5", fiveHover, {}, p.accentHover, p.accentHover, p.onAccentText},
      {"selected and disabled scope", "All", {}, {}, p.buttonFill, p.accent, p.disabledText},
      {"period at rest", "10", {}, {}, p.buttonFill, p.buttonBorder, p.buttonText},
      {"period under the pointer", "10", tenHover, {}, p.buttonHoverFill, p.buttonBorder, p.buttonHoverText},
      {"exit pressed", "Exit", exitHit, exitHit, p.pressedFill, p.buttonBorder, p.buttonHoverText},
      {"pressed elsewhere, exit only hovered", "Exit", exitHit, fiveHover, p.buttonHoverFill, p.buttonBorder,
       p.buttonHoverText},
      {"disabled under the pointer", "This Volume", disabledHover, {}, p.buttonFill, p.buttonBorder, p.disabledText},
      {"lit pictures button", "Choose Pictures...", {}, {}, p.buttonFill, p.buttonBorder, p.buttonText},
  };
  for (const Case& c : cases) {
    const std::vector<PaintStep> steps = paint(view, c.hover, c.pressed);
    const PaintStep* label = text(steps, c.label);
    const PaintStep* back = backing(steps, c.label);
    ASSERT_NE(label, nullptr) << c.name;
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(back->colour, c.fill) << c.name;
    EXPECT_EQ(back->outline, c.outline) << c.name;
    // Every button's backing takes exactly its label's rectangle, with corner ellipse 8.
    EXPECT_EQ(back->ellipse, 8) << c.name;
    EXPECT_EQ(back->rect, label->rect) << c.name;
    EXPECT_EQ(label->colour, c.labelColour) << c.name;
    EXPECT_EQ(label->flags, unsigned{os::textCentre | os::textMiddle | os::textEllipsis}) << c.name;
  }
}

// A label too long for its button is set smaller, then on two lines, never cut off: the whole words go to the
// canvas with room to show them. The test fonts are half their size wide a character: 7 and 6 pixels here,
// against the 292 pixels within the 308-pixel button's margins.
TEST_F(ControlsPaint, ALongButtonLabelIsSetSmallerOrWrappedRatherThanCut) {
  struct Case {
    std::string label;
    std::size_t font;
    unsigned flags;
  };
  // At 7 pixels, the 18 characters of the first label need 126, so it fits. The 45 w's need 315 in
  // the body font but 270 in the caption font, so the smaller font fits on one line. The last
  // label needs at least 300 even at 6 pixels, so it wraps.
  const Case cases[] = {
      {"Choose Pictures...", bodyFont, os::textCentre | os::textMiddle | os::textEllipsis},
      {std::string(45, 'w'), captionFont, os::textCentre | os::textMiddle | os::textEllipsis},
      {"Use My Pictures\u2026  (in a place that shows pictures)", captionFont,
       os::textCentre | os::textWrapped | os::textEllipsis},
  };
  for (const Case& c : cases) {
    ControlsView view = ControlsView::fromMenu(fullModel(2));
    view.pictures.label = c.label;
    view.pictures.enabled = false;
    const std::vector<PaintStep> steps = paint(view);
    const PaintStep* label = text(steps, c.label);
    ASSERT_NE(label, nullptr) << c.label;
    EXPECT_EQ(label->font, c.font) << c.label;
    EXPECT_EQ(label->flags, c.flags) << c.label;
    // Whether the label sits on one line or wraps, its rectangle spans the button's full height.
    const ScreenRect button = zone(ControlKind::pictures);
    EXPECT_EQ(label->rect.top, button.top) << c.label;
    EXPECT_EQ(label->rect.bottom, button.bottom) << c.label;
  }
}

// fullModel(2) makes Burble current, which is not a favourite, so the star is off. fullModel(4)
// makes Spark current, which is a favourite, so the star is on. A disabled star keeps the disabled
// colour and gets no backing, even when hovered and pressed.
TEST_F(ControlsPaint, TheStar) {
  const ControlHit star{ControlKind::favorite, 0, 1200};
  ControlsView off = ControlsView::fromMenu(fullModel(2));
  ControlsView on = ControlsView::fromMenu(fullModel(4));
  ControlsView disabled = off;
  disabled.favorite.enabled = false;
  struct Case {
    const char* name;
    const ControlsView& view;
    ControlHit hover;
    ControlHit pressed;
    std::string glyph;
    std::uint32_t colour;
    std::optional<std::uint32_t> background;
  };
  const Case cases[] = {
      {"off", off, {}, {}, "\u2606", p.text, std::nullopt},
      {"on", on, {}, {}, "\u2605", p.accent, std::nullopt},
      {"off, hovered", off, star, {}, "\u2606", p.rowHighlightText, p.hoverFill},
      {"on, hovered", on, star, {}, "\u2605", p.rowHighlightAccent, p.hoverFill},
      {"on, pressed", on, star, star, "\u2605", p.rowHighlightAccent, p.pressedFill},
      {"disabled, under the pointer", disabled, star, star, "\u2606", p.disabledText, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<PaintStep> steps = paint(c.view, c.hover, c.pressed);
    const PaintStep* glyph = text(steps, c.glyph);
    ASSERT_NE(glyph, nullptr) << c.name;
    EXPECT_EQ(glyph->rect, zone(ControlKind::favorite)) << c.name;
    EXPECT_EQ(glyph->font, titleFont) << c.name;
    EXPECT_EQ(glyph->colour, c.colour) << c.name;
    const PaintStep* back = backing(steps, c.glyph);
    // The last rounded rectangle before the glyph may belong to another control, so it counts as
    // the star's backing only when its rectangle is the star's own.
    const bool backed = back != nullptr && back->rect == glyph->rect;
    EXPECT_EQ(backed, c.background.has_value()) << c.name;
    if (backed && c.background) {
      EXPECT_EQ(back->colour, *c.background) << c.name;
    }
  }
}

// Centring drops the half pixel: (150 - 71) / 2 is 39.5, giving 39 for Previous, and (150 - 43) /
// 2 is 53.5, giving 53 for Next.
TEST_F(ControlsPaint, PreviousAndNextCentreGlyphAndWordAsAGroup) {
  const std::vector<PaintStep> steps = paint(ControlsView::fromMenu(fullModel(2)));
  // Body font: 7 pixels a character; a gap of 8. Previous: 7 + 8 + 56 = 71 in 150, from 16 + 39.
  ASSERT_NE(text(steps, "\u2039"), nullptr);
  // Previous draws its glyph first: the glyph spans 55 to 62, then an 8-pixel gap, then the
  // 56-pixel word from 70 to 126. Next reverses that order.
  EXPECT_EQ(text(steps, "\u2039")->rect, (ScreenRect{55, 56, 62, 88}));
  EXPECT_EQ(text(steps, "\u2039")->font, bodyFont);
  EXPECT_EQ(text(steps, "Previous")->rect, (ScreenRect{70, 56, 126, 88}));
  EXPECT_EQ(text(steps, "Previous")->flags, unsigned{os::textMiddle});
  // Next: the word first, 28 + 8 + 7 = 43 in 150, from 174 + 53.
  EXPECT_EQ(text(steps, "Next")->rect, (ScreenRect{227, 56, 255, 88}));
  EXPECT_EQ(text(steps, "\u203A")->rect, (ScreenRect{263, 56, 270, 88}));
}

TEST_F(ControlsPaint, PlaceRows) {
  const ControlsView view = ControlsView::fromMenu(fullModel(2));
  std::vector<PaintStep> steps = paint(view);
  // Clipped to the viewport for the rows.
  const auto clip = std::find_if(steps.begin(), steps.end(), [](const PaintStep& s) {
    return s.kind == PaintStep::Kind::clip;
  });
  ASSERT_NE(clip, steps.end());
  EXPECT_EQ(clip->rect, layout.list);
  // The current row (Burble, content 92 to 124, so 220 to 252 on screen): filled, a pill, strong text.
  const PaintStep* current = lastText(steps, "Burble");  // the title comes first
  ASSERT_NE(current, nullptr);
  // Row text is inset 2 inside its 32-pixel band, so 220 to 252 becomes 222 to 250. It runs from
  // 30 to 288, leaving the column at the right for the favourite mark.
  EXPECT_EQ(current->rect, (ScreenRect{30, 222, 288, 250}));
  EXPECT_EQ(current->font, strongFont);
  EXPECT_EQ(current->colour, p.rowHighlightText);
  // These steps are read by position: the pill is two steps before the text and the accent bar is
  // one step before.
  const auto at = static_cast<std::size_t>(current - steps.data());
  ASSERT_GE(at, 2u);
  EXPECT_EQ(steps[at - 2].rect, (ScreenRect{16, 222, 314, 250}));
  EXPECT_EQ(steps[at - 2].colour, p.currentRowFill);
  EXPECT_EQ(steps[at - 2].ellipse, 8);
  EXPECT_EQ(steps[at - 1].rect, (ScreenRect{18, 228, 21, 244}));  // 3 x 16 centred on 236
  EXPECT_EQ(steps[at - 1].colour, p.rowHighlightAccent);
  EXPECT_EQ(steps[at - 1].ellipse, 4);
  // A plain favourite row: no background, its mark right-aligned in the 26-pixel column.
  const PaintStep* batcat = text(steps, "BatCat");
  ASSERT_NE(batcat, nullptr);
  EXPECT_EQ(batcat->font, bodyFont);
  EXPECT_EQ(batcat->colour, p.text);
  // The step just before BatCat is text, so no backing rectangle was drawn for this row.
  EXPECT_EQ(steps[static_cast<std::size_t>(batcat - steps.data()) - 1].kind, PaintStep::Kind::text);
  const PaintStep& mark = steps[static_cast<std::size_t>(batcat - steps.data()) + 1];
  EXPECT_EQ(mark.text, "\u2605");
  // BatCat's band is 60 to 92 in content, which is 188 to 220 on screen; inset by 2, that gives
  // 190 to 218.
  EXPECT_EQ(mark.rect, (ScreenRect{288, 190, 308, 218}));
  EXPECT_EQ(mark.colour, p.accent);
  EXPECT_EQ(mark.flags, unsigned{os::textRight | os::textMiddle});
  // Volume headers and the pack line.
  EXPECT_EQ(text(steps, "Volume 1")->rect, (ScreenRect{20, 128, 314, 152}));
  EXPECT_EQ(text(steps, "Volume 1")->flags, unsigned{os::textBottom | os::textEllipsis});
  EXPECT_EQ(text(steps, "Volume 1")->colour, p.secondaryText);
  EXPECT_EQ(text(steps, "Get the wide picture pack (120 MB)")->flags, unsigned{os::textWrapped | os::textEllipsis});

  // Hovered and pressed rows.
  steps = paint(view, {ControlKind::place, 1, 3000});
  EXPECT_EQ(backing(steps, "Threadwell")->colour, p.hoverFill);
  EXPECT_EQ(text(steps, "Threadwell")->colour, p.rowHighlightText);
  steps = paint(view, {ControlKind::place, 1, 3000}, {ControlKind::place, 1, 3000});
  EXPECT_EQ(backing(steps, "Threadwell")->colour, p.pressedFill);
}

// Disabling one place greys both its text and the favourite mark drawn right after it. Its
// neighbour keeps the normal text colour.
TEST_F(ControlsPaint, AGreyedPlaceRowIsPaintedInTheDisabledColour) {
  ControlsView view = ControlsView::fromMenu(fullModel(2));
  view.volumes[0].places[1].enabled = false;  // BatCat, a favourite
  const std::vector<PaintStep> steps = paint(view);
  const PaintStep* batcat = text(steps, "BatCat");
  ASSERT_NE(batcat, nullptr);
  EXPECT_EQ(batcat->colour, p.disabledText);
  EXPECT_EQ(steps[static_cast<std::size_t>(batcat - steps.data()) + 1].colour, p.disabledText) << "its mark";
  EXPECT_EQ(text(steps, "Threadwell")->colour, p.text);
}

TEST_F(ControlsPaint, RowsOutsideTheViewportAreSkipped) {
  ControlsView view = ControlsView::fromMenu(fullModel(2));
  // Ten extra places in the second volume make the list run far past the bottom of the viewport.
  for (std::uint32_t i = 0; i < 10; ++i) view.volumes[1].places.push_back({"More " + std::to_string(i), 3010 + i});
  // Offset 60 scrolls the content up by 60 pixels. Rows that lie wholly outside the visible span
  // are not drawn, and a row ending exactly at 60 counts as outside.
  const std::vector<PaintStep> steps = paint(view, {}, {}, 60);
  EXPECT_EQ(text(steps, "Volume 1"), nullptr);    // 0 to 28
  EXPECT_EQ(text(steps, "Threadwell"), nullptr);  // 28 to 60: ends where the viewport begins
  ASSERT_NE(text(steps, "BatCat"), nullptr);
  // BatCat's band starts at content 60, which now sits at the viewport's top, 128. Its text is
  // inset 2 from there.
  EXPECT_EQ(text(steps, "BatCat")->rect.top, 128 + 2);
  EXPECT_EQ(text(steps, "More 9"), nullptr);      // far below
}

// The thumb is the last step of a paint and appears only when the content overflows the viewport.
TEST_F(ControlsPaint, ThumbWidensUnderThePointerAndWhileDragged) {
  const ControlsView view = ControlsView::fromMenu(fullModel(2));  // 256 of content in 236
  struct Case {
    ControlHit hover;
    bool dragged;
    std::int32_t width;
  };
  // At rest the thumb is 3 wide; hovering the scrollbar or dragging widens it to 6. In both cases
  // it stays anchored at the right edge, 322.
  const Case cases[] = {{{}, false, 3}, {{ControlKind::scrollbar, 0, 0}, false, 6}, {{}, true, 6}};
  for (const Case& c : cases) {
    // Content of 256 in a 236 viewport leaves a scroll range of 20, so offset 20 is the bottom of
    // the list.
    const std::vector<PaintStep> steps = paint(view, c.hover, {}, 20, c.dragged);
    const PaintStep& thumb = steps.back();
    ASSERT_EQ(thumb.kind, PaintStep::Kind::roundRect);
    EXPECT_EQ(thumb.colour, p.scrollThumb);
    // Thumb 217 long, its top 20 * 19 / 20 = 19 below the viewport's top, inset 2 all round.
    EXPECT_EQ(thumb.rect, (ScreenRect{322 - c.width, 128 + 19 + 2, 322, 128 + 19 + 217 - 2}));
    // The corner ellipse is the width rounded down to an even number: 3 gives 2, and 6 stays 6.
    EXPECT_EQ(thumb.ellipse, c.width & ~1);
  }
  // Without the pack line and the second volume, the rows fit the viewport. No thumb is drawn, so
  // the last step is not a rounded rectangle.
  ControlsView shortList = ControlsView::fromMenu(fullModel(2));
  shortList.packText.clear();
  shortList.volumes.pop_back();
  EXPECT_NE(paint(shortList).back().kind, PaintStep::Kind::roundRect);
}

}  // namespace
}  // namespace lum::win
