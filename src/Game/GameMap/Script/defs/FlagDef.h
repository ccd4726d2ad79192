#pragma once
// The definition of a capturable flag (keyword "flag"). Its model follows its team as seen from a side:
// team 0 is blue from side 0 and red from side 1, team 1 the reverse, any other team (or side) neutral.
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"

class FlagDef : public GroundObjectDef
{
    KV_RCLASS_DECLARE(FlagDef, GroundObjectDef)

    enum FlagColour
    {
        FLAG_BLUE = 0,
        FLAG_RED = 1,
        FLAG_NEUTRAL = 2,
    };

    FlagDef();
    void Clear() override;
    void CopyTo(ScriptDef* target) override { ActorDef::CopyTo(target); }
    const char* GetKeyword() const override { return "flag"; }
    // Stores the team and loads the large and small models of its colour.
    void SetTeam(int team) override;
    // Stores the side and applies the current team again.
    virtual void SetFlagSide(int side);
    GameObject* NewGameObject() override;
    // The definition's preparation before its flag draws; false is a fault the flag reports (and still draws).
    virtual bool PrepareRender() { return true; }

    // The colour a team shows from a side.
    static FlagColour ColourFor(int team, int side);
    // "data/models/fx/<colour>_flag_large.POD" or "..._small.POD".
    static const char* ModelFile(FlagColour colour, bool large);

    uint8_t side = 0;
    Model* largeModel = nullptr;
    Model* smallModel = nullptr;
};
