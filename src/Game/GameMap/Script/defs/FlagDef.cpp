/*
 * Picks a flag's models from its team and the side it is seen from. Changes of team or side both
 * end in SetTeam, which works out the colour, loads both sizes and shows the large one.
 */
#include "Game/GameMap/Script/defs/FlagDef.h"

#include "Game/GameObjects/FlagObject.h"
#include "SDK/Graphics/Model/ModelFiles.h"

KV_RCLASS_IMPLEMENT(FlagDef, GroundObjectDef)

namespace
{
// The first index is a FlagColour and the second is 0 for small, 1 for large, so the row order
// must match the enum.
const char* const kFlagModels[3][2] = {
    {"data/models/fx/blue_flag_small.POD", "data/models/fx/blue_flag_large.POD"},
    {"data/models/fx/red_flag_small.POD", "data/models/fx/red_flag_large.POD"},
    {"data/models/fx/neutral_flag_small.POD", "data/models/fx/neutral_flag_large.POD"},
};
} // namespace

FlagDef::FlagDef() { FlagDef::Clear(); }

void FlagDef::Clear()
{
    ActorDef::Clear();
    ClearGroundValues();
    model = nullptr;
    showOnHud = showOnMap = showOnMapFar = true;
    rotateOnMap = false;
    mapRenderPriority = 1;
    // The side must be set before SetTeam, which reads it to choose the colour; team 126 then
    // gives the neutral models.
    side = 0;
    SetTeam(126);
}

FlagDef::FlagColour FlagDef::ColourFor(int team, int side)
{
    if (team == 0)
        return side == 0 ? FLAG_BLUE : side == 1 ? FLAG_RED : FLAG_NEUTRAL;
    if (team == 1)
        return side == 1 ? FLAG_BLUE : side == 0 ? FLAG_RED : FLAG_NEUTRAL;
    return FLAG_NEUTRAL;
}

const char* FlagDef::ModelFile(FlagColour colour, bool large) { return kFlagModels[colour][large ? 1 : 0]; }

void FlagDef::SetTeam(int value)
{
    // The base call comes first because the colour is taken from the team member, not from the
    // argument.
    GroundObjectDef::SetTeam(value);
    const FlagColour colour = ColourFor(team, side);
    largeModel = LoadModel(ModelFile(colour, true), true);
    smallModel = LoadModel(ModelFile(colour, false), true);
    SetModel(largeModel);
}

void FlagDef::SetFlagSide(int value)
{
    // The cast keeps the low eight bits, so 257 would be stored as 1.
    side = static_cast<uint8_t>(value);
    SetTeam(team);
}

GameObject* FlagDef::NewGameObject() { return new FlagObject(this); }
