/*
 * Builds identity text for pipelines by writing every setting in a fixed order with separators, so
 * equal settings give equal text. Kernels get their own prefix, and the place key puts the place
 * first.
 */
#include "render/PipelineRecipe.h"

namespace lum {

namespace {

void appendNumber(std::string& text, std::uint32_t value) { text += std::to_string(value); }

char flag(bool on) { return on ? '1' : '0'; }

}  // namespace

std::string recipeKey(std::string_view vertex, std::string_view fragment, const PipelineSettings& settings) {
  std::string key;
  key.reserve(vertex.size() + fragment.size() + 32);
  key += vertex;
  // The NUL after each name keeps the split visible: "ab" then "c" differs from "a" then "bc".
  key += '\0';
  key += fragment;
  key += '\0';
  for (PixelFormat color : settings.colors) {
    appendNumber(key, static_cast<std::uint32_t>(color));
    // Each colour ends with a comma, so no colours ("") and one colour of format 0 ("0,") give
    // different text.
    key += ',';
  }
  key += flag(settings.depth);
  key += flag(settings.stencil);
  key += flag(settings.blend);
  key += flag(settings.additive);
  key += flag(settings.least);
  key += ',';
  appendNumber(key, settings.samples);
  key += ',';
  appendNumber(key, static_cast<std::uint32_t>(settings.depthFormat));
  if (settings.coverage) key += ",coverage";
  for (std::uint8_t mask : settings.writes) {
    key += '/';
    appendNumber(key, mask);
  }
  // Tessellation adds text only when on, so keys of pipelines without it do not change.
  if (settings.tessellated) {
    key += "|tessellated:";
    appendNumber(key, settings.tessLevel);
  }
  for (const PipelineConstant& constant : settings.constants) {
    key += '|';
    appendNumber(key, constant.id);
    key += ':';
    appendNumber(key, constant.kind);
    key += ':';
    appendNumber(key, constant.value);
  }
  return key;
}

std::string recipeKeyOf(const PipelineRecipe& recipe) {
  if (recipe.isKernel()) return "kernel\n" + recipe.name;
  return recipeKey(recipe.name, recipe.fragment, recipe.settings);
}

std::string placeKeyOf(const PipelineRecipe& recipe) { return recipe.place + "\n" + recipeKeyOf(recipe); }

}  // namespace lum
