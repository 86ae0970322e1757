#version 460
#extension GL_GOOGLE_include_directive : require
// The calendar page on the night office's wall: a dark band with the month across its top, then the weeks in
// rows of seven days, Sundays in red, and the day that runs circled.
#include "paintingPainted.glsl"

vec3 paintedCanvas(vec2 at, float aspect, float turn) {
  const vec3 paper = vec3(0.93, 0.9, 0.82), ink = vec3(0.16, 0.15, 0.14), red = vec3(0.7, 0.14, 0.1);
  if (at.y < 0.2) {
    const float letters = step(0.5, fract(at.x * 22.0)) * step(0.06, at.y) * step(at.y, 0.14);
    return mix(vec3(0.2, 0.22, 0.3), paper, letters * step(0.25, at.x) * step(at.x, 0.75));
  }
  const vec2 grid = vec2(at.x * 7.0, (at.y - 0.24) / 0.76 * 5.0);
  if (grid.y < 0.0) return paper;
  const vec2 cell = floor(grid), inCell = fract(grid);
  const float day = cell.y * 7.0 + cell.x;
  const vec3 figures = cell.x > 5.5 ? red : ink;
  // Each day's number as two short strokes near its cell's top corner.
  const float number = step(abs(inCell.y - 0.28), 0.1) * (step(abs(inCell.x - 0.3), 0.06) + step(abs(inCell.x - 0.45), 0.06) * step(9.5, day));
  vec3 c = mix(paper, figures, clamp(number, 0.0, 1.0));
  const float rule = step(inCell.y, 0.03) + step(inCell.x, 0.02);
  c = mix(c, vec3(0.7, 0.68, 0.62), clamp(rule, 0.0, 1.0));
  const float today = floor(fract(turn) * 31.0);
  if (abs(day - today) < 0.5) c = mix(c, red, smoothstep(0.06, 0.0, abs(length((inCell - 0.4) * vec2(aspect / 7.0 * 5.0 / 0.76, 1.0)) - 0.3)));
  return c;
}

void main() { paintedPass(); }
