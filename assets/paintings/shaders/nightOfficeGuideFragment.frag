#version 460
#extension GL_GOOGLE_include_directive : require
// This painting's guides for the smoothing of its lamp groups, from its own scene.
#define DIORAMA_GUIDE
#define PAINTING_OWN_SCENE
#define PAINTING_SCENE_LAMP
#define PAINTING_SCENE_FAR_HUE
#include "paintingDiorama.glsl"
#include "nightOfficeScene.glsl"
void main() { dioramaGuide(); }
