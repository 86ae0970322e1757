#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The film developed for display: its colour in linear light as half floats, with what a half float cannot hold
// (not a number, below zero, past its largest value) made showable, and an opaque alpha.
layout(set = 0, binding = 96) uniform texture2D raysFilm;
layout(location = 0) out vec4 colour;
void main() {
  const vec3 film = texelFetch(raysFilm, ivec2(gl_FragCoord.xy), 0).rgb;
  const vec3 shown = mix(film, vec3(0.0), isnan(film));
  colour = vec4(clamp(shown, vec3(0.0), vec3(60000.0)), 1.0);
}
