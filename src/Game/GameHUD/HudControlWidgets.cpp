#include "Game/GameHUD/HudControlWidgets.h"

#include "SDK/GameHUD/GameHUD.h"
#include "SDK/Input/GameAction.h"

HudAmmoSelector::HudAmmoSelector(CSprite* sheet, CFont* textFont) : HudObject(sheet, textFont)
{
    SetName("ammo");
    actionId = HUD_ACTION_SELECT_AMMO;
}

bool HudAmmoSelector::SetCurrentById(int id)
{
    for (int i = 0; i < entryCount && i < MAX_ENTRIES; ++i)
        if (entryIds[i] == id)
        {
            current = i;
            return true;
        }
    return false;
}

void HudAmmoSelector::PostSelection(int index)
{
    if (index < 0 || index >= entryCount || index >= MAX_ENTRIES || !owningHud)
        return;
    owningHud->AddAction(
        new GameActionInt(static_cast<GameActionId>(HUD_ACTION_SELECT_AMMO), HUD_ACTION_RELEASE, entryIds[index]));
}

TankHudControls::TankHudControls(GameHUD* hud)
{
    const char* fireNames[FIRE_BUTTONS] = {"fire0", "fire1"};
    for (int i = 0; i < FIRE_BUTTONS; ++i)
    {
        fireButtons[i] = new HudButton(nullptr, nullptr);
        fireButtons[i]->SetName(fireNames[i]);
        fireButtons[i]->actionId = 7;
        fireButtons[i]->actionExtra = i;
    }
    zoomButton = new HudButton(nullptr, nullptr);
    zoomButton->SetName("zoom");
    mortarButton = new HudButton(nullptr, nullptr);
    mortarButton->SetName("mortar");
    mortarButton->actionId = 84;
    mineButton = new HudButton(nullptr, nullptr);
    mineButton->SetName("mines");
    ammoSelector = new HudAmmoSelector(nullptr, nullptr);
    HudObject* all[] = {fireButtons[0], fireButtons[1], zoomButton, mortarButton, mineButton, ammoSelector};
    for (HudObject* widget : all)
        widget->SetOwningHud(hud);
}

TankHudControls::~TankHudControls()
{
    for (HudButton* button : fireButtons)
        delete button;
    delete zoomButton;
    delete mortarButton;
    delete mineButton;
    delete ammoSelector;
}

void TankHudControls::HideAll()
{
    HudObject* all[] = {fireButtons[0], fireButtons[1], zoomButton, mortarButton, mineButton, ammoSelector};
    for (HudObject* widget : all)
        widget->Hide();
}

void TankHudControls::ShowFireButtons(bool pulse)
{
    for (HudButton* button : fireButtons)
    {
        button->Show();
        if (pulse)
            button->StartBlinking();
    }
}

void TankHudControls::StopFirePulse()
{
    for (HudButton* button : fireButtons)
        button->StopBlinking();
}
