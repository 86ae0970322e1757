#version 460
// The sheet: a grid of cells (words 464 and 465 across and down), two triangles a cell, formed from the vertex
// index alone, over the whole picture. Each vertex is moved by the warp field (vertex picture slot 0), read
// texel by texel and blended by hand, since a floating-point field may not be filtered by the graphics.
layout(std430, set = 0, binding = 0) readonly buffer MorphBlock { float words[552]; } morph;
layout(set = 0, binding = 32) uniform texture2D warpField;
layout(set = 0, binding = 161) uniform sampler fieldNearest;
layout(location = 0) out vec2 sheetCoordinate;
layout(location = 1) out vec3 pullAndHold;

const ivec2 kCorners[6] = ivec2[](ivec2(0, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 0), ivec2(1, 1), ivec2(0, 1));

vec3 fieldAt(ivec2 texel, ivec2 size) {
  return texelFetch(sampler2D(warpField, fieldNearest), clamp(texel, ivec2(0), size - 1), 0).xyz;
}

void main() {
  const int across = max(int(morph.words[464]), 1);
  const int down = max(int(morph.words[465]), 1);
  const int cell = gl_VertexIndex / 6;
  const ivec2 corner = ivec2(cell % across, cell / across) + kCorners[gl_VertexIndex % 6];
  // The sheet reaches a little past the picture's edges, so a pull never shows the ground behind it.
  const vec2 uv = mix(vec2(-0.08), vec2(1.08), vec2(corner) / vec2(across, down));

  const ivec2 size = textureSize(sampler2D(warpField, fieldNearest), 0);
  const vec2 at = uv * vec2(size) - 0.5;
  const ivec2 base = ivec2(floor(at));
  const vec2 f = at - vec2(base);
  const vec3 field = mix(mix(fieldAt(base, size), fieldAt(base + ivec2(1, 0), size), f.x),
                         mix(fieldAt(base + ivec2(0, 1), size), fieldAt(base + ivec2(1, 1), size), f.x), f.y);
  const float aspect = max(morph.words[6], 0.001);
  // The field's pull is in sheet units with y up; the picture runs from the top.
  const vec2 moved = uv + vec2(field.x / aspect, -field.y);
  gl_Position = vec4(moved.x * 2.0 - 1.0, 1.0 - moved.y * 2.0, 0.0, 1.0);
  sheetCoordinate = uv;
  pullAndHold = field;
}
