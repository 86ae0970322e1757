#version 460
// One row of the valves' record for each moment of this frame: column j (0..31) holds how far jet j is open
// (16 jets on the inner ring, 16 on the outer), shaped from its valve's level by the phrase's figure at the
// moment's beat; column 32 the kick, 33 the beat's gap, and the fourth channel of every column the moment's
// beat, so that the water knows how long ago each row was written.
layout(std430, set = 0, binding = 16) readonly buffer TerminalFountain { float v[28]; } fountain;
layout(location = 0) out vec4 colour;

const float PI = 3.14159265;
const float kRingFloor = 0.15;

float figure(int shape, int jet, int ring, float beat, float level, float kick) {
  const float j = float(jet), phase = fract(beat);
  switch (shape) {
    case 0: return level;
    case 1: return level * step(fract(beat / 4.0 - j / 16.0), 0.25);
    case 2: return level * float((jet + int(floor(beat))) % 2 == 0);
    case 3: return level * float(int(floor(beat)) % 2 == ring);
    case 4: return level * exp(-4.0 * phase);
    case 5: return level * step(fract(beat / 4.0 + (ring == 0 ? j : -j) / 16.0), 0.3);
    case 6: return level * (0.5 + 0.5 * sin(2.0 * PI * (beat / 2.0 + j / 8.0)));
    case 7: return level * float((jet < 8) == (fract(beat / 4.0) < 0.5));
    case 8: return level * (0.6 + 0.4 * sin(PI * beat / 4.0));
    case 9: return level * 0.5 + kick * 0.5;
    case 10: return level * step(fract(beat / 8.0 + j / 16.0 + float(ring) * 0.5), 0.35);
    case 11: return level * float((jet / 4 + int(floor(beat))) % 4 == 0);
    default: return max(level, exp(-6.0 * phase));
  }
}

void main() {
  const int column = int(gl_FragCoord.x), row = int(gl_FragCoord.y);
  const float first = fountain.v[22], rows = max(fountain.v[23], 1.0);
  const float within = (mod(float(row) - first + 512.0, 512.0) + 0.5) / rows;
  const float beat = mix(fountain.v[20], fountain.v[21], clamp(within, 0.0, 1.0));
  const float kick = fountain.v[16];
  if (column >= 34) {
    colour = vec4(0.0, 0.0, 0.0, beat);
    return;
  }
  if (column >= 32) {
    colour = vec4(column == 32 ? kick : fountain.v[18], fountain.v[17], fountain.v[19], beat);
    return;
  }
  const int ring = column / 16, jet = column % 16;
  const float level = fountain.v[ring == 0 ? jet : (jet + 8) % 16];
  // While the music plays every jet runs at least a low stream, so both rings stand whole even where the jets'
  // bands are quiet; the figure and the bands raise each jet above it.
  const float shaped = clamp(figure(int(fountain.v[24]), jet, ring, beat, level, kick), 0.0, 1.0);
  const float open = fountain.v[17] > 0.5 ? max(shaped, kRingFloor) : 0.0;
  colour = vec4(open, 0.8 + 0.1 * fountain.v[25], float(ring), beat);
}
