#pragma once
// The per-object hit record: the damage reports an object keeps while they fade. The base keeps only the
// calls its owner makes; the hit details grow here.
class GameObject;

class ObjectHitsInformation
{
public:
    virtual ~ObjectHitsInformation() = default;
    // Once per fixed step from the owner's Update.
    virtual void Update() {}
    // A change of life: the damage, its source and the life after it.
    virtual void AddDamageInfo(float /*amount*/, GameObject* /*source*/, float /*lifeAfter*/) {}
    virtual void Reset() {}
};
