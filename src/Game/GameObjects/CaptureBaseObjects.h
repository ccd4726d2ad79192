#pragma once
// The objects of team bases and repair points. A base is held by a team or by nobody (team 126). Its
// influence runs from -maximum (team 1) to +maximum (team 0): each second it moves towards the side with more
// tanks alive inside its radius, by the difference of their numbers; at a full end the base changes hands,
// and a held base whose influence comes back to zero is neutral again. Repair rules belong to the modes.
#include "SDK/GameObjects/GameObject.h"

#include "Game/GameMap/Script/defs/GameBaseDef.h"

#include <cstdint>

constexpr int BASE_NEUTRAL_TEAM = 126;

class GameBaseObject : public GameObject
{
public:
    explicit GameBaseObject(GameBaseDef* def);
    // The marker sphere is an editor view: the base draws nothing itself.
    void Render(int /*pass*/) override {}
    // The tanks in the radius move the influence; the holder follows it.
    void Update() override;
    GameBaseDef* GetBaseDef() const { return m_baseDef; }

    // The holding team, BASE_NEUTRAL_TEAM while nobody holds it. Kept apart from the object's own team, whose
    // membership lists the team list keeps.
    int GetBaseTeam() const { return m_holder; }
    void SetBaseTeam(int team) { m_holder = team; }
    float GetInfluence() const { return m_influence; }
    void SetInfluence(float value) { m_influence = value; }
    float GetMaxInfluence() const { return m_maxInfluence; }
    void SetMaxInfluence(float value) { m_maxInfluence = value; }
    // Resources paid per second held ("resourcesGain").
    float GetResourcesGain() const { return m_baseDef ? m_baseDef->resourcesGain : 0.0f; }
    float GetRadius() const { return m_baseDef ? m_baseDef->radius : 0.0f; }
    // One step of the influence rule for the given counts of tanks of team 0 and team 1 (seconds dt).
    void ApplyPresence(int team0Tanks, int team1Tanks, float dt);

private:
    GameBaseDef* m_baseDef = nullptr;
    float m_influence = 0.0f;
    float m_maxInfluence = 30.0f;
    int m_holder = BASE_NEUTRAL_TEAM;
};

class BaseRepairObject : public GameObject
{
public:
    explicit BaseRepairObject(BaseRepairDef* def) : GameObject(def), m_repairDef(def) {}
    void Render(int /*pass*/) override {}
    BaseRepairDef* GetRepairDef() const { return m_repairDef; }

private:
    BaseRepairDef* m_repairDef = nullptr;
};
