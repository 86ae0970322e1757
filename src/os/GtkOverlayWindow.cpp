/*
 * Puts overlay windows on screen over GTK: each is an unfocusable, click-through window whose
 * picture is built off-screen as a Cairo image surface in device pixels, either by `paint` (a
 * background with wrapped, centred text blocks) or by `putPixels` (the caller's premultiplied
 * words). Either surface is handed to `replaceContent`, which owns it and queues a redraw, and
 * `onDraw` copies it into the window scaled down by the widget's scale factor. `measure` and
 * `textCoverage` lay text out with Pango on surfaces of their own and never touch the window.
 * `showAt` and `showBelow` take device-pixel rectangles and place the window in the toolkit's
 * logical pixels.
 */
#include "os/GtkOverlayWindow.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

#include "os/GtkWindow.h"
#include "os/TypeFace.h"
#include "os/XWindowLimits.h"

namespace lum::os {
namespace {

// The caption and the curtain have class names of their own; the notice takes the name after the
// switch.
const char* className(OverlayRole role) {
  switch (role) {
    case OverlayRole::curtain:
      return "SonorelumeCurtain";
    case OverlayRole::caption:
      return "SonorelumeCaption";
    case OverlayRole::notice:
      break;
  }
  return "SonorelumeNotice";
}

void setColour(cairo_t* cr, std::uint32_t rgb) {
  // `rgb` is 0xRRGGBB: 0xFF8000 gives red 1.0, green 128/255 (about 0.5) and blue 0.
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// Grey-scale edges, as the overlays are drawn over any picture.
void useGreyEdges(cairo_t* cr) {
  // Cairo copies the options into the context, so they can be freed at once.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// A layout of `text` in the installed face standing in for the font's, sized in device pixels.
PangoLayout* layoutFor(cairo_t* cr, const OverlayFont& font, const std::string& text) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* description = pango_font_description_new();
  const TypeFace face = typeFaceFor(font.face.c_str());
  pango_font_description_set_family(description, face.family.c_str());
  pango_font_description_set_weight(description, static_cast<PangoWeight>(font.weight));
  // Sizes go to Pango in its units: a pixelHeight of 20 becomes 20 * PANGO_SCALE, and zero or less
  // becomes one pixel.
  pango_font_description_set_absolute_size(description, std::max(1, font.pixelHeight) * double(PANGO_SCALE));
  pango_layout_set_font_description(layout, description);
  pango_font_description_free(description);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

// Lines broken between words to fit the width and centred.
void wrapCentred(PangoLayout* layout, std::int32_t width) {
  // A width under one pixel becomes one; a word alone wider than the line is broken between
  // characters.
  pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
}

// A scratch drawing context for measuring.
struct Scratch {
  // A 1x1 surface is enough, as a layout is measured without drawing; the same font options as the
  // painted text keep the sizes alike.
  Scratch() : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr(cairo_create(surface)) {
    useGreyEdges(cr);
  }
  ~Scratch() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  cairo_surface_t* surface;
  cairo_t* cr;
};

// The caption's windows change their outline with each place's name. A window manager frames a window of its
// own and follows a new outline only when it gets to it: without a compositor the frame showed the last name's
// pixels under the new name's outline until the program next painted, half a second on a place's first
// picture. The caption is not framed; it stands above the picture without the manager and lasts seconds.
GtkWindowType windowTypeFor(OverlayRole role) {
  return role == OverlayRole::caption ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL;
}

}  // namespace

GtkOverlayWindow::GtkOverlayWindow(GtkWidget* owner, OverlayRole role) {
  window_ = gtk_window_new(windowTypeFor(role));
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_window_set_skip_taskbar_hint(window, TRUE);
  gtk_window_set_skip_pager_hint(window, TRUE);
  gtk_window_set_accept_focus(window, FALSE);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_window_set_resizable(window, TRUE);
  if (owner != nullptr) gtk_window_set_transient_for(window, GTK_WINDOW(owner));
  GdkScreen* screen = gtk_widget_get_screen(window_);
  // Both a running compositor and an RGBA visual are needed; without either the window falls back
  // to shaping.
  composited_ = gdk_screen_is_composited(screen) && gdk_screen_get_rgba_visual(screen) != nullptr;
  if (composited_) gtk_widget_set_visual(window_, gdk_screen_get_rgba_visual(screen));
  gtk_widget_set_app_paintable(window_, TRUE);
  g_signal_connect(window_, "draw", G_CALLBACK(onDraw), this);
  // Realized now, so the GdkWindow exists for the class hint and the input shape before the window
  // first shows.
  gtk_widget_realize(window_);
  GdkWindow* gdk = gtk_widget_get_window(window_);
  setClassHint(gdk, className(role));
  // Clicks go to the picture below.
  cairo_region_t* nothing = cairo_region_create();
  gdk_window_input_shape_combine_region(gdk, nothing, 0, 0);
  cairo_region_destroy(nothing);
}

GtkOverlayWindow::~GtkOverlayWindow() {
  gtk_widget_destroy(window_);
  // The surface is freed after the window; with null, `replaceContent` queues no draw.
  replaceContent(nullptr);
}

// Never below 1, as positions and sizes are divided by it.
int GtkOverlayWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(window_)); }

void GtkOverlayWindow::replaceContent(cairo_surface_t* content) {
  // Takes ownership of `content`, freeing the surface it replaces.
  if (content_ != nullptr) cairo_surface_destroy(content_);
  content_ = content;
  if (content_ != nullptr) gtk_widget_queue_draw(window_);
}

TextSize GtkOverlayWindow::measure(const OverlayFont& font, const std::string& text, std::int32_t wrapWidth) const {
  Scratch scratch;
  PangoLayout* layout = layoutFor(scratch.cr, font, text);
  // A wrap width of zero or less measures the text on its natural lines.
  if (wrapWidth > 0) wrapCentred(layout, wrapWidth);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return {width, height};
}

std::vector<std::uint8_t> GtkOverlayWindow::textCoverage(const OverlayFont& font, const std::string& text,
                                                         std::int32_t width, std::int32_t height,
                                                         const ScreenRect& box) const {
  // A size of zero or less gives an empty coverage.
  if (width <= 0 || height <= 0) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  cairo_t* cr = cairo_create(surface);
  useGreyEdges(cr);
  PangoLayout* layout = layoutFor(cr, font, text);
  // One line, cut with an ellipsis at the box's width and clipped to the box.
  pango_layout_set_width(layout, static_cast<int>(std::max<std::int64_t>(1, box.width())) * PANGO_SCALE);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  cairo_rectangle(cr, box.left, box.top, static_cast<double>(box.width()), static_cast<double>(box.height()));
  cairo_clip(cr);
  cairo_move_to(cr, box.left, box.top);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // Cairo may pad each row past `width`, so rows are copied one at a time, leaving the padding
  // behind.
  std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                data + static_cast<std::ptrdiff_t>(y) * stride, static_cast<std::size_t>(width));
  cairo_surface_destroy(surface);
  return coverage;
}

void GtkOverlayWindow::paint(const OverlayScene& scene) {
  // An empty scene paints nothing and the old picture stays.
  if (scene.width <= 0 || scene.height <= 0) return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, scene.width, scene.height);
  cairo_t* cr = cairo_create(surface);
  useGreyEdges(cr);
  setColour(cr, scene.background);
  cairo_paint(cr);
  for (const OverlayTextBlock& block : scene.texts) {
    // Empty text and zero-width boxes are skipped; a negative height clips to nothing.
    if (block.text.empty() || block.rect.width() <= 0) continue;
    // Saved and restored so each block's clip does not narrow the next one's.
    cairo_save(cr);
    cairo_rectangle(cr, block.rect.left, block.rect.top, static_cast<double>(block.rect.width()),
                    static_cast<double>(std::max<std::int64_t>(0, block.rect.height())));
    cairo_clip(cr);
    PangoLayout* layout = layoutFor(cr, block.font, block.text);
    wrapCentred(layout, static_cast<std::int32_t>(block.rect.width()));
    setColour(cr, block.colour);
    cairo_move_to(cr, block.rect.left, block.rect.top);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  // The painted scene is opaque over its whole area, so any shape a picture of pixels set is taken
  // off.
  if (!composited_) gdk_window_shape_combine_region(gtk_widget_get_window(window_), nullptr, 0, 0);
  replaceContent(surface);
}

void GtkOverlayWindow::putPixels(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels) {
  // The pixel count must match `width` times `height` exactly, or the call does nothing.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Flushed before writing straight into its data and marked dirty after, as Cairo asks of direct
  // writes.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Cairo's ARGB32 is premultiplied, one native-endian 32-bit word a pixel: the same words as BGRA bytes here.
  for (std::int32_t y = 0; y < height; ++y)
    std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride,
                pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                static_cast<std::size_t>(width) * 4);
  cairo_surface_mark_dirty(surface);
  // Without a compositor the alpha is not blended: the window keeps only its more-than-half-covered pixels, so
  // that the picture, not black, shows round the letters.
  if (!composited_) {
    cairo_region_t* covered = gdk_cairo_region_create_from_surface(surface);
    gdk_window_shape_combine_region(gtk_widget_get_window(window_), covered, 0, 0);
    cairo_region_destroy(covered);
  }
  replaceContent(surface);
}

void GtkOverlayWindow::showAt(const ScreenRect& rect, bool raise) {
  const bool visible = gtk_widget_get_visible(window_);
  // The caption is shown again every frame while it fades: only a new place is asked of the display.
  if (!visible || !(rect == shownRect_)) {
    // `rect` is in device pixels and the toolkit places windows in logical ones: at scale 2, a
    // left edge of 301 becomes 150.
    const int s = scale();
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_move(window, windowEdge(rect.left / s), windowEdge(rect.top / s));
    gtk_window_resize(window, windowSide(rect.width() / s), windowSide(rect.height() / s));
    // Remembered in device pixels, so a repeat of the same rectangle skips the move and resize.
    shownRect_ = rect;
  }
  if (!visible) gtk_widget_show(window_);
  // Raised even when already shown, whenever the caller asks.
  if (raise) gdk_window_raise(gtk_widget_get_window(window_));
}

void GtkOverlayWindow::showBelow(const ScreenRect& rect, const OverlayWindow& above) {
  showAt(rect, false);
  // Restacked only under another visible GTK overlay; otherwise the window is just shown,
  // unraised.
  const auto* other = dynamic_cast<const GtkOverlayWindow*>(&above);
  if (other != nullptr && gtk_widget_get_visible(other->window_))
    gdk_window_restack(gtk_widget_get_window(window_), gtk_widget_get_window(other->window_), FALSE);
}

void GtkOverlayWindow::hide() { gtk_widget_hide(window_); }

void GtkOverlayWindow::setOpacity(double opacity) {
  opacity = std::clamp(opacity, 0.0, 1.0);
  // Set only on a change, so a repeated opacity sends no new request.
  if (opacity != gtk_widget_get_opacity(window_)) gtk_widget_set_opacity(window_, opacity);
}

gboolean GtkOverlayWindow::onDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  const auto& self = *static_cast<GtkOverlayWindow*>(data);
  // SOURCE replaces the window's pixels, alpha included, instead of blending over what was drawn
  // before.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  if (self.content_ == nullptr) {
    // Without content the window is wholly transparent.
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    return TRUE;
  }
  const double s = self.scale();
  // The content is in device pixels and the context in logical units: at scale 2 a 400-pixel
  // surface covers 200 units, one content pixel to each device pixel.
  cairo_scale(cr, 1 / s, 1 / s);
  cairo_set_source_surface(cr, self.content_, 0, 0);
  cairo_paint(cr);
  return TRUE;
}

}  // namespace lum::os
