// The cousins' frame block (define HAIR_BLOCK_BINDING first: 0 for the vertex stage, 16 for the fragment stage):
// the frame's own words, and the words the place writes for each head and each piece of the room.
layout(std430, set = 0, binding = HAIR_BLOCK_BINDING) readonly buffer HairBlock { float words[552]; } hair;

float hairTime() { return hair.words[0]; }
vec2 hairPictureSize() { return vec2(max(hair.words[4], 1.0), max(hair.words[5], 1.0)); }
float hairLow() { return hair.words[9]; }
float hairPerGuide() { return hair.words[30]; }
vec3 hairDeepColour() { return vec3(hair.words[33], hair.words[34], hair.words[35]); }
vec3 hairColour() { return vec3(hair.words[36], hair.words[37], hair.words[38]); }
uint hairFirstPoint() { return uint(hair.words[39] + 0.5); }
float hairHeadIndex() { return hair.words[40]; }
float hairLampWidth() { return hair.words[41]; }
bool hairLampReady() { return hair.words[42] > 0.5; }
float hairFirstDraw() { return hair.words[43]; }
float hairThickness() { return hair.words[44]; }
float hairFactor() { return hair.words[46]; }

mat4 hairWords4x4(int first) {
  mat4 m;
  for (int c = 0; c < 4; ++c) {
    m[c] = vec4(hair.words[first + 4 * c], hair.words[first + 4 * c + 1], hair.words[first + 4 * c + 2],
                hair.words[first + 4 * c + 3]);
  }
  return m;
}

// The clip matrix of what is drawn: the camera, or the camera times the piece's or the head's placing.
mat4 hairClip() { return hairWords4x4(48); }
// The piece of the room's own placing in the world.
mat4 hairModel() { return hairWords4x4(504); }
vec3 hairEye() { return vec3(hair.words[64], hair.words[65], hair.words[66]); }
// The pieces a hair is drawn in along its guide: 12, or fewer and longer where the place asks for less work.
uint hairPiecesAHair() { return hair.words[67] >= 1.0 ? uint(hair.words[67] + 0.5) : 12u; }
// A draw takes the hair of every this-many guide of the 1,440: 1, 2 for the body under the hair, or more where the
// place asks for less work.
uint hairGuideStride() { return hair.words[68] >= 1.0 ? uint(hair.words[68] + 0.5) : 1u; }

// Where the light comes from, towards the light: the screen's glow in front of the audience, and a warm lamp
// hanging high behind them.
const vec3 kHairScreenLight = vec3(0.0, 0.32, -0.95);
const vec3 kHairLampLight = vec3(0.28, 0.86, 0.43);
const vec3 kHairLampColour = vec3(1.0, 0.78, 0.52);
