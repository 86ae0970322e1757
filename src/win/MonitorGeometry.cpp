/*
 * Turns display-server monitor records into MonitorInfo and places the window with plain rectangle
 * arithmetic. Sizes are worked in 64-bit integers and clamped to the int32 range only when a Rect
 * is built; a DPI of 0 counts as 96, and an empty work area yields to the bounds. startRect leads
 * to fitToMonitors, which keeps a rectangle withinUsableAreas accepts, else slides it or falls
 * back on centredOnMonitor.
 */
#include "win/MonitorGeometry.h"

#include <algorithm>
#include <limits>

namespace lum::win {
namespace {

constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();

std::int32_t clampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp(value, int32Min, int32Max));
}

std::int64_t dpiOrDefault(std::uint32_t dpi) { return dpi == 0 ? 96 : dpi; }

const Rect& usableArea(const MonitorInfo& monitor) {
  return monitor.workArea.empty() ? monitor.bounds : monitor.workArea;
}

// Whether every point of the rectangle lies on some monitor's usable area. The rectangle is cut along every
// edge of the areas it meets; each piece then lies wholly inside an area or wholly outside all of them.
bool withinUsableAreas(const Rect& rect, const std::vector<MonitorInfo>& monitors) {
  std::vector<Rect> shared;
  // The grid's edges are rect's own plus those of each part it shares with a usable area. Two
  // side-by-side areas under rect add a third x edge, giving two pieces, each inside one area; a
  // gap between them leaves a piece no part covers.
  std::vector<std::int32_t> xs{rect.left, rect.right};
  std::vector<std::int32_t> ys{rect.top, rect.bottom};
  for (const MonitorInfo& m : monitors) {
    const Rect part = intersection(rect, usableArea(m));
    if (part.empty()) continue;
    shared.push_back(part);
    xs.insert(xs.end(), {part.left, part.right});
    ys.insert(ys.end(), {part.top, part.bottom});
  }
  for (std::vector<std::int32_t>* edges : {&xs, &ys}) {
    std::sort(edges->begin(), edges->end());
    edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
  }
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      const Rect piece{xs[i], ys[j], xs[i + 1], ys[j + 1]};
      const bool covered = std::any_of(shared.begin(), shared.end(), [&piece](const Rect& part) {
        return part.left <= piece.left && part.top <= piece.top && part.right >= piece.right &&
               part.bottom >= piece.bottom;
      });
      // A rect meeting no area keeps only its own edges, so its single piece is uncovered and the
      // answer is false.
      if (!covered) return false;
    }
  }
  return true;
}

// The rectangle moved the least that puts it inside the area, which it fits.
Rect slidInto(const Rect& rect, const Rect& area) {
  // Each axis is shifted on its own: by how far the low edge falls short of the area, else by how
  // far the high edge runs past it.
  const auto shift = [](std::int64_t low, std::int64_t high, std::int64_t areaLow, std::int64_t areaHigh) {
    if (low < areaLow) return areaLow - low;
    return high > areaHigh ? areaHigh - high : std::int64_t{0};
  };
  const std::int64_t dx = shift(rect.left, rect.right, area.left, area.right);
  const std::int64_t dy = shift(rect.top, rect.bottom, area.top, area.bottom);
  return {clampToInt32(rect.left + dx), clampToInt32(rect.top + dy), clampToInt32(rect.right + dx),
          clampToInt32(rect.bottom + dy)};
}

}  // namespace

std::vector<MonitorInfo> monitorInfos(const std::vector<os::MonitorDescription>& monitors) {
  std::vector<MonitorInfo> infos;
  infos.reserve(monitors.size());
  for (const os::MonitorDescription& m : monitors) {
    // A scale below 1 is taken as 1, so a scale of 2 gives 192 DPI.
    infos.push_back({m.name, m.bounds, m.workArea, static_cast<std::uint32_t>(96 * std::max(1, m.scale)),
                     m.primary});
  }
  return infos;
}

std::int64_t scaleFrom96(std::int64_t value, std::uint32_t dpi) {
  // The +48 rounds half up: 101 at 144 DPI is 151.5, which becomes 152.
  return std::min((value * dpiOrDefault(dpi) + 48) / 96, int32Max);
}

Rect intersection(const Rect& a, const Rect& b) {
  const Rect shared{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
  return shared.empty() ? Rect{} : shared;
}

std::int64_t overlapArea(const Rect& a, const Rect& b) {
  const Rect shared = intersection(a, b);
  return shared.width() * shared.height();
}

int monitorOverlappingMost(const std::vector<MonitorInfo>& monitors, const Rect& rect) {
  if (monitors.empty()) return -1;
  int best = -1;
  // bestArea starts at 0, so a monitor is picked here only for a positive overlap; an empty rect
  // meets none and falls through to the primary.
  std::int64_t bestArea = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const std::int64_t area = overlapArea(monitors[i].bounds, rect);
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i);
    }
  }
  if (best >= 0) return best;
  const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorInfo& m) { return m.primary; });
  return primary != monitors.end() ? static_cast<int>(primary - monitors.begin()) : 0;
}

int monitorNamed(const std::vector<MonitorInfo>& monitors, const std::string& name) {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    if (monitors[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int monitorIndexFor(const std::vector<MonitorInfo>& monitors, const std::string& name, const Rect& rect) {
  const int named = monitorNamed(monitors, name);
  return named >= 0 ? named : monitorOverlappingMost(monitors, rect);
}

Rect unionOfMonitors(const std::vector<MonitorInfo>& monitors) {
  Rect all;
  bool any = false;
  for (const MonitorInfo& m : monitors) {
    // The first non-empty bounds seed the union, so the default Rect's origin never stretches it.
    if (m.bounds.empty()) continue;
    all = any ? Rect{std::min(all.left, m.bounds.left), std::min(all.top, m.bounds.top),
                     std::max(all.right, m.bounds.right), std::max(all.bottom, m.bounds.bottom)}
              : m.bounds;
    any = true;
  }
  return all;
}

Rect centredOnMonitor(const MonitorInfo& monitor, const FrameInsets& insets, std::int64_t width96,
                      std::int64_t height96) {
  const std::int64_t d = dpiOrDefault(monitor.dpi);
  std::int64_t cw = scaleFrom96(std::max<std::int64_t>(width96, 480), monitor.dpi);
  std::int64_t ch = scaleFrom96(std::max<std::int64_t>(height96, 270), monitor.dpi);
  const Rect& area = usableArea(monitor);
  const std::int64_t aw = area.width();
  const std::int64_t ah = area.height();
  const std::int64_t fw = std::int64_t{insets.left} + insets.right;
  const std::int64_t fh = std::int64_t{insets.top} + insets.bottom;
  // Shrinking happens only when the client size overflows the area inside the frame. Comparing ch
  // × free width with cw × free height compares aspects without division: 1280 × 720 in a
  // frameless 1024 × 768 area gives 737280 < 983040, so width limits it and the client becomes
  // 1024 × 576.
  if (aw > fw && ah > fh && (aw - fw < cw || ah - fh < ch)) {
    const std::int64_t a = ch * (aw - fw);
    const std::int64_t b = cw * (ah - fh);
    if (a < b) {
      ch = a / cw;
      cw = aw - fw;
    } else {
      cw = b / ch;
      ch = ah - fh;
    }
  }
  // The 480 × 270 floor, scaled to the DPI, is applied after shrinking, so the window may end up
  // larger than the area; it is then pinned to the area's top-left instead of centred.
  const std::int64_t w = fw + std::max(cw, (480 * d + 48) / 96);
  const std::int64_t h = fh + std::max(ch, (270 * d + 48) / 96);
  const std::int64_t x = aw < w ? area.left : area.left + (aw - w) / 2;
  const std::int64_t y = ah < h ? area.top : area.top + (ah - h) / 2;
  return {clampToInt32(x), clampToInt32(y), clampToInt32(x + w), clampToInt32(y + h)};
}

Rect fitToMonitors(const Rect& rect, std::uint32_t dpi, const FrameInsets& insets,
                   const std::vector<MonitorInfo>& monitors) {
  if (monitors.empty()) return rect;
  if (!rect.empty() && withinUsableAreas(rect, monitors)) return rect;
  const MonitorInfo& target = monitors[static_cast<std::size_t>(monitorOverlappingMost(monitors, rect))];
  const Rect& area = usableArea(target);
  // A rect that meets no monitor gets the primary as target; it is then never slid but rebuilt at
  // its own picture size.
  const bool onTarget = overlapArea(target.bounds, rect) > 0;
  if (!rect.empty() && onTarget && rect.width() <= area.width() && rect.height() <= area.height()) {
    return slidInto(rect, area);
  }
  // The picture size is the rect less the frame insets, turned back to 96 DPI with rounding: 1920
  // pixels at 192 DPI give (184320 + 96) / 192 = 960. A size that is not positive falls back on
  // 1280 × 720.
  const std::int64_t w = std::int64_t{rect.right} - (std::int64_t{rect.left} + insets.left + insets.right);
  const std::int64_t h = std::int64_t{rect.bottom} - rect.top - insets.top - insets.bottom;
  std::int64_t width96 = 1280;
  std::int64_t height96 = 720;
  if (w > 0 && h > 0) {
    const std::int64_t d = dpiOrDefault(dpi);
    width96 = std::min((w * 96 + d / 2) / d, int32Max);
    height96 = std::min((h * 96 + d / 2) / d, int32Max);
  }
  return centredOnMonitor(target, insets, width96, height96);
}

StartPlace startRect(const WindowPlacement& placement, const std::vector<MonitorInfo>& monitors,
                     const FrameInsets& insets) {
  if (monitors.empty()) return {};
  const Rect saved = placement.window();
  if (saved.empty()) {
    // An empty saved rect overlaps nothing, so this picks the primary monitor, else the first.
    const int index = monitorOverlappingMost(monitors, saved);
    return {centredOnMonitor(monitors[static_cast<std::size_t>(index)], insets, 1280, 720), index};
  }
  const Rect kept = fitToMonitors(saved, placement.dpi, insets, monitors);
  // The monitor is worked out again from the rect actually used, which may have moved.
  return {kept, monitorOverlappingMost(monitors, kept)};
}

double refreshRateFromMilliHz(int milliHz) {
  if (milliHz <= 0) return 0;
  // A fractional rate is given as is: 59940 gives 59.94.
  if (milliHz % 1000 != 0) return milliHz / 1000.0;
  const int whole = milliHz / 1000;
  if (whole < 2) return 0;
  // 59000 becomes 60000 / 1001, about 59.94.
  if (whole == 29 || whole == 59 || whole == 119 || whole == 239) return (whole * 1000 + 1000) / 1001.0;
  return whole;
}

double monitorRefreshRate(const std::vector<os::MonitorDescription>& monitors, const std::string& name) {
  for (const os::MonitorDescription& m : monitors) {
    if (m.name == name) return refreshRateFromMilliHz(m.refreshMilliHz);
  }
  return 0;
}

}  // namespace lum::win
