#pragma once
// The programs the device and the renderer create, in creation order, as recipes: which shader body,
// how many parameters, which extra uniform block and the four define strings. The order is part of the
// shader cache's format (every creation takes the next two texts), so the device, the renderer and the
// cache generator all walk these same lists.
#include <cstdint>
#include <functional>
#include <string>

class GpuProgram;
class Graphics;
class GraphicsExtensions;

enum ProgramExtra : int32_t
{
    PROGRAM_EXTRA_NONE = 0,
    PROGRAM_EXTRA_TERRAIN_PARAMS = 1,   // the renderer's 2-element terrain parameter block
    PROGRAM_EXTRA_INSTANCE_MATRICES = 2, // the renderer's 64-entry instance-matrix array as "bones"
};

struct ProgramRecipe
{
    const char* source = "";  // shader body: shaders/<source>.glsl
    int32_t paramCount = 0;
    int32_t extra = PROGRAM_EXTRA_NONE;
    std::string defines[4];   // empty = no define in that position

    // MAX_BONES of the composed text.
    int32_t MaxBones() const { return extra == PROGRAM_EXTRA_INSTANCE_MATRICES ? 64 : 128; }
};

// Called once per creation, in order. `slot` is where the program goes (null when walking without a
// device or renderer, as the cache generator does).
using ProgramVisitor = std::function<void(GpuProgram** slot, const ProgramRecipe& recipe)>;

// The device's 26 built-in programs for a quality tier.
void VisitBuiltinPrograms(int32_t tier, Graphics* device, const ProgramVisitor& visit);
// The renderer's programs for a quality tier (66, 74 or 232 creations): first the forward material set's
// kProgramSetCreations (then the deferred set's at tiers -1 and richer), the rest, and last the packed-light
// terrain of each set.
void VisitRendererPrograms(int32_t tier, GraphicsExtensions* renderer, const ProgramVisitor& visit);
// Creations in a material set's block (PS_SLOT_COUNT less the shared pairs' second slots and the packed-light
// terrain, which comes at the end).
constexpr int32_t kProgramSetCreations = 32;

// Built-in slots that share one program: {first slot, second slot}.
constexpr int32_t kBuiltinTwinSlots[2][2] = {{19, 20}, {25, 26}};
