#include "Menus/CustomControls/TankDescriptionPanel.h"

#include "Game/Configs/StackCfg.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"

#include <cmath>

namespace tankdescription_detail
{
StackCfg* CopyOf(const StackCfg* stack)
{
    if (!stack)
        return nullptr;
    StackCfg* copy = new StackCfg();
    copy->Assign(stack);
    return copy;
}
} // namespace tankdescription_detail

TankDescriptionPanel::TankDescriptionPanel(int height, int width, int panelStyle)
    : MenuPanel(nullptr, MENU_LAYOUT_COLUMN, width, height), style(panelStyle)
{
    SetBackgroundSprite(-1); // no background (the toolkit reports mode 2 as a fault)
    sizeMode = MENU_SIZE_FIXED;
    // Lines from the left edge, a little in from it.
    hAlign = 0;
    marginX = marginY = width / 20;
    for (SpriteLabel*& line : lines)
    {
        line = new SpriteLabel(1, u"", nullptr, 0);
        AddItem(line);
    }
}

TankDescriptionPanel::~TankDescriptionPanel()
{
    delete m_comparison;
    delete m_shown;
}

void TankDescriptionPanel::ShowStack(const StackCfg* stack)
{
    delete m_comparison;
    m_comparison = tankdescription_detail::CopyOf(stack);
}

void TankDescriptionPanel::CommitValues()
{
    delete m_shown;
    m_shown = tankdescription_detail::CopyOf(m_comparison);
    char16_t text[128];
    for (SpriteLabel* line : lines)
        line->SetText(u"");
    if (!m_shown)
        return;
    const char* name = m_shown->GetName();
    CharToWideCopyN(name ? name : "", text, 128);
    lines[0]->SetText(text);
    WStringFormatV(text, 128, "Class %d  Level %d", m_shown->GetTankClass(),
                   int(std::floor(m_shown->GetAverageLevel())));
    lines[1]->SetText(text);
    WStringFormatV(text, 128, "Cards %d", m_shown->GetCardCount());
    lines[2]->SetText(text);
    SetPosition(0, 0);
}

void TankDescriptionPanel::Reset()
{
    delete m_comparison;
    delete m_shown;
    m_comparison = m_shown = nullptr;
    for (SpriteLabel* line : lines)
        line->SetText(u"");
}
