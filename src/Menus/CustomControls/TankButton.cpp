#include "Menus/CustomControls/TankButton.h"

#include "Game/Configs/StackCfg.h"

TankButton::TankButton(const StackCfg* stack) : SpriteButton(kSprite, kFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0)
{
    focusable = 1;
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
}
