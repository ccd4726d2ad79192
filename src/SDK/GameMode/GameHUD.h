#pragma once
// The HUD base of a game mode. The HUD is also a producer of actions (its touch controls), added to the
// mode's controls manager after the input dispatcher.
#include "SDK/Input/ControlsDispatcher.h"

#include <cstdint>

class HEViewerList;

// Element-mask bit of a restricted HUD state: the game's modes then let only a short list of actions pass.
constexpr uint32_t HUD_ELEMENT_RESTRICTED = 0x20;

class GameObject;

// What the outline of the player's tank reads of the HUD's crosshair: the object it aims at (none when it
// aims at nothing) and the damage it predicts for a shot at that object, direct hit and splash.
class IHudCrosshair
{
public:
    virtual ~IHudCrosshair() = default;
    virtual GameObject* GetCrosshairTarget() const = 0;
    virtual float GetPredictedHitDamage() const = 0;
    virtual float GetPredictedSplashDamage() const = 0;
};

class GameHUD : public ControlsDispatcher
{
public:
    // Deletes the viewer list.
    ~GameHUD() override;
    void Poll() override {}
    // Drops any touch in progress on the HUD's root object.
    virtual void ResetTouches() {}
    // The chat keyboard: while it is open the game's dispatcher posts nothing and typed text goes to it.
    virtual bool IsChatKeyboardOpen() const { return false; }
    virtual void OnChatKeyboardChar(int /*c*/) {}

    // Shows the elements of the mask (the flag asks the children to follow at once).
    virtual void ApplyElementMask(uint32_t mask, bool /*apply*/) { elementMask = mask; }
    // The tank HUD's crosshair (owned by the HUD); none in the base.
    virtual IHudCrosshair* GetTankCrosshair() { return nullptr; }

    // A disabled HUD (the match is over) takes no input.
    virtual void SetEnabled(bool on) { enabled = on; }
    bool enabled = true;

    // The HUD's viewers, made by the game layer's HUD build (owned; none until then).
    HEViewerList* viewers = nullptr;
    uint32_t elementMask = 0;
    uint8_t modeByte = 0;
};
