/*
 * Turns text into an alpha-only coverage picture. A State holds a Pango font map and context
 * behind a mutex, and lays text out in the face that typeFaceFor picks. inkBoxOf measures the
 * pixels a layout inks, and draw paints layouts white into an A8 Cairo surface, then copies its
 * rows tightly into a TextPicture. make must succeed first: it needs a font map, a context and a
 * default face that loads at 12 points. rasterize crops one text to its ink plus a margin;
 * rasterizeRuns stacks single-line runs top to bottom and can report each letter's position
 * through placementOf.
 */
#include "os/PangoText.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

#include "os/Log.h"
#include "os/TypeFace.h"

namespace lum::os {
namespace {

// Prefix of every error this file logs.
constexpr const char* tag = "PangoText 1.0";
// Blank pixels kept on each side of the ink; rasterizeRuns also uses it as the left and top offset
// of every run and of every placement.
constexpr double margin = 24;
// Limits both sides of a picture and also the point size, which beyondLargest tests.
constexpr double largestSide = 16384;

// Deleters that let unique_ptr release each Pango, GLib and Cairo object through its own free
// function.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct DescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoDestroy {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};
using FontMapPtr = std::unique_ptr<PangoFontMap, ObjectUnref>;
using ContextPtr = std::unique_ptr<PangoContext, ObjectUnref>;
using LayoutPtr = std::unique_ptr<PangoLayout, ObjectUnref>;
using FontPtr = std::unique_ptr<PangoFont, ObjectUnref>;
using DescriptionPtr = std::unique_ptr<PangoFontDescription, DescriptionFree>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

// The size is absolute, in Pango units, and the weight goes straight to PangoWeight, so TypeFace
// weights use Pango's scale (400 normal, 700 bold).
DescriptionPtr describe(const TypeFace& face, double points) {
  DescriptionPtr description{pango_font_description_new()};
  pango_font_description_set_family(description.get(), face.family.c_str());
  pango_font_description_set_weight(description.get(), PangoWeight(face.weight));
  pango_font_description_set_style(description.get(), face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // One point is one pixel of the picture.
  pango_font_description_set_absolute_size(description.get(), points * PANGO_SCALE);
  return description;
}

// The text with every malformed byte replaced, so that laying it out never fails.
std::string wellFormed(const std::string& text) {
  // g_utf8_make_valid returns a new copy, which is freed once it is in the std::string.
  gchar* valid = g_utf8_make_valid(text.data(), gssize(text.size()));
  std::string out = valid;
  g_free(valid);
  return out;
}

// The first code point always starts a cluster, and a joiner never does. The code point after a
// joiner joins it, and so does any code point inside a listed range. For "a", U+0301, "b" the
// starts are bytes 0 and 3, because U+0301 takes two bytes.
bool startsCluster(gunichar code, gunichar previous, bool first) {
  constexpr gunichar joiner = 0x200D;
  static constexpr gunichar joining[][2] = {{0x0300, 0x036F}, {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
                                            {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
                                            {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF}};
  if (first) return true;
  if (previous == joiner || code == joiner) return false;
  for (const auto& range : joining)
    if (code >= range[0] && code <= range[1]) return false;
  return true;
}

// The blanks a letter may be: the separators and the controls that move the pen without ink.
bool isBlank(gunichar code) {
  static constexpr gunichar blanks[][2] = {{0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085},
                                           {0x00A0, 0x00A0}, {0x1680, 0x1680}, {0x2000, 0x200A},
                                           {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F},
                                           {0x3000, 0x3000}};
  // The ranges are inclusive and are searched in order.
  for (const auto& range : blanks)
    if (code >= range[0] && code <= range[1]) return true;
  return false;
}

// The byte index of each letter's first byte: combining marks, variation selectors, skin tones and what a
// joiner binds stay with the letter before.
std::vector<int> clusterStarts(const std::string& text) {
  std::vector<int> starts;
  gunichar previous = 0;
  // The walk runs along c_str, so it stops at the first zero byte.
  for (const char* at = text.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    const gunichar code = g_utf8_get_char(at);
    if (startsCluster(code, previous, starts.empty())) starts.push_back(int(at - text.c_str()));
    previous = code;
  }
  return starts;
}

// A size whose letters alone would pass the largest picture: the type library cannot scale a face that far and
// would answer a blank picture as though it had set the words.
bool beyondLargest(double points) { return points > largestSide; }

// A Pango unit is 1/PANGO_SCALE of a pixel: 2048 units give 2.0 pixels.
double pixels(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

// Where each letter of a run begins in the picture, and where the run ends; all at the margin when the run
// could not be laid out.
TextPlacement placementOf(const std::string& text, PangoLayout* layout, double y, double lineHeight) {
  TextPlacement placement;
  // Top and bottom are shifted by the margin because rasterizeRuns draws each line at margin + y.
  placement.top = float(y + margin);
  placement.bottom = float(y + lineHeight + margin);
  // Without a layout the starts still come from the well-formed text, and each edge stays at the
  // margin because `at` keeps its zeroes.
  const std::string laid = layout != nullptr ? std::string(pango_layout_get_text(layout)) : wellFormed(text);
  for (const int start : clusterStarts(laid)) {
    PangoRectangle at{};
    if (layout != nullptr) pango_layout_index_to_pos(layout, start, &at);
    placement.edges.push_back(float(margin + pixels(at.x)));
    placement.spaces.push_back(isBlank(g_utf8_get_char(laid.c_str() + start)));
  }
  // The closing edge is the right side of the last letter, so edges holds one entry more than
  // spaces. For empty text or no layout it sits at the margin.
  PangoRectangle last{};
  if (layout != nullptr && !laid.empty()) {
    const char* lastLetter = g_utf8_find_prev_char(laid.c_str(), laid.c_str() + laid.size());
    pango_layout_index_to_pos(layout, int(lastLetter - laid.c_str()), &last);
  }
  placement.edges.push_back(float(margin + pixels(last.x + last.width)));
  return placement;
}

// The pixels a layout inks, measured from its left edge and its first line's baseline. Cairo draws each
// letter at a whole pixel, so every line's baseline lands on the row nearest it, and the box is taken from
// there.
struct InkBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Each line's ink is taken relative to its own baseline, then shifted by that baseline's distance
// below the first one, rounded to a whole row. For example, a baseline 19.6 px down gives row 20,
// and ink starting 14.3 px above it gives top 20 + floor(-14.3) = 5.
InkBox inkBoxOf(PangoLayout* layout) {
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  const int firstBaseline = pango_layout_iter_get_baseline(iter);
  std::optional<InkBox> box;
  do {
    PangoRectangle ink;
    pango_layout_iter_get_line_extents(iter, &ink, nullptr);
    // A line without ink does not widen the box; in a do-while, `continue` still reaches the
    // condition, so the next line is examined.
    if (ink.width <= 0 || ink.height <= 0) continue;
    const int baseline = pango_layout_iter_get_baseline(iter);
    const int row = int(std::floor(pixels(baseline - firstBaseline) + 0.5));
    const InkBox line{int(std::floor(pixels(ink.x))), row + int(std::floor(pixels(ink.y - baseline))),
                      int(std::ceil(pixels(ink.x + ink.width))),
                      row + int(std::ceil(pixels(ink.y + ink.height - baseline)))};
    box = box ? InkBox{std::min(box->left, line.left), std::min(box->top, line.top),
                       std::max(box->right, line.right), std::max(box->bottom, line.bottom)}
              : line;
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  // A layout that inks nothing gives a box of zeroes.
  return box.value_or(InkBox{});
}

// Where cairo_move_to puts a layout's top-left corner; the layout is borrowed, not owned.
struct PlacedLayout {
  PangoLayout* layout;
  double x;
  double y;
};

TextPicture draw(double width, double height, const std::vector<PlacedLayout>& layouts) {
  const int w = int(std::ceil(width));
  const int h = int(std::ceil(height));
  // An alpha-only surface, rounded up to whole pixels.
  SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_A8, w, h)};
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    logErr("%s: no %dx%d picture could be made for the words.\n", tag, w, h);
    return {};
  }
  {
    CairoPtr cairo{cairo_create(surface.get())};
    // Opaque white; on an A8 surface only the alpha lands, so each byte is coverage.
    cairo_set_source_rgba(cairo.get(), 1, 1, 1, 1);
    for (const PlacedLayout& placed : layouts) {
      cairo_move_to(cairo.get(), placed.x, placed.y);
      pango_cairo_show_layout(cairo.get(), placed.layout);
    }
  }
  cairo_surface_flush(surface.get());
  // Coverage is packed w bytes per row, while Cairo's stride may be wider, so the rows are copied
  // one at a time.
  TextPicture picture{std::uint32_t(w), std::uint32_t(h), std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h))};
  const unsigned char* rows = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int row = 0; row < h; ++row)
    std::memcpy(picture.coverage.data() + std::size_t(row) * std::size_t(w), rows + std::ptrdiff_t(row) * stride,
                std::size_t(w));
  return picture;
}

}  // namespace

// The mutex guards the font map, the context and facesLogged; both public rasterize calls hold it
// through layout and drawing.
struct PangoText::State {
  std::mutex mutex;
  FontMapPtr fontMap;
  ContextPtr context;
  // Requested face names already logged, so each name is logged once per rasterizer.
  std::set<std::string> facesLogged;

  // A layout of the text in the face, or none.
  LayoutPtr layOut(const std::string& text, const char* face, double points) {
    const TypeFace chosen = typeFaceFor(face);
    DescriptionPtr description = describe(chosen, points);
    logFaceOnce(face, chosen, description.get());
    LayoutPtr layout{pango_layout_new(context.get())};
    pango_layout_set_font_description(layout.get(), description.get());
    const std::string valid = wellFormed(text);
    pango_layout_set_text(layout.get(), valid.data(), int(valid.size()));
    return layout;
  }

  // A null face is logged under unnamedFace; the face Pango actually loads is described without
  // its size.
  void logFaceOnce(const char* face, const TypeFace& chosen, const PangoFontDescription* description) {
    const std::string name = face != nullptr ? face : unnamedFace;
    // insert fails for a name already present, which ends the call.
    if (!facesLogged.insert(name).second) return;
    FontPtr font{pango_font_map_load_font(fontMap.get(), context.get(), description)};
    DescriptionPtr found{font ? pango_font_describe(font.get()) : nullptr};
    if (found) pango_font_description_unset_fields(found.get(), PANGO_FONT_MASK_SIZE);
    char* foundName = found ? pango_font_description_to_string(found.get()) : nullptr;
    logOut("words: \"%s\" (%s) is set in %s\n", name.c_str(), chosen.named.c_str(),
           foundName != nullptr ? foundName : "no installed face");
    g_free(foundName);
  }
};

std::unique_ptr<TextRasterizer> PangoText::make(std::string& why) {
  auto state = std::make_unique<State>();
  state->fontMap.reset(pango_cairo_font_map_new());
  if (!state->fontMap) {
    why = "the type library (Pango) could not be started";
    return {};
  }
  state->context.reset(pango_font_map_create_context(state->fontMap.get()));
  if (!state->context) {
    why = "the type library (Pango) gave no context";
    return {};
  }
  // Grey anti-aliasing with hinting and hinted metrics off, so outlines and advances are not
  // snapped to the pixel grid.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(state->context.get(), options);
  cairo_font_options_destroy(options);
  // Probes that the default face loads at 12 points, so a missing face fails here instead of later
  // drawing blanks.
  DescriptionPtr plain = describe(typeFaceFor(""), 12);
  FontPtr font{pango_font_map_load_font(state->fontMap.get(), state->context.get(), plain.get())};
  if (!font) {
    why = "no installed typeface could be loaded";
    return {};
  }
  // Plain new, because the constructor is private.
  return std::unique_ptr<TextRasterizer>(new PangoText(std::move(state)));
}

PangoText::PangoText(std::unique_ptr<State> state) : state_(std::move(state)) {}

PangoText::~PangoText() = default;

TextPicture PangoText::rasterize(const std::string& text, double points, const char* face) {
  // The negated test also rejects NaN; empty text gives an empty picture.
  if (!(points > 0) || text.empty()) return {};
  if (beyondLargest(points)) {
    logErr("%s: \"%s\" at %.1f points is above the largest size, %.0f: not set.\n", tag, text.c_str(), points,
           largestSide);
    return {};
  }
  std::lock_guard lock(state_->mutex);
  LayoutPtr layout = state_->layOut(text, face, points);
  const InkBox ink = inkBoxOf(layout.get());
  // Ink spanning -1 to 99 gives 100 + 2 × 24 = 148 pixels.
  const double width = ink.right - ink.left + 2 * margin;
  const double height = ink.bottom - ink.top + 2 * margin;
  if (width > largestSide || height > largestSide) {
    logErr("%s: \"%s\" at %.1f points would be %.0fx%.0f texels: not set.\n", tag, text.c_str(), points, width,
           height);
    return {};
  }
  // The first baseline on a whole row, so that the drawing puts the ink where it was measured.
  const double firstBaseline = pixels(pango_layout_get_baseline(layout.get()));
  // Since ink.top is relative to the first baseline, drawing the layout's top at margin - ink.top
  // - firstBaseline puts that baseline on row margin - ink.top, a whole row. The top ink row then
  // lands on row margin.
  return draw(width, height, {{layout.get(), margin - ink.left, margin - ink.top - firstBaseline}});
}

TextPicture PangoText::rasterizeRuns(const std::vector<TextRun>& runs, const char* face,
                                     std::vector<TextPlacement>* placements) {
  // Cleared even when nothing is drawn.
  if (placements != nullptr) placements->clear();
  if (runs.empty()) return {};
  std::lock_guard lock(state_->mutex);
  std::vector<LayoutPtr> layouts;
  std::vector<PlacedLayout> lines;
  double y = 0;
  double widest = 0;
  for (const TextRun& run : runs) {
    // Runs with a non-positive or NaN size leave no placement and take no height.
    if (!(run.points > 0)) continue;
    // A size the type library cannot scale to is not laid out; its line is at least its size tall, which
    // passes the largest picture.
    const bool laidOut = !beyondLargest(run.points);
    LayoutPtr layout = laidOut ? state_->layOut(run.text, face, run.points) : nullptr;
    double lineHeight = laidOut ? 0 : std::ceil(run.points);
    // Only single-line layouts are kept; a dropped multi-line run keeps a line height of 0, while
    // a run too large to lay out keeps ceil(points).
    if (layout && pango_layout_get_line_count(layout.get()) == 1) {
      PangoRectangle logical;
      pango_layout_get_extents(layout.get(), nullptr, &logical);
      // Width comes from the logical extents, so spacing around the letters counts.
      widest = std::max(widest, pixels(logical.width));
      lineHeight = std::ceil(pixels(logical.height));
    } else {
      layout.reset();  // a line break makes more than one line: not a run
    }
    if (placements != nullptr) placements->push_back(placementOf(run.text, layout.get(), y, lineHeight));
    if (layout) lines.push_back({layout.get(), margin, margin + y});
    // layouts owns every layout until draw returns; lines holds only pointers to them.
    layouts.push_back(std::move(layout));
    // Heights of 20 and 31 put the second run at y = 20, and the picture becomes ceil(51 + 48) =
    // 99 tall.
    y += lineHeight;
  }
  // No drawable line, or no width, gives an empty picture.
  if (lines.empty() || !(widest > 0)) return {};
  const double width = std::ceil(widest + 2 * margin);
  const double height = std::ceil(y + 2 * margin);
  if (width > largestSide || height > largestSide) {
    logErr("%s: %zu lines would be %.0fx%.0f texels: not set.\n", tag, runs.size(), width, height);
    return {};
  }
  return draw(width, height, lines);
}

}  // namespace lum::os
