#pragma once
// What the HUD reads of an entity it shows (markers, the map, the object view). Objects of the match answer
// through GameObject; other entities the HUD tracks implement it directly.
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameObject;

class IHudEntity
{
public:
    virtual ~IHudEntity() = default;
    virtual void GetPositionCopy(Vector3& out) = 0;
    virtual Vector3 GetPosition() = 0;
    virtual Vector3 GetDirection() = 0;
    virtual const char16_t* GetDisplayName() = 0;
    virtual bool IsEnabled() { return true; }
    virtual float GetLife() = 0;
    virtual float GetMaxLife() { return 1.0f; }
    virtual float GetArmor() { return -1.0f; }
    virtual float GetScaleFactor() { return 1.0f; }
    virtual GameObject* AsGameObject() { return nullptr; }
    virtual bool IsPlayerControlled() = 0;
    virtual uint8_t GetTeamId() = 0;
    virtual int GetDefClassId() = 0;
    virtual bool ShowsMarker(bool force) = 0;
    virtual bool GetMarkerFlag() = 0;
    virtual bool ShowsOnMap(bool force) = 0;
    virtual bool ShowsOnMapFar() = 0;
    virtual bool IsBlinking() = 0;
    virtual bool HasMapPriority() = 0;
    virtual bool GetHudFlagB() = 0;
    virtual int GetIconFrame(int forMap) = 0;
    virtual bool RotatesOnMap() = 0;
    virtual bool IsObjectiveTarget() = 0;
    // A zone that tanks are fighting over (a capture base or hill with tanks in it).
    virtual bool IsContested() { return false; }
    virtual bool GetHudFlagA() = 0;
    // GetLife / GetMaxLife.
    virtual float GetLifeRatio() { return GetLife() / GetMaxLife(); }
    virtual bool IsHudKindB() { return false; }
};
