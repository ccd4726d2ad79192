#pragma once
// TankDef: a fighting tank on a map (keyword "Tank"), or one a game mode puts into a match for a player or a
// computer. It always owns a build (StackCfg, "stack" in its own text form), may hold the physics state a tank
// is restored to, and makes a TankObject. In the campaign it takes the player's build and card levels when
// the match starts (OnMatchStart). The engine never names this class: stealth and the outline module are
// handed its type id by the tank object.
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

#include "Game/Configs/StackCfg.h"

class StackCfg;
struct PhysicsBodyState;

// The "stack" property: the stack's own (full) text form. The text is made afresh on every read, so what is
// written is always the stack as it stands.
class StackTextLink : public ScriptTextObject
{
public:
    explicit StackTextLink(StackCfg* stack) : m_stack(stack) {}
    const char* GetText() const override;
    bool SetFromText(const char* text) override;

private:
    StackCfg* m_stack;
    mutable char m_text[STACK_TEXT_SIZE] = {};
};

class TankDef : public ActorDef
{
    KV_RCLASS_DECLARE(TankDef, ActorDef)

    // The actor defaults, a new empty stack, Clear, then "aiDifficulty" 1.0 and trails on.
    TankDef();
    ~TankDef() override;

    const char* GetKeyword() const override { return "Tank"; }
    // The actor clear, then: no model, "offset" 0, not on the ground, shown on the HUD and the map (not
    // from far), turned on the map, light off, level offset and spare value 0, no stored body state. The
    // stack stays as it is; "aiDifficulty" becomes the actor default 100.
    void Clear() override;
    void DeclareProperties() override;
    // The actor copy, then the copy's stack cleared and given this stack, level offset and spare value.
    void CopyTo(ScriptDef* target) override;
    // Only the transform update.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    // In the campaign only: the card levels of the player's build, see the .cpp.
    void OnMatchStart() override;
    // The actor behaviour, then the stack becomes the player's selected build when there is one.
    void ApplyMatchConfig() override;
    void RenderEditor(int /*pass*/) override {}
    void Update() override {}
    GameObject* NewGameObject() override;

    // Clears the stack, then copies the given one into it (none leaves it empty).
    void SetStack(const StackCfg* stack);
    StackCfg* GetStack() const { return m_stack; }
    // Made zero-filled on first use, then a copy of state.
    void SetStoredTransform(const PhysicsBodyState& state);
    // None until SetStoredTransform.
    const PhysicsBodyState* GetStoredTransform() const { return m_storedState; }

    int32_t levelOffset = 0;  // "level_offset": added to the card level in the campaign
    int32_t spareValue = 0;   // not a map key; cleared and copied only
    bool tracksLeaveTrails = true;
    bool engineSound = true;  // not a map key: the hangar's target tanks stand silent

private:
    StackCfg* m_stack = nullptr;                 // owned, never none
    PhysicsBodyState* m_storedState = nullptr;   // owned, none by default
    StackTextLink m_stackText{nullptr};
};

// The card level a campaign tank gets: level offset + the average level A, plus 5 x grade - 5 for a computer
// tank of team 1 (grade: the scripted mode's last result grade), clamped: 1 or less gives 1, above 100 gives 100.
int TankCampaignLevel(int levelOffset, int averageLevel, bool computerOfTeam1, int grade);
