#pragma once
// The definition of a wreck (keyword "Wreck"). Besides wrecks placed on a map it serves as a template: the
// shared wreck definition (the prototype kept by BuildDefinitionPrototypes, GetWreckPrototype) is filled
// from a dying building or gun by FillFromObject and spawned in its place through the game mode.
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"

class WreckObjectDef : public GroundObjectDef
{
    KV_RCLASS_DECLARE(WreckObjectDef, GroundObjectDef)

    // Wreck flags: the wreck goes once it has been drawn and is out of view / it sinks after its life time.
    static constexpr uint32_t kRemoveWhenUnseen = 1;
    static constexpr uint32_t kSinkAfterLife = 2;

    WreckObjectDef();
    // The actor clear and ground-object defaults; life time 5 s, flags 7, hidden on HUD and maps, not on the
    // ground.
    void Clear() override;
    // Only the shared object and actor copy: life time and flags stay the target's.
    void CopyTo(ScriptDef* target) override;
    const char* GetKeyword() const override { return "Wreck"; }
    void RenderEditor(int pass) override;
    // A new WreckObject made from this definition.
    GameObject* NewGameObject() override;

    // Clears and takes the object's placement, offset, model and the name "Wreck" in the neutral team.
    // Nothing changes when the object is none, has no definition or its definition has no model.
    void FillFromObject(GameObject* object);

    float lifeTime = 5.0f;  // seconds before a wreck with kSinkAfterLife starts to sink
    uint32_t flags = 7;     // kRemoveWhenUnseen, kSinkAfterLife; other bits have no effect
};
