#version 460
#extension GL_GOOGLE_include_directive : require
// The clerk's pane: 1 where the ticket window's glass is the nearest surface, 0 where anything else is; each of
// the four passes writes one channel, drawn at its own sub-pixel offset, so the four together tell how much of
// the pixel the glass covers.
#define DEPARTURE_DRAW_BINDING 18
#include "departureDrawnMeets.glsl"
layout(location = 0) out vec4 cover;
void main() { cover = vec4(mapsDraw.material == kTicketGlass ? 1.0 : 0.0); }
