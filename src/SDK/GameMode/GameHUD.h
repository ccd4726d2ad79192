#pragma once
// The HUD base of a game mode. The HUD is also a producer of actions (its touch controls), added to the
// mode's controls manager after the input dispatcher.
#include "SDK/Input/ControlsDispatcher.h"

#include <cstdint>

class HEViewerList;

// Element-mask bit of a restricted HUD state: the game's modes then let only a short list of actions pass.
constexpr uint32_t HUD_ELEMENT_RESTRICTED = 0x20;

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

    // A disabled HUD (the match is over) takes no input.
    virtual void SetEnabled(bool on) { enabled = on; }
    bool enabled = true;

    // The HUD's viewers, made by the game layer's HUD build (owned; none until then).
    HEViewerList* viewers = nullptr;
    uint32_t elementMask = 0;
    uint8_t modeByte = 0;
};
