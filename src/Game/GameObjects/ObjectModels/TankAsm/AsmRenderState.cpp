/*
 * Keeps one process-wide shading path, starting at 0 and stored exactly as given.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/AsmRenderState.h"

namespace asm_render_state
{
int g_shadingPath = 0;
} // namespace asm_render_state

int GetShadingPath() { return asm_render_state::g_shadingPath; }
void SetShadingPath(int path) { asm_render_state::g_shadingPath = path; }
