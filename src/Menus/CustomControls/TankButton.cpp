#include "Menus/CustomControls/TankButton.h"

#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tankbutton_detail
{
void CopyText(char16_t* out, const char16_t* text)
{
    int n = 0;
    if (text)
        for (; text[n] && n < TankButton::kTextCapacity - 1; ++n)
            out[n] = text[n];
    out[n] = 0;
}
} // namespace tankbutton_detail

TankButton::TankButton(const StackCfg* stack)
    : SpriteButton(kSprite, kFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0)
{
    focusable = 1;
    tankbutton_detail::CopyText(label, MenuManager::TextOfId(kTextLabel));
    SetStack(stack);
}

TankButton::~TankButton() { delete m_stack; }

void TankButton::SetStack(const StackCfg* stack)
{
    delete m_stack;
    m_stack = nullptr;
    if (!stack)
        return;
    m_stack = new StackCfg();
    m_stack->Assign(stack);
    level = int(m_stack->GetAverageLevel());
    char text[16];
    std::snprintf(text, sizeof(text), "%d", level);
    for (int i = 0; i < 16; ++i)
        levelText[i] = char16_t(static_cast<unsigned char>(text[i]));
}

bool TankButton::IsActive()
{
    if (selected)
        return true;
    return markCurrent && m_stack && m_stack->GetUniqueID() == GetSettings().options.selectedTankUniqueID;
}

void TankButton::Update()
{
    SpriteButton::Update();
    if (!m_stack)
        return;
    const bool active = IsActive();
    highlight = std::clamp(highlight + (active ? kHighlightRate : -kHighlightRate) * FrameTime, 0.0f, 1.0f);
    if (active)
        turnPhase = std::fmod(turnPhase + kTurnRate * FrameTime, 1.0f);
    else
        turnPhase -= turnPhase * FrameTime;
}

void TankButton::SetLabel(const char16_t* text) { tankbutton_detail::CopyText(label, text); }

void TankButton::SetCaption(const char16_t* text)
{
    captionTextId = -1;
    caption[0] = 0;
    if (!text)
        return;
    if (CFont* font = GetFont(0))
        font->WrapText(text, 0.9f * float(width), caption, kTextCapacity, false);
    else
        tankbutton_detail::CopyText(caption, text);
}

void TankButton::SetEmptySlotCaption()
{
    captionTextId = kTextEmptySlot;
    caption[0] = 0;
}
