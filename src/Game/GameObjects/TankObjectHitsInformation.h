#pragma once
// A tank's hit record: seven critical kinds and seven critical displays, with what each kind means for a
// tank: the status-dial icons that go dark while it runs, the voice lines at its start and end, the displays
// it lights, and the damage a burning tank takes every second.
//
// Kinds 0 to 3 are system hits whose factors the driving, turret and trigger code read; 4 is fire (damage
// each second), 5 slows the tank down, 6 is extra damage. A kind outside 0..6 (from a caller or the
// network) is reported and stored nowhere.
#include "SDK/GameObjects/ObjectHitsInformation.h"

class TankObject;
class TankStatusHudDial;

class TankObjectHitsInformation : public ObjectHitsInformation
{
public:
    static constexpr int kCriticalKinds = 7;
    static constexpr int kCriticalDisplays = 7;
    static constexpr int kFireKind = 4;
    static constexpr float kFireTickInterval = 1.0f; // seconds between two fire damages

    // Counts set to seven and seven, then reset (every factor 1, every timer 0).
    TankObjectHitsInformation();

    // The engine reset, the fire timer, the HUD's status dial (none without a tank HUD) and, for the
    // tank the HUD follows, its system icons back to normal.
    void Reset() override;
    // Starts a critical: factor and time stored, then the kind's icons, voice line and displays.
    void SetCritical(int8_t kind, float factor, float duration, const Vector3& position) override;
    // Each kind's time runs down; a burning tank takes its fire factor as damage every second while the
    // match is loaded; an expiring kind goes back to factor 1, announces its end and speaks its end line.
    void UpdateCriticals() override;
    // The owner, and the tank when the owner is one.
    void SetOwner(GameObject* owner) override;
    void InitCounts() override;
    // The kind's name from the strings table ("DUMMY" beyond it); any other kind takes kind 6's.
    const char16_t* GetCriticalName(int kind) override;
    // 161 + kind for kinds 0..5, -1 otherwise.
    int GetCriticalIcon(int kind) override;

    TankObject* tank = nullptr;                // the owner when it is a tank, not owned
    TankStatusHudDial* statusHud = nullptr;    // the tank HUD's dial, not owned; none without a tank HUD
    float fireTickTimer = kFireTickInterval;   // seconds to the next fire damage

private:
    // The dial's icon to its hit (true) or normal state, for the tank the HUD follows only.
    void SetIconHit(int icon, bool hit);
};
