// What the figure shaders read: the eye (position and the tangent of half its vertical field of view, the point
// it looks at and the picture's aspect), the picture's size and whether the facing guide is bound, the part
// drawn (its set, material and figure), then both figures' sixteen bones and the four tool frames in the hall.
struct FigureBlock {
  vec4 eye;
  vec4 lookAt;
  vec4 picture;
  ivec4 part;
  vec4 bones[2 * 16 * 3];
  vec4 tools[4 * 3];
};
