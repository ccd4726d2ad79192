#pragma once
// FlagObject: a capturable flag placed by a FlagDef, standing as a ground object with its team's flag
// model. It keeps its carrier (the flag rides on it) and a touch cooldown: each change of hands adds 3 and
// each update takes 1 away, down to 0. While the cooldown is 0 a tank within the touch radius is reported to
// the match's flag rules; a carrier that is out of play makes it report a drop (the rules drop it for a carrier that leaves the match). What a touch
// does belongs to the rules.
#include "SDK/GameObjects/GroundObject.h"

#include "Game/GameMap/Script/defs/FlagDef.h"

class FlagObject;

// The match rules that hear of flag touches and drops (the capture-the-flag mode).
class FlagRules
{
public:
    virtual ~FlagRules() = default;
    virtual void OnFlagTouched(FlagObject* flag, GameObject* toucher) = 0;
    virtual void DropFlag(FlagObject* flag) = 0;
};

class FlagObject : public GroundObject
{
public:
    static constexpr int kTouchCooldownStep = 3;
    static constexpr float kTouchRadius = 6.0f; // world units, along the ground
    static constexpr float kCarryHeight = 3.0f; // above the carrier

    explicit FlagObject(FlagDef* def);
    // The cooldown, riding on the carrier or reporting its loss, then the touches.
    void Update() override;
    // An actor taking a flag keeps a score in the match.
    bool KeepsActorScore() override { return true; }

    FlagDef* GetFlagDef() const { return m_flagDef; }
    GameObject* GetCarrier() const { return m_carrier; }
    void SetCarrier(GameObject* carrier) { m_carrier = carrier; }
    int GetTouchCooldown() const { return m_touchCooldown; }
    // A change of hands: the next touches wait kTouchCooldownStep updates more.
    void AddPickupLock() { m_touchCooldown += kTouchCooldownStep; }
    // Where touches and drops go (not owned; none: the flag only stands).
    void SetRules(FlagRules* rules) { m_rules = rules; }
    FlagRules* GetRules() const { return m_rules; }

private:
    FlagDef* m_flagDef = nullptr;
    GameObject* m_carrier = nullptr; // not owned
    FlagRules* m_rules = nullptr;    // not owned
    int m_touchCooldown = 0;
};
