/*
 * Turns a quality tier into a fixed sequence of shader recipes and hands them one by one to a
 * visitor. The two public walks choose define strings from the tier, and a RecipeEmitter packs
 * each choice into a ProgramRecipe and passes it on with the address of its destination slot. The
 * material set list is shared: it runs for the forward set and again for the deferred one. Without
 * a device or renderer the slots are null but the sequence is the same, so statements and loops
 * may not be reordered without changing which cached texts a program receives.
 */
#include "SDK/Graphics/ProgramRecipes.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"

#include <cstdio>

namespace
{
// Scene depth range and cascade splits (view-space distances) the programs are built for.
constexpr float kRecipeZNear = 1.5f;
// The same near and far distances are written out again in PostEffects.cpp, in kPostDepthSpan and
// the bare 4500 values, and have to change together with these.
constexpr float kRecipeZFar = 4500.0f;
constexpr float kRecipeSplit0 = 40.0f;
constexpr float kRecipeSplitN = 200.0f;
const char kRecipeNmap[] = "#USE_NMAP xzyw";
const char kRecipeDiscard[] = "#DISCARD_VAL 0.25";

// Post-projection depth of a view distance, (n + f) / (f - n) - n f / ((f - n) d), evaluated in single
// precision the way the projection does it (z = A d - B, then divided by w = d), so the printed values
// match what the programs compare against.
float RecipeSplitDepth(float d)
{
    // For the two splits, 40 gives about 0.963154 and 200 about 0.993164. The distance must not be
    // 0, as the last step divides by it.
    const float n = kRecipeZNear, f = kRecipeZFar;
    const float a = (n + f) / (f - n);
    const float b = n * f / (f - n);
    const float z = a * d - b;
    return z / d;
}

// The format must consume exactly one double. Text beyond 95 characters is cut off; "#GAME_ZFAR
// %.3f" with 4500 gives "#GAME_ZFAR 4500.000".
std::string RecipeFormat(const char* format, double value)
{
    char text[96];
    snprintf(text, sizeof(text), format, value);
    return text;
}

// Holds the visitor by reference and the counter by pointer, so an emitter must not outlive the
// walk that made it.
struct RecipeEmitter
{
    const ProgramVisitor& visit;
    int32_t* created;

    // The position of a define is part of the recipe: an empty string passed in the middle keeps
    // its place, so the later ones do not move up.
    void operator()(GpuProgram** slot, const char* source, int32_t params, std::string d1 = {}, std::string d2 = {},
                    std::string d3 = {}, std::string d4 = {}, int32_t extra = PROGRAM_EXTRA_NONE) const
    {
        ProgramRecipe recipe;
        recipe.source = source;
        recipe.paramCount = params;
        recipe.extra = extra;
        recipe.defines[0] = std::move(d1);
        recipe.defines[1] = std::move(d2);
        recipe.defines[2] = std::move(d3);
        recipe.defines[3] = std::move(d4);
        visit(slot, recipe);
        // The count goes up after the visitor returns, whatever the visitor did with the slot. A
        // null counter switches counting off.
        if (created)
            ++*created;
    }
};

// The cascade defines of a lit program: "#USE_CSM 2#CSM_DIST0 x#CSM_DISTN y" when shadows are on.
std::string RecipeCsmDefine(bool csmEnabled)
{
    // An empty string lets callers append the result without testing for shadows themselves.
    if (!csmEnabled)
        return {};
    // Gives "#USE_CSM 2#CSM_DIST0 0.963154...#CSM_DISTN 0.993164...". For values just below 1,
    // nine decimals are nine significant digits, enough to bring back the same float.
    return "#USE_CSM 2" + RecipeFormat("#CSM_DIST0 %.9f", RecipeSplitDepth(kRecipeSplit0)) +
           RecipeFormat("#CSM_DISTN %.9f", RecipeSplitDepth(kRecipeSplitN));
}

// The defines of a set's lit programs.
std::string RecipeLitDefine(bool forward, bool csmEnabled)
{
    // The forward set without shadows gets "#USE_FORWARD" alone. The deferred set is walked only
    // at tiers that have shadows, so its text is the cascade defines.
    return (forward ? "#USE_FORWARD" : "") + RecipeCsmDefine(csmEnabled);
}

const char kRecipeTerrain[] = "#USE_TERRAIN#USE_NORMAL";

// Emits one material set. Programs given lit receive the cascade defines, those given plain do
// not; the tier itself changes only the water program here. Adding, removing or moving a line
// shifts the texts of all programs after it, and kProgramSetCreations has to follow the number of
// lines.
void RecipeProgramSet(const RecipeEmitter& emit, ProgramSet* set, bool forward, int32_t tier, bool csmEnabled)
{
    const std::string plain = forward ? "#USE_FORWARD" : "";
    const std::string lit = RecipeLitDefine(forward, csmEnabled);
    // Tier 0 and below take the HI water, tier 1 the MED one, and 2 and above the bare define.
    const std::string water = tier <= 0 ? "#USE_WATER#USE_WATER_HI" : (tier == 1 ? "#USE_WATER#USE_WATER_MED" : "#USE_WATER");
    // A null set still emits the full list, with null slots.
    auto slot = [set](int32_t i) { return set ? &set->slots[i] : nullptr; };
    const char* m = "material";
    // The set's kProgramSetCreations creations, in the cache's order.
    emit(slot(PS_TERRAIN), m, 2, lit, kRecipeTerrain, {}, {}, PROGRAM_EXTRA_TERRAIN_PARAMS);
    // Distant from its neighbour in cost: no cascade defines, no parameters and no terrain
    // parameter block.
    emit(slot(PS_TERRAIN_LOW), m, 0, plain, "#USE_TERRAIN_LOW");
    emit(slot(PS_WATER), m, 3, lit, water);
    emit(slot(PS_MATERIAL), m, 3, plain, "#USE_MAT");
    emit(slot(PS_BLENDED_MATERIAL), m, 3, plain, "#USE_MAT#USE_TEX#USE_BLEND");
    emit(slot(PS_INSTANCED), m, 0, lit, "#USE_TEX#USE_NORMAL#USE_INST#USE_ENV_INST");
    emit(slot(PS_INSTANCED_MATERIAL), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_INST#USE_ENV_INST#USE_MAT");
    // One parameter: the colour a lamp shows this moment (white for glowing parts that are no lamps).
    emit(slot(PS_INSTANCED_EMISSIVE), m, 1, lit, "#USE_TEX#USE_NORMAL#USE_INST#USE_ENV_INST#USE_EMISSIVE");
    emit(slot(PS_INSTANCED_EMISSIVE_MATERIAL), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_INST#USE_ENV_INST#USE_EMISSIVE#USE_MAT");
    emit(slot(PS_INSTANCED_METALLIC), m, 0, lit, "#USE_TEX#USE_NORMAL#USE_INST#USE_ENV_INST#USE_METALLIC");
    emit(slot(PS_INSTANCED_METALLIC_MATERIAL), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_INST#USE_ENV_INST#USE_METALLIC#USE_MAT");
    emit(slot(PS_FLAG), m, 0, plain, "#USE_TEX#USE_NORMAL#USE_INST#USE_FLAG_ANIM");
    emit(slot(PS_TEXTURED_MATERIAL), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_MAT");
    // The normal-map define takes the third position, or the fourth where a palette or bones
    // define already holds the third.
    emit(slot(PS_TEXTURED_MATERIAL_NMAP), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_MAT#USE_TS", kRecipeNmap);
    emit(slot(PS_EMISSIVE_MATERIAL), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_MAT#USE_EMISSIVE");
    emit(slot(PS_METALLIC_MATERIAL), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_MAT#USE_METALLIC");
    emit(slot(PS_SKINNED), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_MAT", "#USE_SKIN");
    emit(slot(PS_SKINNED_EMISSIVE), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_MAT#USE_EMISSIVE", "#USE_SKIN");
    emit(slot(PS_PALETTE), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_MAT", "#USE_PALETTE");
    emit(slot(PS_PALETTE_NMAP), m, 3, lit, "#USE_TEX#USE_NORMAL#USE_TS#USE_MAT", "#USE_PALETTE", kRecipeNmap);
    emit(slot(PS_CAMO_NMAP), m, 4, lit, "#USE_TEX#USE_NORMAL#USE_MAT#USE_TS#USE_CAMO", kRecipeNmap);
    emit(slot(PS_GENERIC_BONES_CAMO), m, 1, lit, "#USE_VGENERIC#USE_TEX#USE_NORMAL#USE_TS#USE_CAMO", "#USE_BONES",
         kRecipeNmap);
    // The empty fourth define is there to reach the last argument. The instance-matrix extra also
    // lowers MaxBones from 128 to 64.
    emit(slot(PS_BILLBOARD_FOREST), m, 1, plain, "#USE_BILLBOARD#USE_TEX#USE_PROC_INST#USE_FOREST_BLEND",
         kRecipeDiscard, {}, PROGRAM_EXTRA_INSTANCE_MATRICES);
    emit(slot(PS_BILLBOARD), m, 1, plain, "#USE_BILLBOARD#USE_TEX#USE_PROC_INST", kRecipeDiscard, {},
         PROGRAM_EXTRA_INSTANCE_MATRICES);
    emit(slot(PS_BILLBOARD_MATERIAL), m, 4, plain, "#USE_BILLBOARD#USE_TEX#USE_PROC_INST#USE_FOREST_BLEND#USE_MAT",
         kRecipeDiscard, {}, PROGRAM_EXTRA_INSTANCE_MATRICES);
    // Grass and foliage take the plain text, so they are built without cascade defines even when
    // shadows are on.
    emit(slot(PS_GRASS), m, 1, plain, "#USE_GRASS", kRecipeDiscard);
    emit(slot(PS_FOLIAGE_UNLIT), m, 0, plain, "#USE_FOLIAGE#USE_TEX#USE_INST", kRecipeDiscard);
    emit(slot(PS_FOLIAGE), m, 1, plain, "#USE_FOLIAGE#USE_TEX#USE_NORMAL#USE_INST", kRecipeDiscard);
    emit(slot(PS_FOLIAGE_FOREST), m, 1, plain, "#USE_FOLIAGE#USE_TEX#USE_NORMAL#USE_INST#USE_FOREST_BLEND",
         kRecipeDiscard);
    emit(slot(PS_TRACKS), m, 4, lit, "#USE_TRACKS#USE_TEX#USE_NORMAL#USE_MAT");
    emit(slot(PS_TRACKS_NMAP), m, 4, lit, "#USE_TRACKS#USE_TEX#USE_NORMAL#USE_MAT#USE_TS", kRecipeNmap);
    emit(slot(PS_GENERIC_BONES_TRACKS), m, 1, lit, "#USE_VGENERIC#USE_TRACKS#USE_TEX#USE_NORMAL#USE_TS", "#USE_BONES",
         kRecipeNmap);
}

// The set's terrain with the light map in the colour map's alpha: the terrain program's defines and one more.
void RecipePackedTerrain(const RecipeEmitter& emit, ProgramSet* set, bool forward, bool csmEnabled)
{
    // Parameter count and extra block equal those of PS_TERRAIN. The additional define is joined
    // onto the second position, leaving the last two empty.
    emit(set ? &set->slots[PS_TERRAIN_PACKED] : nullptr, "material", 2, RecipeLitDefine(forward, csmEnabled),
         std::string(kRecipeTerrain) + "#USE_TERRAIN_PACKED", {}, {}, PROGRAM_EXTRA_TERRAIN_PARAMS);
}
}

// Emits 26 programs over 28 slots. The list is the same at every tier; only the LOW_VER define
// comes and goes.
void VisitBuiltinPrograms(int32_t tier, Graphics* device, const ProgramVisitor& visit)
{
    // Negative tiers are the richer ones; from 0 upward every built-in program gets the define.
    const std::string low = tier >= 0 ? "#LOW_VER" : "";
    // No counter: the running count belongs to the renderer's walk.
    const RecipeEmitter emit{visit, nullptr};
    int32_t next = 0;
    // Slots in creation order; the 20th and 25th programs also fill the slot after their own.
    auto slot = [device, &next]() -> GpuProgram** {
        const int32_t index = next;
        // Steps over the second slot of a twin pair: the 20th program gets slot 19 and the 21st
        // gets 21, the 25th gets 25 and the 26th gets 27.
        next += (index == kBuiltinTwinSlots[0][0] || index == kBuiltinTwinSlots[1][0]) ? 2 : 1;
        return device ? &device->programs[index] : nullptr;
    };
    const char* b = "builtin";
    // The empty first define keeps LOW_VER in the second position, as in the entries that have a
    // first define.
    emit(slot(), b, 4, "", low);
    emit(slot(), b, 4, "#USE_TEX", low);
    emit(slot(), b, 4, "#USE_TEX#USE_DUAL_TEX", low);
    emit(slot(), b, 4, "#USE_COLOR", low);
    emit(slot(), b, 4, "#USE_COLOR#USE_TEX", low);
    emit(slot(), b, 4, "#USE_NORMAL#USE_TEX", low);
    // With the normal-map define second, LOW_VER moves to the third position.
    emit(slot(), b, 4, "#USE_NORMAL#USE_TEX#USE_TS", kRecipeNmap, low);
    // The camouflage variants need one parameter more than their neighbours: 5 here, 2 among the
    // instanced programs.
    emit(slot(), b, 5, "#USE_NORMAL#USE_TEX#USE_TS#USE_CAMO", kRecipeNmap, low);
    emit(slot(), b, 4, "#USE_NORMAL#USE_TEX#USE_COLOR", low);
    emit(slot(), b, 4, "#USE_NORMAL#USE_TEX", low, "#USE_SKIN");
    emit(slot(), b, 4, "#USE_NORMAL#USE_TEX#USE_DUAL_TEX", low);
    emit(slot(), b, 4, "#USE_TEX", low, "#USE_PALETTE");
    emit(slot(), b, 4, "#USE_TEX#USE_DUAL_TEX", low, "#USE_PALETTE");
    // The one built-in that fills all four positions, with LOW_VER last.
    emit(slot(), b, 4, "#USE_NORMAL#USE_TEX#USE_TS", kRecipeNmap, "#USE_PALETTE", low);
    // From here on the programs are instanced and take 1 parameter in place of 4.
    emit(slot(), b, 1, "#USE_INST", low);
    emit(slot(), b, 1, "#USE_INST#USE_TEX", low);
    emit(slot(), b, 1, "#USE_INST#USE_TEX#USE_DUAL_TEX", low);
    emit(slot(), b, 1, "#USE_INST#USE_COLOR", low);
    emit(slot(), b, 1, "#USE_INST#USE_COLOR#USE_TEX", low);
    // The 20th program: its slot is 19, and the next call to slot() returns 21.
    emit(slot(), b, 1, "#USE_INST#USE_NORMAL#USE_TEX", low);
    emit(slot(), b, 2, "#USE_INST#USE_NORMAL#USE_TEX#USE_CAMO", low);
    emit(slot(), b, 1, "#USE_INST#USE_NORMAL#USE_TEX#USE_COLOR", low);
    emit(slot(), b, 1, "#USE_INST#USE_NORMAL#USE_TEX", low, "#USE_SKIN");
    emit(slot(), b, 1, "#USE_INST#USE_NORMAL#USE_TEX#USE_DUAL_TEX", low);
    // The 25th program: its slot is 25, and the one after it lands in 27.
    emit(slot(), b, 1, "#USE_INST#USE_TEX", low, "#USE_PALETTE");
    emit(slot(), b, 1, "#USE_INST#USE_TEX#USE_DUAL_TEX", low, "#USE_PALETTE");
}

// A lower tier means a richer renderer. Above 0 there are 66 programs; tier 0 adds five blurs and
// three glows for 74; below 0 the glows give way to the deferred set, composites, depth, post and
// shadow programs, for 232. Tier -2 changes defines, not the count.
void VisitRendererPrograms(int32_t tier, GraphicsExtensions* r, const ProgramVisitor& visit)
{
    // Shadows, the deferred set and HDR all start at tier -1, and ambient occlusion at -2. The
    // composite branch further down relies on cascades being on whenever the tier is negative.
    const bool csmEnabled = tier <= -1;
    const bool highQualityB = tier < 0;
    const bool deferred = tier <= -1;
    const std::string hdr = tier <= -1 ? "#HDR" : "";
    const std::string ssao = tier <= -2 ? "#USE_SSAO" : "";
    const std::string zfar = RecipeFormat("#GAME_ZFAR %.3f", kRecipeZFar);
    // Gives "#GAME_ZNEAR 1.500#GAME_ZFAR 4500.000".
    const std::string zrange = RecipeFormat("#GAME_ZNEAR %.3f", kRecipeZNear) + zfar;
    const std::string csm = RecipeCsmDefine(csmEnabled);
    const std::string csmPcf = csm + "#USE_PCF4";
    // Creations are counted in the renderer itself, and not at all when there is none.
    const RecipeEmitter emit{visit, r ? &r->createdCount : nullptr};
    // Turns a member pointer into a slot address, or null without a renderer, so the list below is
    // written once for both uses.
    auto at = [r](GpuProgram* GraphicsExtensions::*member) { return r ? &(r->*member) : nullptr; };
    // Element pointers of arrays are taken only when a renderer exists.
    auto arr = [r](auto GraphicsExtensions::*member, int i) -> GpuProgram** { return r ? &(r->*member)[i] : nullptr; };

    RecipeProgramSet(emit, r ? &r->forwardSet : nullptr, true, tier, csmEnabled);
    // The second set repeats the whole material block without USE_FORWARD, directly after the
    // first.
    if (deferred)
        RecipeProgramSet(emit, r ? &r->secondSet : nullptr, false, tier, csmEnabled);

    // Sky, copies, solid colour and blends.
    emit(arr(&GraphicsExtensions::skyPrograms, 0), "skyscatter", 6, "#PRE_RENDER", hdr);
    emit(arr(&GraphicsExtensions::skyPrograms, 1), "skyscatter", 6, "#PRE_RENDER#RAYLEIGHT_BUF2", hdr);
    emit(arr(&GraphicsExtensions::skyPrograms, 2), "skyscatter", 6, zfar);
    emit(at(&GraphicsExtensions::skyDome), "skydome", 6);
    emit(at(&GraphicsExtensions::skyDomeStars), "skydome", 6, "#ENABLE_STARS");
    emit(at(&GraphicsExtensions::skyPlain), "skyplain", 0);
    emit(at(&GraphicsExtensions::copy), "copy", 0);
    emit(at(&GraphicsExtensions::copyFlipped), "copy", 0, "#FLIP_Y");
    emit(at(&GraphicsExtensions::solidColor), "solid", 1);
    emit(arr(&GraphicsExtensions::blend, 0), "blend", 1, "#BLEND_MIX");
    emit(arr(&GraphicsExtensions::blend, 1), "blend", 1, "#BLEND_MUL");
    emit(arr(&GraphicsExtensions::blend, 2), "blend", 2, "#BLEND_ADD");
    emit(arr(&GraphicsExtensions::blend, 3), "blend", 0, "#BLEND_SCREEN");
    emit(arr(&GraphicsExtensions::blend, 4), "blend", 0, "#BLEND_OVERLAY");
    emit(at(&GraphicsExtensions::sepia), "copy", 1, "#SEPIA");

    // Above tier 0 none of these slots is filled here, which the passes must allow for:
    // KawasePass, for one, returns when its program is null.
    if (tier <= 0)
    {
        // The order fixes the slots: KawasePass takes entry 4 by number.
        const char* blurs[5] = {"#GAUSS 9", "#BOX 9", "#GAUSS 5", "#BOX 5", "#KAWASE"};
        for (int i = 0; i < 5; ++i)
            emit(arr(&GraphicsExtensions::blur, i), "blur", 1, blurs[i]);
        // Tier 0 gets the glow programs; negative tiers get the light volume, composite, depth and
        // post programs in their place.
        if (tier == 0)
        {
            emit(arr(&GraphicsExtensions::glow, 0), "glow", 1, "#MASK");
            emit(arr(&GraphicsExtensions::glow, 1), "glow", 1);
            emit(arr(&GraphicsExtensions::glow, 2), "glow", 1, "#COLOR");
        }
        else
        {
            emit(at(&GraphicsExtensions::lightVolume), "lightvolume", 1, zrange);
            // The composite block: created tone map, then rain, innermost the kinds; stored by kind.
            const std::string shadowX[6] = {csm + ssao, csm + ssao + "#USE_LIGHT_BUF", csmPcf + ssao,
                                            csmPcf + ssao + "#USE_LIGHT_BUF", "#USE_LM", "#USE_LM#USE_LIGHT_BUF"};
            // The same six kinds with the light part split off into lastZ: shadowY[i] followed by
            // lastZ[i] spells shadowX[i]. For i = 3 that is cascades, PCF, ambient occlusion, then
            // USE_LIGHT_BUF.
            const std::string shadowY[6] = {csm + ssao, csm + ssao, csmPcf + ssao, csmPcf + ssao, "", ""};
            // Water uses the same kinds without the ambient occlusion define.
            const std::string waterY[6] = {csm, csm, csmPcf, csmPcf, "", ""};
            const std::string lastZ[6] = {"", "#USE_LIGHT_BUF", "", "#USE_LIGHT_BUF", "#USE_LM", "#USE_LM#USE_LIGHT_BUF"};
            // The families lie end to end in one array: opaque, vegetation, water, sky, debug.
            // Each base is the previous base plus the previous family's size.
            const int vegBase = GraphicsExtensions::kOpaqueComposites;
            const int waterBase = vegBase + GraphicsExtensions::kVegetationComposites;
            const int skyBase = waterBase + GraphicsExtensions::kWaterComposites;
            // Each tone setting yields 2 * (12 + 6 + 6) + 2 = 50 programs, 100 in all. The nesting
            // sets the creation order while the index helpers choose the slots, so changing the
            // nesting would alter the cache order even though the slots stayed right.
            for (int k = 0; k < 2; ++k)
            {
                const std::string tone = k ? "#TONEMAP" : "";
                for (int j = 0; j < 2; ++j)
                {
                    const std::string rain = j ? "#USE_RAIN" : "";
                    for (int i = 0; i < 2; ++i)
                        for (int x = 0; x < 6; ++x)
                            emit(arr(&GraphicsExtensions::composites, GraphicsExtensions::OpaqueCompositeIndex(k, j, i, x, 0)),
                                 "composite", 6, "#FULL_SCREEN", zrange,
                                 tone + rain + (i ? "#USE_SSR" : "") + shadowX[x]);
                    for (int y = 0; y < 6; ++y)
                        emit(arr(&GraphicsExtensions::composites,
                                 vegBase + GraphicsExtensions::VegetationCompositeIndex(k, j, y, 0)),
                             "composite", 6, "#FULL_SCREEN", zrange, tone + rain + "#USE_VEGETATION" + shadowY[y],
                             lastZ[y]);
                    // Water composites have 8 parameters where the full-screen ones above have 6,
                    // and WATER replaces FULL_SCREEN in the first position.
                    for (int y = 0; y < 6; ++y)
                        emit(arr(&GraphicsExtensions::composites,
                                 waterBase + GraphicsExtensions::WaterCompositeIndex(k, j, y, 0)),
                             "composite", 8, "#WATER", zrange, tone + rain + waterY[y], lastZ[y]);
                }
                // Two sky programs per tone setting: the even offset has god rays, the odd one
                // does not. Rain does not vary them, so they sit outside the rain loop.
                emit(arr(&GraphicsExtensions::composites, skyBase + 2 * k), "composite", 5, "#FULL_SCREEN#SKY", zrange,
                     tone, "#GODRAYS");
                emit(arr(&GraphicsExtensions::composites, skyBase + 2 * k + 1), "composite", 5, "#FULL_SCREEN#SKY",
                     zrange, tone);
            }
            const int debugBase = skyBase + GraphicsExtensions::kSkyComposites;
            // Seven variants, "#DEBUG_MAP 0" to "#DEBUG_MAP 6", each with the light map and light
            // buffer defines together.
            for (int k = 0; k < 7; ++k)
                emit(arr(&GraphicsExtensions::composites, debugBase + k), "composite", 6, "#FULL_SCREEN", zrange,
                     csm + ssao, "#USE_LM#USE_LIGHT_BUF#DEBUG_MAP " + std::to_string(k));
            // Empty at tier -1, where USE_SSAO is empty as well; the two strings are passed side
            // by side and go on or off together.
            const std::string ssaoConstants =
                ssao.empty() ? std::string()
                             : "#SSAO_MAX_DIST 2000.0#SSAO_SCALE 512.0#SSAO_BIAS  1.0#SSAO_INC   1.0 / 256.0"
                               "#SSAO_DIV   3.0#SSAO_MAXZ0 1.0#SSAO_MAXZ1 5.0#SSAO_MAXZD 500.0";
            emit(arr(&GraphicsExtensions::depthView, 0), "depth", 4, zrange, "#DEPTH#VIEW#GODRAYS_MASK#CLOUDS_SHADOW", ssao,
                 ssaoConstants);
            // The variants without the mask carry no ambient occlusion either, even at tier -2.
            // DepthViewPass picks them when the sun casts no shadows.
            emit(arr(&GraphicsExtensions::depthView, 1), "depth", 4, zrange, "#DEPTH#VIEW");
            // 13 parameters, for the indices 0 to 12 that DepthViewPass writes when SSR is on.
            emit(arr(&GraphicsExtensions::depthView, 2), "depth", 13, zrange,
                 "#DEPTH#VIEW#GODRAYS_MASK#CLOUDS_SHADOW#USE_SSR", ssao, ssaoConstants);
            emit(arr(&GraphicsExtensions::depthView, 3), "depth", 13, zrange, "#DEPTH#VIEW#USE_SSR");
            emit(at(&GraphicsExtensions::linearDepth), "depth", 0, "#DEPTH#LINEAR_DEPTH", zrange);
            emit(at(&GraphicsExtensions::postBlur), "postblur", 2, "#POST_BLUR");
            // PostPass finds these four as 2 * FXAA + DOF, so their order is fixed.
            emit(arr(&GraphicsExtensions::finalPost, 0), "post", 5, zrange);
            emit(arr(&GraphicsExtensions::finalPost, 1), "post", 5, zrange, "#DOF");
            emit(arr(&GraphicsExtensions::finalPost, 2), "post", 5, zrange, "#FXAA");
            emit(arr(&GraphicsExtensions::finalPost, 3), "post", 5, zrange, "#FXAA#DOF");
        }
    }

    if (highQualityB)
        emit(at(&GraphicsExtensions::meshVector), "meshvector", 1);

    emit(at(&GraphicsExtensions::quadProgram), "quad", 6);
    emit(arr(&GraphicsExtensions::textured, 0), "mask2d", 3, "#MASK_CUT");
    emit(arr(&GraphicsExtensions::textured, 1), "mask2d", 3, "#MASK_KEEP");
    emit(at(&GraphicsExtensions::uvSkew), "quad", 5, "#USE_COLOR#USE_TEX#USE_UVSKEW");
    // The recipe equals that of quadProgram above, yet it is a separate creation and takes its own
    // place in the cache.
    emit(at(&GraphicsExtensions::quadPlain), "quad", 6);
    emit(at(&GraphicsExtensions::quadAlphaPosW), "quad", 6, "#USE_ALPHA_POSW");
    emit(at(&GraphicsExtensions::singleTexture), "texture", 0);
    emit(at(&GraphicsExtensions::dualTexture), "texture", 0, "#USE_DUAL_TEX");
    emit(at(&GraphicsExtensions::lensDirt), "texture", 1, "#USE_LENSDIRT");
    // Entry i has i + 1 parameters, from 1 to 4.
    for (int i = 0; i < 4; ++i)
        emit(arr(&GraphicsExtensions::lightSpot, i), "lightspot", i + 1);
    emit(at(&GraphicsExtensions::elevenParam), "camouflage", 11);

    // Casters exist only together with the cascades that use them.
    if (csmEnabled)
    {
        const char* s = "shadow";
        emit(arr(&GraphicsExtensions::shadowCasters, 0), s, 4);
        // The first two positions stay empty so that the skinning define is third, where the lit
        // skinned programs have it.
        emit(arr(&GraphicsExtensions::shadowCasters, 1), s, 4, {}, {}, "#USE_SKIN");
        emit(arr(&GraphicsExtensions::shadowCasters, 2), s, 4, {}, {}, "#USE_PALETTE");
        emit(arr(&GraphicsExtensions::shadowCasters, 3), s, 0, "#USE_INST");
        emit(arr(&GraphicsExtensions::shadowCasters, 4), s, 3, "#USE_INST#USE_MAT");
        emit(arr(&GraphicsExtensions::shadowCasters, 5), s, 0, "#USE_INST#USE_TEX#USE_FOLIAGE");
        emit(arr(&GraphicsExtensions::shadowCasters, 6), s, 1, "#USE_INST#USE_TEX#USE_NORMAL#USE_FOLIAGE");
        emit(arr(&GraphicsExtensions::shadowCasters, 7), s, 1, "#USE_PROC_INST#USE_TEX#USE_BILLBOARD", {}, {}, {},
             PROGRAM_EXTRA_INSTANCE_MATRICES);
        emit(arr(&GraphicsExtensions::shadowCasters, 8), s, 0, "#USE_VGENERIC", {}, "#USE_BONES");
    }
    // Emitted at every tier, outside the shadow block, though its defines are those of the last
    // shadow caster.
    emit(at(&GraphicsExtensions::bonesProgram), "bones", 5, "#USE_VGENERIC", {}, "#USE_BONES");
    // The particle batch and its heat-haze pass.
    emit(at(&GraphicsExtensions::particleProgram), "particle", 0);
    emit(at(&GraphicsExtensions::hazeProgram), "particle", 6, "#HAZE");
    // The weather's instanced drops and flakes.
    emit(at(&GraphicsExtensions::weatherProgram), "weather", 6);
    // Last of all, so that a cache written before them still gives every earlier program its own texts.
    RecipePackedTerrain(emit, r ? &r->forwardSet : nullptr, true, csmEnabled);
    // Same condition as the deferred set itself, so a set that was walked above also gets its
    // packed terrain.
    if (deferred)
        RecipePackedTerrain(emit, r ? &r->secondSet : nullptr, false, csmEnabled);
}
