#pragma once
// A game listener that keeps the shots-left byte of every replicated shot, for the weapons' clip tests.
#include "SDK/Network/IGameListener.h"

#include <cstdint>
#include <vector>

class ClipCountListener : public IGameListener
{
public:
    void OnObjectStateChanged(GameObject*, int32_t, const HitInfo*, bool) override {}
    void OnNewMissile(GameObject*, Weapon*, const Vector3&, const Vector3&, uint8_t left) override
    {
        shotsLeft.push_back(left);
    }
    std::vector<int> shotsLeft;
};
