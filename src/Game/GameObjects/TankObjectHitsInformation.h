#pragma once
// A tank's hit record: seven critical kinds and seven critical displays. This is the least the tank needs
// to own one: the kinds are counted and kept at factor 1 (no effect) until the hit and kill rules give them
// their meaning (icons, voice lines, fire damage) in this class.
#include "SDK/GameObjects/ObjectHitsInformation.h"

class TankObject;

class TankObjectHitsInformation : public ObjectHitsInformation
{
public:
    static constexpr int kCriticalKinds = 7;
    static constexpr int kCriticalDisplays = 7;

    // Counts set to seven and seven, then reset (every factor 1, every timer 0).
    TankObjectHitsInformation();

    // The owner, and the tank when the owner is one.
    void SetOwner(GameObject* owner) override;
    void InitCounts() override;
    // 161 + kind for kinds 0..5, -1 otherwise.
    int GetCriticalIcon(int kind) override;

    TankObject* tank = nullptr; // the owner when it is a tank, not owned
};
