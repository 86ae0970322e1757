#version 460
#extension GL_GOOGLE_include_directive : require
// The window seat's cat (thing 4) curled on its cushion, breathing with the two-beat swell (value 1), its head
// turned towards the newest bird (value 3) and its ears twitching on alternate beats (values 7 and 8); beyond
// the window (thing 1) the snowy evening, the feeder (thing 6) and the birds on its five perches (values 9 to 23).
#include "festiveLive.glsl"

const float kPi = 3.14159265;

// The cat in its own frame, seen across its front: true with its colour where this pixel shows it.
bool catAt(out vec3 drawn) {
  const vec3 size = thingSize(4);
  const float c = size.x / 0.24;
  const vec3 met = frontMet(4, 0.0);
  if (met.z <= 0.0) return false;
  const vec2 p = met.xy / c;
  const float breath = 1.0 + 0.06 * liveValue(1);
  const vec2 body = (p - vec2(0.0, 0.1)) / vec2(0.17, 0.1 * breath);
  const float turn = liveValue(3);
  const vec2 headAt = vec2(0.15 + 0.05 * sin(turn), 0.2 + 0.02 * liveValue(0));
  const vec2 head = (p - headAt) / 0.075;
  const vec2 earL = p - headAt - vec2(-0.04 + 0.02 * turn, 0.07 + 0.015 * liveValue(7));
  const vec2 earR = p - headAt - vec2(0.04 + 0.02 * turn, 0.07 + 0.015 * liveValue(8));
  const bool ear = (abs(earL.x) < 0.025 - earL.y * 0.6 && earL.y > -0.01 && earL.y < 0.04) ||
                   (abs(earR.x) < 0.025 - earR.y * 0.6 && earR.y > -0.01 && earR.y < 0.04);
  const float tailWave = sin(liveValue(5) * 3.0 + p.x * 12.0) * 0.02 * (0.3 + liveValue(0));
  const bool tail = p.x < -0.12 && p.x > -0.28 && abs(p.y - 0.03 - tailWave) < 0.02;
  if (dot(body, body) > 1.0 && dot(head, head) > 1.0 && !ear && !tail) return false;
  const float stripes = 0.5 + 0.5 * sin(p.x * 60.0 + p.y * 20.0);
  drawn = mix(vec3(0.42, 0.26, 0.12), vec3(0.62, 0.42, 0.22), stripes) * (0.7 + 0.3 * liveValue(0));
  if (dot(head, head) < 1.0 && abs(head.y - 0.1) < 0.12 && abs(abs(head.x - 0.3 * sin(turn)) - 0.4) < 0.12) {
    drawn = vec3(0.55, 0.62, 0.2);  // the eyes
  }
  return true;
}

bool birdAt(out vec3 drawn) {
  const vec3 feeder = thingSize(6);
  const vec3 foot = thingWorld(6, vec3(0.0));
  const vec3 f0 = seenAt(foot), f1 = seenAt(thingWorld(6, vec3(0.0, feeder.y, 0.0)));
  if (f0.z <= 0.0) return false;
  const float px = metresAPixel(f0.z);
  if (pixelsToSegment(f0.xy, f1.xy) < 0.02 / px) {
    drawn = vec3(0.12, 0.08, 0.05);
    return true;
  }
  const vec3 roof = thingWorld(6, vec3(0.0, feeder.y, 0.0));
  if (pixelsToSegment(seenAt(roof - vec3(0.18, 0.0, 0.0)).xy, seenAt(roof + vec3(0.18, 0.0, 0.0)).xy) < 0.04 / px) {
    drawn = vec3(0.6, 0.12, 0.08);
    return true;
  }
  const vec4 perches[5] = vec4[5](vec4(-0.29 * feeder.x, 0.034 + 0.5 * feeder.y, 0.4 * feeder.z, kPi),
                                  vec4(0.29 * feeder.x, 0.034 + 0.5 * feeder.y, 0.47 * feeder.z, 0.0),
                                  vec4(-0.47 * feeder.x, 0.034 + 0.5 * feeder.y, -0.08 * feeder.z, 0.0),
                                  vec4(0.47 * feeder.x, 0.034 + 0.5 * feeder.y, -0.02 * feeder.z, kPi),
                                  vec4(0.0, feeder.y + 0.04, 0.3 * feeder.z, kPi / 2.0));
  for (int k = 0; k < 5; ++k) {
    const float kind = liveValue(9 + 3 * k);
    if (kind < 0.5) continue;
    const float time = liveValue(10 + 3 * k), leaving = liveValue(11 + 3 * k);
    vec4 at = perches[k];
    if (leaving >= 0.0) {
      const float s = pow(min(leaving / 0.9, 1.0), 2.0);
      at.xz += vec2(1.4 * s * cos(at.w), s * (1.4 * sin(at.w) - 0.8));
      at.y += s * 0.6;
    } else if (time < 1.0) {
      const float b = 1.0 - max(time, 0.0);
      at.xz -= vec2(1.2 * b * b * cos(at.w), b * b * (1.2 * sin(at.w) + 0.9));
      at.y += b * 0.5;
    }
    const vec3 bird = seenAt(thingWorld(6, at.xyz));
    if (bird.z > 0.0 && pixelsToSegment(bird.xy, bird.xy) < max(0.035 / metresAPixel(bird.z), 1.5)) {
      drawn = kind < 1.5 ? vec3(0.75, 0.1, 0.08) : kind < 2.5 ? vec3(0.2, 0.3, 0.7) : kind < 3.5 ? vec3(0.5, 0.38, 0.22) : vec3(0.85, 0.7, 0.2);
      return true;
    }
  }
  return false;
}

void main() {
  vec3 drawn;
  if (catAt(drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  const vec3 size = thingSize(1);
  const vec3 met = frontMet(1, -size.z);
  if (met.z <= 0.0 || abs(met.x) > 0.5 * size.x || met.y < 0.64 || met.y > size.y) discard;
  const vec2 at = vec2(met.x / size.x + 0.5, (met.y - 0.64) / (size.y - 0.64));
  if (abs(fract(at.x * 3.0) - 0.5) > 0.47 || abs(at.y - 0.55) < 0.012 || at.y > 0.97 || at.x < 0.02 || at.x > 0.98) {
    colour = vec4(0.78, 0.74, 0.66, 1.0);
    return;
  }
  if (birdAt(drawn)) {
    colour = vec4(drawn, 1.0);
    return;
  }
  vec3 evening = mix(vec3(0.32, 0.38, 0.55), vec3(0.1, 0.12, 0.24), at.y);
  if (at.y < 0.2 + 0.03 * sin(at.x * 7.0)) evening = vec3(0.7, 0.74, 0.82) * (0.7 + at.y);
  float bright = 0.0;
  if (festiveFlake(liveValue(4) * 2.0, 0.2, sin(liveValue(5)) * 0.3, bright)) evening = vec3(0.85, 0.87, 0.92) * bright;
  colour = vec4(evening, 1.0);
}
