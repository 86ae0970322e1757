// The one curve every picture takes from traced or lit light to the screen: nearly straight in the shade, easing
// into a soft shoulder so a bright glow keeps its colour instead of clipping to white.
#ifndef FILM_SHOULDER_GLSL
#define FILM_SHOULDER_GLSL

vec3 filmShoulder(vec3 light) {
  return clamp(light * (2.51 * light + 0.03) / (light * (2.43 * light + 0.59) + 0.14), 0.0, 1.0);
}

#endif
