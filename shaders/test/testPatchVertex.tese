#version 460
// The evaluation stage of a tessellated test draw: spreads the patch's unit square over the picture.
layout(quads, fractional_even_spacing, ccw) in;
layout(location = 0) in uint patchNumber[];
void main() { gl_Position = vec4(gl_TessCoord.xy * 2.0 - 1.0 + float(patchNumber[0]) * 0.0, 0.0, 1.0); }
