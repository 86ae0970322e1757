#include "os/ControlsCairo.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "os/Log.h"
#include "os/TypeFace.h"

namespace lum::os {
namespace {

constexpr const char* tag = "ControlsWindow 1.0";

// Scans every family for an exact, case-sensitive name match; only the array is freed, because the
// families belong to the map.
bool installed(PangoFontMap* map, const std::string& family) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_font_map_list_families(map, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) found = family == pango_font_family_get_name(families[i]);
  g_free(families);
  return found;
}

// The family drawn for a designer's name: the family itself when installed, else the face standing in for
// it. Each stand-in is logged once a run.
std::string familyFor(PangoFontMap* map, const std::string& family) {
  if (installed(map, family)) return family;
  const std::string standIn = typeFaceFor(family.c_str()).family;
  static std::mutex logged;
  static std::set<std::string> told;
  const std::lock_guard<std::mutex> lock(logged);
  if (told.insert(family).second)
    logOut("%s: the face \"%s\" is not installed, so \"%s\" is drawn.\n", tag, family.c_str(), standIn.c_str());
  return standIn;
}

bool wellFormed(std::string_view utf8) { return g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr); }

// A rounded rectangle's path through the centres of its edge pixels.
void roundedPath(cairo_t* cairo, const ScreenRect& rect, double radius) {
  // The half-pixel inset centres a one-pixel stroke on pixel rows. For example, left 10 and right
  // 20 give a path from 10.5 to 19.5, so the stroke covers columns 10 and 19.
  const double left = rect.left + 0.5;
  const double top = rect.top + 0.5;
  const double right = rect.right - 0.5;
  const double bottom = rect.bottom - 0.5;
  // Clamping to half the shorter side keeps opposite arcs from crossing. For example, a 9 × 5
  // rectangle insets to 8 × 4, which allows a radius of at most 2.
  const double r = std::clamp(radius, 0.0, std::min(right - left, bottom - top) / 2);
  cairo_new_path(cairo);
  // The four arcs run clockwise in Cairo's y-down space, starting at the top-right corner.
  cairo_arc(cairo, right - r, top + r, r, -G_PI / 2, 0);
  cairo_arc(cairo, right - r, bottom - r, r, 0, G_PI / 2);
  cairo_arc(cairo, left + r, bottom - r, r, G_PI / 2, G_PI);
  cairo_arc(cairo, left + r, top + r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cairo);
}

}  // namespace

std::unique_ptr<PangoControlsFonts> PangoControlsFonts::make(const std::vector<FontRequest>& fonts) {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* context = map != nullptr ? pango_font_map_create_context(map) : nullptr;
  if (context == nullptr) return nullptr;
  // Measured and drawn alike: grey anti-aliasing, and widths that do not snap to whole pixels per glyph.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // The context's reference passes to the object, and the destructor unrefs it.
  std::unique_ptr<PangoControlsFonts> made(new PangoControlsFonts(context));
  for (const FontRequest& request : fonts) {
    // families_ and descriptions_ grow together, so index i in each belongs to request i.
    made->families_.push_back(familyFor(map, request.family));
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, made->families_.back().c_str());
    pango_font_description_set_weight(description, PangoWeight(request.weight));
    // Sizes below one pixel become 1; absolute sizes are device units times PANGO_SCALE, so 14 px
    // becomes 14 × 1024.
    pango_font_description_set_absolute_size(description, double(std::max(1, request.pixels)) * PANGO_SCALE);
    made->descriptions_.push_back(description);
  }
  return made;
}

PangoControlsFonts::~PangoControlsFonts() {
  for (PangoFontDescription* description : descriptions_) pango_font_description_free(description);
  g_object_unref(context_);
}

PangoLayout* PangoControlsFonts::layout(std::size_t font, std::string_view utf8) const {
  if (font >= descriptions_.size() || !wellFormed(utf8)) return nullptr;
  PangoLayout* layout = pango_layout_new(context_);
  pango_layout_set_font_description(layout, descriptions_[font]);
  // Single-paragraph mode keeps newlines from starting new lines, so width measures the whole text
  // as one line.
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
  return layout;
}

std::int32_t PangoControlsFonts::width(std::size_t font, std::string_view utf8) const {
  PangoLayout* laid = layout(font, utf8);
  if (laid == nullptr) return 0;
  int width = 0;
  pango_layout_get_pixel_size(laid, &width, nullptr);
  g_object_unref(laid);
  return width;
}

std::string PangoControlsFonts::familyUsed(std::size_t font) const {
  return font < families_.size() ? families_[font] : std::string();
}

// Only the low 24 bits are read; for example, 0x336699 becomes 0.2, 0.4 and 0.6.
void CairoControlsCanvas::setColour(std::uint32_t colour) {
  cairo_set_source_rgb(cairo_, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       (colour & 0xFF) / 255.0);
}

void CairoControlsCanvas::fill(const ScreenRect& rect, std::uint32_t colour) {
  if (rect.empty()) return;
  setColour(colour);
  cairo_rectangle(cairo_, rect.left, rect.top, double(rect.width()), double(rect.height()));
  cairo_fill(cairo_);
}

void CairoControlsCanvas::roundRect(const ScreenRect& rect, std::int32_t ellipse, std::uint32_t fill,
                                    std::uint32_t outline) {
  if (rect.empty()) return;
  // Below 3 pixels there is no room inside the outline, so the whole rectangle takes the outline
  // colour.
  if (rect.width() < 3 || rect.height() < 3) {
    this->fill(rect, outline);
    return;
  }
  // The outline is one pixel just inside the rectangle's edges; the fill is everything within it.
  roundedPath(cairo_, rect, ellipse / 2.0 - 0.5);
  setColour(fill);
  // Preserving the path lets the outline stroke the same shape that was filled.
  cairo_fill_preserve(cairo_);
  setColour(outline);
  cairo_set_line_width(cairo_, 1);
  cairo_stroke(cairo_);
}

void CairoControlsCanvas::text(std::string_view utf8, const ScreenRect& rect, std::size_t font,
                               std::uint32_t colour, unsigned flags) {
  if (rect.empty() || utf8.empty()) return;
  PangoLayout* layout = fonts_.layout(font, utf8);
  if (layout == nullptr) return;
  const auto width = static_cast<int>(rect.width());
  const auto height = static_cast<int>(rect.height());
  // Wrapping needs a width to break at, plus a height only when ellipsis must cut extra lines;
  // one-line ellipsis needs only the width.
  if ((flags & textWrapped) != 0) {
    pango_layout_set_single_paragraph_mode(layout, FALSE);
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    if ((flags & textEllipsis) != 0) pango_layout_set_height(layout, height * PANGO_SCALE);
  } else if ((flags & textEllipsis) != 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
  }
  if ((flags & textEllipsis) != 0) pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  PangoRectangle ink{};
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  double x = rect.left;
  // A layout wider than the rect gives a negative offset, and the clip then cuts both sides.
  if ((flags & textCentre) != 0) x += (width - logical.width) / 2;
  // textRight replaces any centring, and textBottom below likewise replaces textMiddle.
  if ((flags & textRight) != 0) x = rect.right - logical.width;
  double y = rect.top;
  if ((flags & textMiddle) != 0) y += (height - logical.height) / 2;
  if ((flags & textBottom) != 0) y = rect.bottom - logical.height;
  // Saving and restoring keeps the clip and colour from leaking into later drawing.
  cairo_save(cairo_);
  cairo_rectangle(cairo_, rect.left, rect.top, width, height);
  cairo_clip(cairo_);
  setColour(colour);
  // Subtracting the logical origin puts the logical box's top-left corner exactly at x, y.
  cairo_move_to(cairo_, x - logical.x, y - logical.y);
  pango_cairo_show_layout(cairo_, layout);
  cairo_restore(cairo_);
  g_object_unref(layout);
}

// Each clip pushes a saved state that only unclip pops, so the calls must pair, and nested clips
// undo in reverse order.
void CairoControlsCanvas::clip(const ScreenRect& rect) {
  cairo_save(cairo_);
  cairo_rectangle(cairo_, rect.left, rect.top, double(rect.width()), double(rect.height()));
  cairo_clip(cairo_);
}

void CairoControlsCanvas::unclip() { cairo_restore(cairo_); }

}  // namespace lum::os
