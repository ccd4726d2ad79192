#pragma once
// The definition of an object that an actor drives: its slot "actor_ID" (-1 no actor; 0 .. 255 player
// slots; above computer slots), AI settings and the values copied into the actor.
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class ActorDef : public ObjectDef
{
    KV_RCLASS_DECLARE(ActorDef, ObjectDef)

    ActorDef();
    ActorDef* AsActorDef() override { return this; }
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "actor"; }
    void ApplyMatchConfig() override;
    // 1 for a negative id, 0 for 0 .. 255, 2 above.
    virtual int GetActorKind() const;
    // The skill asked of the AI that drives an object of this definition: an actor definition's
    // "aiDifficulty" (the AI clamps it to 0 .. 1); any other definition asks none, and the AI keeps its own.
    static float AiSkillOf(ObjectDef* def, float kept);

    int32_t actorId = -1;       // "actor_ID"
    float aiDifficulty = 100.0f; // "aiDifficulty": the skill of its AI; negative with a negative id, no actor
    int32_t defaultAiAction = 0; // "DefaulAIAction"
    int32_t rank = 0;           // "rank"
    int32_t actorValue = 1500;  // copied into the object as its actor value
    int32_t languageIndex = 0;
    uint8_t flags = 0;          // bit 0 tested by the actors
    int32_t actorValueB = 1500; // the second integer value
    int64_t uid = 0;            // the actor's unique id
    int64_t groupId = 0;        // a network player's group and squad
    int32_t squadId = 0;
    int32_t aiValues[3] = {};
    int32_t extraValues[5] = {};
    uint32_t options = 0;       // the player's option bits while the player drives it
};
