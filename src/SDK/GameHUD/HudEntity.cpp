/*
 * Keeps a marker's blink timer and works out how well the HUD owner's object sees the marker's
 * target. UpdateVisibility reads the current game mode's sighting data, and besides storing the
 * result it can start the target's spotted timer there.
 */
#include "SDK/GameHUD/HudEntity.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HEViewer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/IHudEntity.h"

void HudEntity::UpdateBlink()
{
    if (!blinking)
        return;
    blinkTime -= FrameTime;
    if (blinkTime <= 0.0f)
    {
        blinkTime = 0.0f;
        blinking = false;
    }
}

void HudEntity::StartBlink(bool on)
{
    // The time goes back to 1 when blinking is switched off as well.
    blinking = on;
    blinkTime = 1.0f;
}

int HudEntity::GetMarkerFrame(int kind) const { return target ? target->GetIconFrame(kind) : -1; }

void HudEntity::UpdateVisibility()
{
    GameHUD* hud = viewer ? viewer->owningHud : nullptr;
    // Without an owner the previous visibility stays.
    GameObject* owner = hud ? hud->GetOwner() : nullptr;
    if (!owner)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameObjectSighting* sighting = mode ? mode->GetSighting() : nullptr;
    if (!sighting || !sighting->FindTargetInfo(owner))
    {
        visibility = HUD_VISIBILITY_UNSIGHTED;
        return;
    }
    GameObject* object = target ? target->AsGameObject() : nullptr;
    if (!object)
        return;
    if (object == owner || !sighting->FindTargetInfo(object))
    {
        visibility = HUD_VISIBILITY_UNSIGHTED;
        return;
    }
    const float seen = sighting->GetVisibility(owner, object);
    // Catches the step from below 1 to above 1, so the stored value must still be the previous one
    // here. For example, 0.4 followed by 1.2 marks an enemy spotted, unless its timer is still
    // running.
    if (visibility < 1.0f && seen > 1.0f && sighting->GetSpottedTimer(object) <= 0.0f &&
        mode && mode->IsEnemyOfPlayer(object))
        sighting->SetSpottedTimer(object, HUD_SPOTTED_SECONDS);
    visibility = seen;
}

