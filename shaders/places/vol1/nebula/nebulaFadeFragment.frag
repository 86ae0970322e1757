#version 460
// Dims the trail: drawn with ordinary blending, black at the share of the settle fraction (word 445), so that
// the trail keeps 1 − s of itself each frame and holds still while the time stands still.
layout(std430, set = 0, binding = 16) readonly buffer NebulaBlock { float words[552]; } nebula;
layout(location = 0) out vec4 colour;
void main() { colour = vec4(0.0, 0.0, 0.0, clamp(nebula.words[445], 0.0, 1.0)); }
