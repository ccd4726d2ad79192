/*
 * Refreshes a map marker every frame, with the colour last, so a target that changes team is
 * recoloured at its next update.
 */
#include "SDK/GameHUD/HEMap.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/IHudEntity.h"

void HEMap::UpdateColour()
{
    GameObject* object = target ? target->AsGameObject() : nullptr;
    if (!object)
        return;
    // Tested before the team, so an ally stays green whatever its team's colour.
    if (object->IsAllyOfPlayer(nullptr))
    {
        colour = Color(0, 128, 0, 255);
        return;
    }
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetTeamList())
        if (GameTeam* team = object->GetTeam())
            colour = team->GetColor();
}

void HEMap::Update()
{
    UpdateBlink();
    UpdateVisibility();
    UpdateColour();
}
