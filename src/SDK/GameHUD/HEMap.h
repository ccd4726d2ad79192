#pragma once
// HEMap: the marker of the HUD map. Its fade (0..1) is the marker's opacity on the map; its colour follows
// the target's team.
#include "SDK/GameHUD/HudEntity.h"

class HEMap : public HudEntity
{
public:
    HEMap() = default;
    ~HEMap() override = default;

    // Green for an ally of the player's team, else the team's colour when the match has teams.
    void UpdateColour() override;
    // Blink, visibility, colour.
    void Update() override;

    float fade = 0.0f;
};
