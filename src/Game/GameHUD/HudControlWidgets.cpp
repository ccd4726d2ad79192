/*
 * Creates the tank HUD's seven control widgets, gives each its name and action, and shows, hides
 * or detaches them together. Work on the whole set goes through ForEach, so a widget added to the
 * struct must join its list too, or it gets no owning HUD and is neither hidden, detached nor
 * deleted with the rest.
 */
#include "Game/GameHUD/HudControlWidgets.h"

#include "Game/GameObjects/Weapons/MineLayer.h"
#include "SDK/GameHUD/GameHUD.h"

template <typename F> void TankHudControls::ForEach(F f)
{
    // Built from the members on each call; null members are skipped, so callers need no check of
    // their own.
    HudObject* all[] = {fireButtons[0], fireButtons[1], secondaryFireButton, zoomButton,
                        mortarButton,   mineButton,     ammoSelector};
    for (HudObject* widget : all)
        if (widget)
            f(widget);
}

TankHudControls::TankHudControls(GameHUD* hud)
{
    const char* fireNames[FIRE_BUTTONS] = {"fire1", "fire1m"};
    for (int i = 0; i < FIRE_BUTTONS; ++i)
    {
        fireButtons[i] = new HudFireButton(nullptr, nullptr);
        fireButtons[i]->SetName(fireNames[i]);
        // Both copies send action 7 with extra 0 and "fire2" sends 7 with extra 1; the extra
        // likewise separates mortar (0) from mine (1) under action 84.
        fireButtons[i]->actionId = FIRE_ACTION;
        fireButtons[i]->actionExtra = 0;
    }
    secondaryFireButton = new HudFireButton(nullptr, nullptr);
    secondaryFireButton->SetName("fire2");
    secondaryFireButton->actionId = FIRE_ACTION;
    secondaryFireButton->actionExtra = 1;
    zoomButton = new HudButton(nullptr, nullptr);
    zoomButton->SetName("zoom");
    zoomButton->actionId = ZOOM_ACTION;
    zoomButton->actionExtra = 0;
    mortarButton = new HudMortarButton(nullptr, nullptr);
    mortarButton->SetName("mortar_activate");
    mortarButton->actionId = MORTAR_ACTION;
    mortarButton->actionExtra = 0;
    mineButton = new HudFireButton(nullptr, nullptr);
    mineButton->SetName("mine_layer");
    mineButton->actionId = MORTAR_ACTION;
    mineButton->actionExtra = 1;
    mineButton->classFilter = MineLayer::s_typeId;
    ammoSelector = new HudAmmoSelector(nullptr, nullptr);
    ammoSelector->SetName("ammo_selection");
    ForEach([hud](HudObject* widget) { widget->SetOwningHud(hud); });
}

TankHudControls::~TankHudControls()
{
    // Widgets in a tree belong to it.
    ForEach([](HudObject* widget) {
        if (!widget->GetParent())
            delete widget;
    });
}

void TankHudControls::DetachAll()
{
    ForEach([](HudObject* widget) {
        if (HudObject* parent = widget->GetParent())
            parent->RemoveChild(widget);
    });
}

void TankHudControls::HideAll()
{
    ForEach([](HudObject* widget) { widget->Hide(); });
}

// Covers only the two main-gun copies, not "fire2". Passing false leaves a running blink alone;
// StopFirePulse ends it.
void TankHudControls::ShowFireButtons(bool pulse)
{
    for (HudFireButton* button : fireButtons)
    {
        button->Show();
        if (pulse)
            button->StartBlinking();
    }
}

void TankHudControls::StopFirePulse()
{
    for (HudFireButton* button : fireButtons)
        button->StopBlinking();
}
