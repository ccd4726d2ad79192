/*
 * Connects one match's widget tree to the frame loop, the touch input and the mode's messages. The
 * constructor registers the HUD as a listener, so object messages can arrive before a root or a
 * viewer list exists, which is why the methods test their pointers first. Element changes all go
 * through ApplyElementMask, which gives the tree both the old and the new mask. The keyboard
 * stands outside the tree: it is made on demand, and updated and drawn after the root.
 */
#include "SDK/GameHUD/GameHUD.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <cstdio>

GameHUD::GameHUD()
{
    font = GetFont(HUD_FONT_ID);
    // Without a current mode the HUD is simply not registered, and no other method here registers
    // it later.
    if (GameMode* mode = GetCurrentGameMode())
        mode->GetMessageSystem().AddListener(this);
}

GameHUD::~GameHUD()
{
    // The listed viewers die here with the tree; the list deleted below does not delete them, so
    // each is freed once.
    delete root;
    root = nullptr;
    delete keyboard;
    keyboard = nullptr;
    delete viewers;
    viewers = nullptr;
    if (GameMode* mode = GetCurrentGameMode())
    {
        MessageSystemManager& messages = mode->GetMessageSystem();
        messages.RemoveListener(this);
        // When the HUD is deleted from inside a message send, the depth is above 0 and the flush
        // is skipped.
        if (messages.GetSendDepth() == 0)
            messages.FlushRemovals();
    }
}

void GameHUD::Build()
{
    root = nullptr;
    // The keyboard is laid out for the screen it was made on; the next one is made when it is first shown.
    delete keyboard;
    keyboard = nullptr;
}

HudObject* GameHUD::EnsureKeyboard()
{
    if (keyboard)
        return keyboard;
    keyboard = CreateKeyboard(GetSprite(HUD_SPRITE_ID, false, false), GetFont(HUD_FONT_ID));
    // A failed creation is not remembered: the pointer stays null and the next call tries again.
    if (!keyboard)
        return nullptr;
    keyboard->SetName("hudKeyboard");
    keyboard->anchorKind = HUD_ANCHOR_NONE;
    keyboard->shown = false;
    keyboard->SetOrder(9);
    keyboard->Init();
    keyboard->SetOwningHud(this);
    return keyboard;
}

void GameHUD::Update()
{
    if (!enabled)
        return;
    if (root)
        root->Update();
    // Independent of the root: an existing keyboard is updated even without a tree, though Render
    // draws it only with one.
    if (keyboard)
        keyboard->Update();
}

void GameHUD::Render()
{
    // Clearing renderEnabled stops only the drawing; updates and touches go on, unlike with
    // enabled.
    if (!enabled || !renderEnabled || !root)
        return;
    root->Draw();
    DrawKeyboardOnTop();
}

bool GameHUD::OnTouchDown(int touchId, int x, int y) { return enabled && root && root->OnTouchDown(touchId, x, y); }
bool GameHUD::OnTouchUp(int touchId, int x, int y) { return enabled && root && root->OnTouchUp(touchId, x, y); }
bool GameHUD::OnTouchMove(int touchId, int x, int y) { return enabled && root && root->OnTouchMove(touchId, x, y); }

void GameHUD::Resize()
{
    if (!root)
        return;
    root->SetRect(0, 0, ScreenWidth, ScreenHeight);
    root->UpdateLayout();
}

void GameHUD::ResetTouches()
{
    if (root)
        root->ResetTouch();
}

void GameHUD::ShowElement(const char* name, bool shown)
{
    if (root)
        root->SetChildShown(name, shown);
}

HudObject* GameHUD::FindElement(const char* name) const { return root ? root->FindDirectChild(name) : nullptr; }

void GameHUD::ApplyElementMask(uint32_t mask, bool resetTouches)
{
    // A mask needs the tree it applies to: without a root nothing changes, the stored mask included.
    if (!root)
        return;
    // Touches are dropped before the mask is applied, so an element is not hidden while it still
    // holds one; a button with a held id refuses new presses.
    if (resetTouches)
        ResetTouches();
    // The tree needs the previous mask too, so elementMask may be overwritten only after this
    // call.
    root->ApplyVisibilityMask(elementMask, mask);
    elementMask = mask;
}

void GameHUD::ShowElements(uint32_t bits) { ApplyElementMask(elementMask | bits, true); }
void GameHUD::HideElements(uint32_t bits) { ApplyElementMask(elementMask & ~bits, true); }
// With mask 0x1, show 0x6 and hide 0x4 the result is 0x7 & ~0x4 = 0x3.
void GameHUD::SetElements(uint32_t show, uint32_t hide) { ApplyElementMask((elementMask | show) & ~hide, true); }

void GameHUD::OnMessage(Message* message)
{
    if (!message)
        return;
    switch (message->GetUniqueId())
    {
    case 10001:
    {
        GameObject* object = static_cast<Message_ObjectEnabled*>(message)->object;
        if (viewers)
            viewers->AddEntity(object ? static_cast<IHudEntity*>(object) : nullptr);
        break;
    }
    case 10002:
    {
        GameObject* object = static_cast<Message_ObjectDisabled*>(message)->object;
        char narrow[64] = {};
        if (object)
        {
            const char16_t* wide = object->GetName();
            // Stops after 63 characters, so the zero-filled buffer keeps its terminator; a unit of
            // 128 or above becomes '?'.
            for (int i = 0; wide && wide[i] && i < static_cast<int>(sizeof(narrow)) - 1; ++i)
                narrow[i] = wide[i] < 128 ? static_cast<char>(wide[i]) : '?';
        }
        char line[2048];
        std::snprintf(line, sizeof(line), "\n---------------msg->GetDisabledObject() %s", narrow);
        line[sizeof(line) - 1] = 0;
        OutputDebugText(line);
        // Runs before the markers are deleted, so an override can still look them up; it is also
        // called when the object is null.
        OnObjectRemoved(object);
        if (viewers && object)
            viewers->RemoveEntity(static_cast<IHudEntity*>(object));
        break;
    }
    default:
        break;
    }
}
