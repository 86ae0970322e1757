/*
 * Draws a ControlsScene onto an os::ControlsCanvas from its finished layout. The order is the
 * background, the fixed headings, one button per layout zone, then the list clipped to its
 * viewport, and last the scroll thumb. A Painter is made for each paint call and holds only
 * references to the canvas, the fonts and the scene. Hover and press arrive as control hits and
 * are matched to zones by kind and index, and to place rows by span index, the same index
 * hitTestControls answers. Glyphs come from the glyph font when it really loaded, and otherwise
 * from plain Unicode characters in the text fonts.
 */
#include "win/ControlsPainter.h"

#include <algorithm>
#include <string>

namespace lum::win {
namespace {

using os::ScreenRect;

// Shown as the title when the view's title is empty.
constexpr const char* productName = "Sonorelume";
// The family of every text font requested in controlsFontRequests.
constexpr const char* bodyFamily = "Segoe UI";

struct ButtonColours {
  std::uint32_t fill = 0;
  std::uint32_t outline = 0;
  std::uint32_t label = 0;
};

struct RowColours {
  std::uint32_t background = 0;
  std::uint32_t text = 0;
  std::uint32_t accent = 0;
  // Whether the row gets a background; only pressed, current and hovered rows do.
  bool filled = false;
};

class Painter {
 public:
  Painter(os::ControlsCanvas& canvas, const os::ControlsFonts& fonts, const ControlsScene& scene)
      : canvas_(canvas), fonts_(fonts), scene_(scene), palette_(scene.palette), layout_(scene.layout) {}

  void paint() {
    // The whole client is filled first, so the later text and buttons draw over a known
    // background.
    canvas_.fill({0, 0, layout_.width, layout_.height}, palette_.background);
    const std::string& title = scene_.view.title.empty() ? std::string(productName) : scene_.view.title;
    canvas_.text(title, layout_.title, titleFont, palette_.text, os::textMiddle | os::textEllipsis);
    canvas_.text("Places", layout_.placesHeader, strongFont, palette_.text, os::textMiddle | os::textEllipsis);
    // The cycling heading, Every and minutes are drawn only when the layout gave them room, which
    // it does only when their rows exist.
    if (!layout_.cyclingHeader.empty())
      canvas_.text("Automatic Cycling", layout_.cyclingHeader, strongFont, palette_.text,
                   os::textMiddle | os::textEllipsis);
    if (!layout_.every.empty())
      canvas_.text("Every", layout_.every, bodyFont, palette_.text, os::textMiddle | os::textEllipsis);
    if (!layout_.minutes.empty())
      canvas_.text("minutes", layout_.minutes, bodyFont, palette_.text,
                   os::textMiddle | os::textEllipsis | os::textRight);
    for (const ControlZone& zone : layout_.zones) paintButton(zone);
    // The list comes last because it sets a clip, which paintList removes again before it draws
    // the thumb.
    paintList();
  }

 private:
  // Uses the layout's own scale, so painted lengths round the same way as the layout's.
  std::int32_t px(double dip) const { return scaledLength(dip, layout_.scale); }

  void paintButton(const ControlZone& zone) {
    const ControlsButton* button = buttonFor(scene_.view, zone.kind, zone.index);
    // The view is read again here, and a zone whose button has no command draws nothing.
    if (button == nullptr || button->command == 0) return;
    // Hover shows only on enabled buttons, and pressed only while the pointer is still over the
    // pressed button, so dragging off a pressed button draws it unpressed.
    const bool hovered =
        button->enabled && scene_.hover.kind == zone.kind && scene_.hover.index == zone.index;
    const bool pressed = hovered && scene_.pressed.kind == zone.kind && scene_.pressed.index == zone.index;
    if (zone.kind == ControlKind::favorite) {
      paintStar(zone.rect, *button, hovered, pressed);
      return;
    }
    const ButtonColours colours = buttonColours(zone.kind, *button, hovered, pressed);
    canvas_.roundRect(zone.rect, 2 * px(4), colours.fill, colours.outline);
    if (zone.kind == ControlKind::previous || zone.kind == ControlKind::next) {
      paintStep(zone, *button, colours.label);
      return;
    }
    paintLabel(zone.rect, button->label, colours.label);
  }

  // A label too long for its button (a greyed pictures button says where pictures are shown) is set smaller,
  // and on two lines when one is still too short, rather than cut off.
  void paintLabel(const ScreenRect& rect, const std::string& label, std::uint32_t colour) {
    // Room is the button width less 8 DIP on each side. The body font is tried first, then the
    // smaller caption font, and finally caption text wrapped inside the same inset, with an
    // ellipsis still trimming anything that runs past the bottom.
    const std::int64_t room = rect.width() - 2 * px(8);
    constexpr unsigned oneLine = os::textCentre | os::textMiddle | os::textEllipsis;
    if (fonts_.width(bodyFont, label) <= room) {
      canvas_.text(label, rect, bodyFont, colour, oneLine);
    } else if (fonts_.width(captionFont, label) <= room) {
      canvas_.text(label, rect, captionFont, colour, oneLine);
    } else {
      const ScreenRect inside{rect.left + px(8), rect.top, rect.right - px(8), rect.bottom};
      canvas_.text(label, inside, captionFont, colour, os::textCentre | os::textWrapped | os::textEllipsis);
    }
  }

  void paintStar(const ScreenRect& rect, const ControlsButton& button, bool hovered, bool pressed) {
    std::uint32_t glyphColour = 0;
    if (!button.enabled) {
      glyphColour = palette_.disabledText;
    } else if (hovered) {
      glyphColour = button.on ? palette_.rowHighlightAccent : palette_.rowHighlightText;
    } else {
      glyphColour = button.on ? palette_.accent : palette_.text;
    }
    // The star has no outline; it gets a rounded fill only while hovered, in the pressed colour
    // while pressed.
    if (hovered) {
      const std::uint32_t fill = pressed ? palette_.pressedFill : palette_.hoverFill;
      canvas_.roundRect(rect, 2 * px(4), fill, fill);
    }
    const GlyphText glyph =
        controlsGlyph(button.on ? ControlsGlyph::starOn : ControlsGlyph::starOff, scene_.glyphFontPresent);
    canvas_.text(glyph.utf8, rect, glyph.font, glyphColour, os::textCentre | os::textMiddle);
  }

  ButtonColours buttonColours(ControlKind kind, const ControlsButton& button, bool hovered, bool pressed) const {
    const bool choice = kind == ControlKind::scope || kind == ControlKind::period;
    // Precedence: a selected, enabled scope or period is solid accent (accentHover when hovered);
    // a selected but disabled one keeps an accent outline; other disabled buttons grey out; then
    // pressed, hovered and plain follow. Other kinds show no on state here.
    if (button.on && button.enabled && choice) {
      const std::uint32_t fill = hovered ? palette_.accentHover : palette_.accent;
      return {fill, fill, palette_.onAccentText};
    }
    if (button.on && !button.enabled)
      return {palette_.buttonFill, choice ? palette_.accent : palette_.buttonBorder, palette_.disabledText};
    if (!button.enabled) return {palette_.buttonFill, palette_.buttonBorder, palette_.disabledText};
    if (pressed) return {palette_.pressedFill, palette_.buttonBorder, palette_.buttonHoverText};
    if (hovered) return {palette_.buttonHoverFill, palette_.buttonBorder, palette_.buttonHoverText};
    return {palette_.buttonFill, palette_.buttonBorder, palette_.buttonText};
  }

  // Previous and next: the glyph and the word side by side, centred as a group; the glyph leads the way.
  void paintStep(const ControlZone& zone, const ControlsButton& button, std::uint32_t colour) {
    const bool previous = zone.kind == ControlKind::previous;
    const GlyphText glyph =
        controlsGlyph(previous ? ControlsGlyph::previous : ControlsGlyph::next, scene_.glyphFontPresent);
    const std::int32_t gw = fonts_.width(glyph.font, glyph.utf8);
    const std::int32_t lw = fonts_.width(bodyFont, button.label);
    const std::int32_t gap = px(8);
    const std::int32_t total = gw + gap + lw;
    // The glyph, an 8-DIP gap and the label are centred as one group that never starts left of the
    // button; with width 150, glyph 12 and label 40, the total is 60 and the group starts 45
    // pixels in.
    const std::int32_t start =
        zone.rect.left + std::max<std::int32_t>(0, static_cast<std::int32_t>((zone.rect.width() - total) / 2));
    const ScreenRect& r = zone.rect;
    // Previous puts the glyph on the left and next on the right, so each glyph sits on the outer
    // side.
    const ScreenRect glyphRect = previous ? ScreenRect{start, r.top, start + gw, r.bottom}
                                          : ScreenRect{start + lw + gap, r.top, start + total, r.bottom};
    const ScreenRect labelRect = previous ? ScreenRect{start + gw + gap, r.top, start + total, r.bottom}
                                          : ScreenRect{start, r.top, start + lw, r.bottom};
    canvas_.text(glyph.utf8, glyphRect, glyph.font, colour, os::textMiddle);
    canvas_.text(button.label, labelRect, bodyFont, colour, os::textMiddle);
  }

  void paintList() {
    const ScreenRect& viewport = layout_.list;
    if (viewport.empty()) return;
    canvas_.clip(viewport);
    // Rows stop 10 DIP short of the viewport's right edge, leaving the strip that hitTestControls
    // treats as the scroll bar.
    const std::int32_t rowsRight = viewport.right - px(10);
    // Clamped the same way as in hit testing, so what is drawn matches what a click hits.
    const std::int32_t offset = clampListOffset(layout_, scene_.offset);
    for (std::size_t i = 0; i < layout_.spans.size(); ++i) {
      const ListSpan& span = layout_.spans[i];
      // Content coordinates become client ones: with viewport top 200 and offset 100, a span at
      // 96..128 draws at 196..228 with its top cut off by the clip; spans wholly outside the
      // viewport are skipped.
      const std::int32_t top = viewport.top - offset + span.top;
      const std::int32_t bottom = viewport.top - offset + span.bottom;
      if (bottom <= viewport.top || top >= viewport.bottom) continue;
      paintSpan(span, i, top, bottom, rowsRight);
    }
    canvas_.unclip();
    paintThumb(offset);
  }

  void paintSpan(const ListSpan& span, std::size_t index, std::int32_t top, std::int32_t bottom,
                 std::int32_t rowsRight) {
    const std::int32_t left = layout_.list.left;
    switch (span.kind) {
      case ListSpan::Kind::volumeHeader:
        // A span whose volume or place index lies outside the view is skipped rather than read.
        if (span.volume < scene_.view.volumes.size())
          canvas_.text(scene_.view.volumes[span.volume].title, {left + px(4), top, rowsRight, bottom - px(4)},
                       captionStrongFont, palette_.secondaryText, os::textBottom | os::textEllipsis);
        break;
      case ListSpan::Kind::packLine:
        canvas_.text(scene_.view.packText, {left + px(4), top + px(6), rowsRight, bottom}, captionFont,
                     palette_.secondaryText, os::textWrapped | os::textEllipsis);
        break;
      case ListSpan::Kind::placeRow:
        if (span.volume < scene_.view.volumes.size() && span.place < scene_.view.volumes[span.volume].places.size())
          paintPlace(scene_.view.volumes[span.volume].places[span.place], index, top, bottom, rowsRight);
        break;
    }
  }

  RowColours rowColours(const ControlsPlace& place, bool hovered, bool pressed) const {
    // Precedence: pressed, then current, then hovered; only these three get a filled background,
    // and disabled rows change just their text and accent colours.
    if (pressed) return {palette_.pressedFill, palette_.rowHighlightText, palette_.rowHighlightAccent, true};
    if (place.current) return {palette_.currentRowFill, palette_.rowHighlightText, palette_.rowHighlightAccent, true};
    if (hovered) return {palette_.hoverFill, palette_.rowHighlightText, palette_.rowHighlightAccent, true};
    if (!place.enabled) return {0, palette_.disabledText, palette_.disabledText, false};
    return {0, palette_.text, palette_.accent, false};
  }

  void paintPlace(const ControlsPlace& place, std::size_t index, std::int32_t top, std::int32_t bottom,
                  std::int32_t rowsRight) {
    const std::int32_t left = layout_.list.left;
    // Rows are inset 2 DIP at the top and bottom, so the fills of neighbouring highlighted rows do
    // not touch.
    const std::int32_t t = top + px(2);
    const std::int32_t e = bottom - px(2);
    const bool hovered = scene_.hover.kind == ControlKind::place && scene_.hover.index == index;
    const bool pressed = hovered && scene_.pressed.kind == ControlKind::place && scene_.pressed.index == index;
    const RowColours colours = rowColours(place, hovered, pressed);
    if (colours.filled) canvas_.roundRect({left, t, rowsRight, e}, px(8), colours.background, colours.background);
    if (place.current) {
      const std::int32_t scaled = px(3);
      // The current-row bar is 3 DIP wide but becomes 2 pixels whenever that rounds below 3, as at
      // scale 0.75; it is 16 DIP tall and centred on the row.
      const std::int32_t w = scaled >= 3 ? scaled : 2;
      const std::int32_t half = px(16) / 2;
      const std::int32_t middle = (t + e) / 2;
      const std::int32_t x = left + px(2);
      canvas_.roundRect({x, middle - half, x + w, middle + half}, 2 * std::max(1, px(1.5)), colours.accent,
                        colours.accent);
    }
    // The label runs from 14 DIP in to 26 DIP short of the rows' right edge, leaving a slot that
    // the favourite mark fills, right-aligned, from 26 to 6 DIP short of it.
    canvas_.text(place.label, {left + px(14), t, rowsRight - px(26), e}, place.current ? strongFont : bodyFont,
                 colours.text, os::textMiddle | os::textEllipsis);
    if (place.favorite) {
      const GlyphText mark = controlsGlyph(ControlsGlyph::favoriteMark, scene_.glyphFontPresent);
      canvas_.text(mark.utf8, {rowsRight - px(26), t, rowsRight - px(6), e}, mark.font, colours.accent,
                   os::textRight | os::textMiddle);
    }
  }

  void paintThumb(std::int32_t offset) {
    const std::optional<ScrollThumb> thumb = scrollThumb(layout_, offset);
    if (!thumb) return;
    // The thumb widens from 3 to 6 DIP while it is dragged or while the pointer is over the strip;
    // any width under 3 pixels becomes 2.
    const bool wide = scene_.thumbDragged || scene_.hover.kind == ControlKind::scrollbar;
    std::int32_t w = px(wide ? 6 : 3);
    if (w < 3) w = 2;
    const ScreenRect& viewport = layout_.list;
    const std::int32_t inset = px(2);
    const ScreenRect rect{viewport.right - inset - w, viewport.top + thumb->top + inset, viewport.right - inset,
                          viewport.top + thumb->top + thumb->length - inset};
    // w & ~1 rounds the width down to an even number, so 9 becomes 8.
    canvas_.roundRect(rect, w & ~1, palette_.scrollThumb, palette_.scrollThumb);
  }

  os::ControlsCanvas& canvas_;
  const os::ControlsFonts& fonts_;
  const ControlsScene& scene_;
  const ControlsPalette& palette_;
  const ControlsLayout& layout_;
};

}  // namespace

// Seven requests, each scaled to the current DPI: the body family at 14 DIP in regular and
// semibold, at 20 DIP semibold, and at 12 DIP semibold and regular, then the glyph family at 16
// and 12 DIP.
std::vector<os::FontRequest> controlsFontRequests(double scale) {
  const auto px = [scale](double dip) { return scaledLength(dip, scale); };
  return {{bodyFamily, px(14), 400},          {bodyFamily, px(14), 600},          {bodyFamily, px(20), 600},
          {bodyFamily, px(12), 600},          {bodyFamily, px(12), 400},          {controlsGlyphFamily, px(16), 400},
          {controlsGlyphFamily, px(12), 400}};
}

bool controlsGlyphFontPresent(const os::ControlsFonts& fonts) {
  // The glyph font counts as present only when the family actually used for iconFont is the one
  // requested, so a substituted font falls back to plain characters.
  return fonts.familyUsed(iconFont) == controlsGlyphFamily;
}

GlyphText controlsGlyph(ControlsGlyph glyph, bool glyphFontPresent) {
  // Private-use code points are drawn only with the glyph font; without it, each glyph becomes a
  // plain Unicode character in one of the text fonts.
  switch (glyph) {
    case ControlsGlyph::starOn:
      return glyphFontPresent ? GlyphText{"\uE735", iconFont} : GlyphText{"\u2605", titleFont};
    case ControlsGlyph::starOff:
      return glyphFontPresent ? GlyphText{"\uE734", iconFont} : GlyphText{"\u2606", titleFont};
    case ControlsGlyph::previous:
      return glyphFontPresent ? GlyphText{"\uE76B", smallIconFont} : GlyphText{"\u2039", bodyFont};
    case ControlsGlyph::next:
      return glyphFontPresent ? GlyphText{"\uE76C", smallIconFont} : GlyphText{"\u203A", bodyFont};
    case ControlsGlyph::favoriteMark:
      return glyphFontPresent ? GlyphText{"\uE735", smallIconFont} : GlyphText{"\u2605", bodyFont};
  }
  // Reached only for a value outside the enumerators, and answers an empty GlyphText.
  return {};
}

void paintControls(os::ControlsCanvas& canvas, const os::ControlsFonts& fonts, const ControlsScene& scene) {
  Painter(canvas, fonts, scene).paint();
}

}  // namespace lum::win
