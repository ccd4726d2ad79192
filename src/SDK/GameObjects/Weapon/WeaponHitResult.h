#pragma once
// WeaponHitResult: what the damage computations (GameObject::ComputeHitDamage / ComputeSplashDamage and the
// derived objects' versions) found for one contact of a weapon: the two further damage values, the direct and
// the splash result, a flag, the part struck, the parts the splash reached, the critical kind (-1 none) and
// the side code (0 none, 1..4) and, with the HUD's diagnostics on, a line describing the hit. Every weapon keeps one for the hit being applied; a caller that hands the
// computations a record of its own only predicts, and nothing else changes.
#include "SDK/DataStructures/Array.h"

#include <cstdint>
#include <string>

class TankAsmPart;

struct WeaponHitResult
{
    float damage = 0.0f;
    float splashDamage = 0.0f;
    bool flag = false;
    TankAsmPart* part = nullptr;      // not owned
    Array<TankAsmPart*> splashParts; // not owned
    int32_t criticalKind = -1;
    int32_t sideCode = 0;
    std::string text;

    void Clear()
    {
        damage = 0.0f;
        splashDamage = 0.0f;
        flag = false;
        part = nullptr;
        splashParts.Clear();
        criticalKind = -1;
        sideCode = 0;
        text.clear();
    }
};
