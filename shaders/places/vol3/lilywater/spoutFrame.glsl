// The first words of the frame's uniform block, at the binding SPOUT_FRAME_BINDING names.
layout(std430, set = 0, binding = SPOUT_FRAME_BINDING) readonly buffer SpoutFrame {
  float time, dt, frame, beats, width, height, aspect, pulse, capturePeak, low, mid, high;
} frame;

float frameAspect() { return frame.width / max(frame.height, 1.0); }
