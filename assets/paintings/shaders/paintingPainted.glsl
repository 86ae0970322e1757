// What the painted fragments share: the frame's lamp groups weighed and added as the compose pass adds them, and
// inside the painted thing's box its painted area, lit by the light the traced picture shows falling there. The
// person's own picture is shown on it when one is given; until then each painting paints its own canvas.
#include "chosenPictureSpot.glsl"
#include "filmShoulder.glsl"
layout(std430, set = 0, binding = 16) readonly buffer ComposeUniforms {
  vec4 head;        // exposure, 1, named groups, group count
  vec4 weights[4];  // the sixteen lamp groups' weights
  vec4 box;         // the painted area's box in pixels: x0, y0, x1, y1
  vec4 blend;       // the painted area's width over its height, 3, whether it has a box, its turn
  vec4 painted[2];  // the picture's source, its fade, and the pair of live values; the video's rectangle
  vec4 farLight;
} block;
layout(set = 0, binding = 96) uniform texture2D groupPictures[16];
layout(set = 0, binding = 144) uniform texture2D personsPicture;
layout(set = 0, binding = 145) uniform texture2D personsPrevious;  // the picture the one coming in replaces
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// The painting's own canvas at (0..1 across, 0..1 down) of its painted area, `aspect` wide to 1 high.
vec3 paintedCanvas(vec2 at, float aspect, float turn);

vec3 groupsLight() {
  const int groups = clamp(int(block.head.w), 1, 16), named = clamp(int(block.head.z), 0, groups);
  vec3 hours = vec3(0.0), light = vec3(0.0);
  for (int g = 0; g < groups; ++g) {
    const float weight = block.weights[g / 4][g % 4];
    if (weight == 0.0) continue;
    const vec3 picture = texture(sampler2D(groupPictures[g], linearSampler), pictureCoordinate).rgb;
    if (g < named) {
      hours += weight * picture;
    } else {
      light += weight * picture;
    }
  }
  return (light + hours / float(max(named, 1))) * block.head.x;
}

void paintedPass() {
  vec3 light = groupsLight();
  const vec4 box = block.box;
  if (block.blend.z > 0.5 && box.z > box.x && box.w > box.y) {
    const vec2 at = (gl_FragCoord.xy - box.xy) / (box.zw - box.xy);
    if (all(greaterThanEqual(at, vec2(0.0))) && all(lessThanEqual(at, vec2(1.0)))) {
      // The traced box stands for a pale canvas: its brightness there is the light the painting gets.
      const float falling = dot(light, vec3(0.2126, 0.7152, 0.0722)) / 0.55;
      // A video shows the part of its frame the film fills; a picture coming in fades in over the one before.
      const vec2 shown =
          block.painted[0].x > 1.5 ? block.painted[1].xy + at * block.painted[1].zw : chosenPictureSpot(at);
      vec4 persons = texture(sampler2D(personsPicture, linearSampler), shown);
      if (block.painted[0].y > 0.0) {
        persons = mix(texture(sampler2D(personsPrevious, linearSampler), shown), persons, block.painted[0].y);
      }
      const float aspect = block.blend.x > 0.0 ? block.blend.x : 1.0;
      const vec3 canvas = mix(paintedCanvas(at, aspect, block.blend.w), persons.rgb, clamp(persons.a, 0.0, 1.0));
      light = canvas * falling;
    }
  }
  colour = vec4(filmShoulder(light), 1.0);
}
