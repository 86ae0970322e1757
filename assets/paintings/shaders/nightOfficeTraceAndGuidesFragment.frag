#version 460
#extension GL_GOOGLE_include_directive : require
// This painting's lamp groups traced through its own scene, and the smoothing's guides of them, in one fragment:
// a device that draws with the processor compiles the scene's code once for both.
#define DIORAMA_FOLDED
#define PAINTING_OWN_SCENE
#define PAINTING_SCENE_LAMP
#define PAINTING_SCENE_FAR_HUE
#include "paintingDiorama.glsl"
#include "nightOfficeScene.glsl"
void main() { dioramaFolded(); }
