// The light a cell of scalar fields (heat, smoke, fuel, flame) sends out at unit brightness: the flame's own light
// and the glow of hot gas.
float flameLight(vec4 cell) {
  const float hot = max(cell.x - 0.35, 0.0);
  return 0.08 * max(cell.w, 0.0) + 0.003 * hot * hot;
}
