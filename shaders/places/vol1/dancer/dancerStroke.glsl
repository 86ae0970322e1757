// What the dancer's two stages share: one corner of a stroke's quad as the processor writes it, in portrait
// pixels with y down.
struct DancerVertex {
  vec2 corner;
  vec2 start;
  vec2 end;
  vec2 radii;
  vec4 colour;
};
