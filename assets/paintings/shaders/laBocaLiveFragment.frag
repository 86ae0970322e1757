#version 460
#extension GL_GOOGLE_include_directive : require
// Ze Zero's ships on the water, with every one of the waves they rock on.
#define LA_BOCA_WAVES 24
#include "laBocaLive.glsl"
