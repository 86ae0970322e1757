#version 460
#extension GL_GOOGLE_include_directive : require
// This painting's guides for the smoothing of its lamp groups, from its own scene.
#define DIORAMA_GUIDE
#define PAINTING_OWN_SCENE
#define PAINTING_SCENE_LAMP
#include "paintingDiorama.glsl"
#include "copperKitchenScene.glsl"
void main() { dioramaGuide(); }
