#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector3.h"

// Starts each listed effect definition (attached first to the game object of "attach" when it has one) and
// activates each listed effect area.
class SAEffectStart : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffectStart, "effectStart")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* attach = nullptr;
    Vector3 attachmentOffset;
    Vector3 attachmentDir{0.0f, 1.0f, 0.0f};
};
