#include "Menus/AccountMenuFrames.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/Lib2D.h"

#include <cstdio>
#include <string>

namespace statistics_frame_detail
{
// Design lengths in pixels at scale 1.
constexpr int kContentDrop = 14;
constexpr int kRowColumnTop = 6, kRowColumnExtra = 70, kRowInset = 6, kColumnsGap = 12;
constexpr int kTabMinWidth = 127;
constexpr float kInactiveTabAlpha = 0.2f;
constexpr int kBarGap = 4;
constexpr uint8_t kBarFill = 130;
constexpr int kColumnHeaders[StatisticsMenuFrame::kColumnCount] = {1455, 1460, 1459, 1457, 1462, 1463};
// Columns 5 and 6 (wins, games) are right-aligned; the others centred.
constexpr bool kRightAligned[StatisticsMenuFrame::kColumnCount] = {false, false, false, false, true, true};

// The sums of one row over the builds that count in it.
struct RowSums
{
    int64_t shots = 0, hits = 0, kills = 0, deaths = 0, distance = 0, time = 0, done = 0, received = 0;
    int64_t wins = 0, games = 0;
};

// The tank class of a build (1..7), 0 without a class card.
int BuildClass(const StackCfg& build)
{
    const CardCfg* card = build.GetClassCard();
    return card && card->cardData ? card->cardData->subtype : 0;
}

// Sums row 0 (every build) or row k (the builds of class k); marks the records read for upload when asked.
RowSums SumRow(int row, bool online, bool markRead)
{
    RowSums sums;
    KelvoInventory& inventory = KelvoInventory::Get();
    Statistics& statistics = GetSettings().statistics;
    for (int i = 0; i < inventory.GetStackCount(); ++i)
    {
        const StackCfg* build = inventory.GetStack(i);
        if (!build || (row != 0 && BuildClass(*build) != row))
            continue;
        Weapon_Stats* record = statistics.FindWeaponStats(static_cast<int32_t>(build->m_dbId));
        if (!record)
            continue;
        if (markRead)
            record->changed = 1;
        sums.shots += online ? record->shotsFiredOnline : record->shotsFired;
        sums.hits += online ? record->shotsHitOnline : record->shotsHit;
        sums.kills += online ? record->tanksKilledOnline : record->tanksKilled;
        sums.deaths += online ? record->deathsOnline : record->deaths;
        const int64_t offlineDistance = static_cast<int64_t>(record->distanceMoved);
        sums.distance += online ? static_cast<int64_t>(record->distanceMovedOnline + record->distanceMoved) - offlineDistance
                                : offlineDistance;
        sums.time += static_cast<int64_t>(record->usedTime);
        sums.done += online ? record->damageDoneOnline : record->damageDone;
        sums.received += online ? record->damageReceivedOnline : record->damageReceived;
        sums.wins += record->onlineWins;
        sums.games += record->onlineGames;
    }
    return sums;
}

std::u16string Widen(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }
} // namespace statistics_frame_detail

using namespace statistics_frame_detail;

StatisticsMenuFrame* StatisticsMenuFrame::GetInstance() { return MenuFrameSingleton<StatisticsMenuFrame>::Get(); }
StatisticsMenuFrame* StatisticsMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<StatisticsMenuFrame>::GetIfAny(); }
void StatisticsMenuFrame::ReleaseInstance() { MenuFrameSingleton<StatisticsMenuFrame>::Release(); }

StatisticsMenuFrame::StatisticsMenuFrame() : BaseMenuFrame("StatisticsMenuFrame", kFrameType, true)
{
    coversScene = 1; // a full page over the hangar
    const int W = ScreenWidth, H = ScreenHeight;
    const int topH = topBar ? topBar->height : 0;
    const int rowStep = (H - topH) / 16;

    content = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, W, H);
    content->sizeMode = MENU_SIZE_FIXED;
    content->anchorMode = MENU_ANCHOR_OFFSET;
    content->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    content->baseX = W / 2;
    content->baseY = topH + MenuScaled(kContentDrop);
    AddItem(content);

    const int rowColumnW = W / 11 + MenuScaled(kRowColumnExtra);
    rowHeaderColumn = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, rowColumnW, H - topH);
    rowHeaderColumn->sizeMode = MENU_SIZE_FIXED;
    rowHeaderColumn->anchorMode = MENU_ANCHOR_OFFSET;
    rowHeaderColumn->baseX = 0;
    rowHeaderColumn->baseY = MenuScaled(kRowColumnTop);
    content->AddItem(rowHeaderColumn);
    SpriteLabel* rowsTitle = new SpriteLabel(0, kTextRowsTitle, nullptr, 0);
    rowsTitle->anchorMode = MENU_ANCHOR_OFFSET;
    rowsTitle->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    rowsTitle->baseX = MenuScaled(kRowInset);
    rowsTitle->baseY = rowStep;
    rowHeaderColumn->AddItem(rowsTitle);
    for (int k = 0; k < kRowCount - 1; ++k)
    {
        SpriteButton* header = new SpriteButton(14, kFirstClassIcon + k, 0, kTextFirstClass + k, nullptr, 0);
        header->focusable = 0;
        header->textAlign = 0;
        header->textOffsetX = header->width;
        header->anchorMode = MENU_ANCHOR_OFFSET;
        header->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
        header->baseX = MenuScaled(kRowInset);
        header->baseY = (2 * (k + 1) + 1) * rowStep;
        rowHeaderColumn->AddItem(header);
    }

    const int columnW = (W - rowColumnW - MenuScaled(kColumnsGap)) / kColumnCount;
    for (int c = 0; c < kColumnCount; ++c)
    {
        MenuPanel* column = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, columnW, H - topH);
        column->sizeMode = MENU_SIZE_FIXED;
        column->anchorMode = MENU_ANCHOR_OFFSET;
        column->baseX = rowColumnW + c * columnW;
        column->baseY = MenuScaled(kContentDrop);
        content->AddItem(column);
        columns[c] = column;
        SpriteLabel* header = new SpriteLabel(0, kColumnHeaders[c], nullptr, 0);
        header->anchorMode = MENU_ANCHOR_OFFSET;
        header->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        header->baseX = column->baseX + columnW / 2;
        header->baseY = 0;
        content->AddItem(header);
        columnHeaders[c] = header;
    }
    RefreshColumns();
    if (title)
        title->Hide();
    if (bottomBar)
        bottomBar->Hide();

    online = true;
    modeTime = 1.0f;
    offlineTab = new ResizableButton(kTextOffline);
    onlineTab = new ResizableButton(kTextOnline);
    for (ResizableButton* tab : {offlineTab, onlineTab})
    {
        tab->SetStyle(14, 343, 345, 344, 1);
        tab->minWidth = MenuScaled(kTabMinWidth);
        tab->UpdateSize();
        tab->anchorMode = MENU_ANCHOR_OFFSET;
        tab->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        tab->baseY = topH / 2;
        tab->userData = this;
        tab->onClick = [](void* frame) { static_cast<StatisticsMenuFrame*>(frame)->OnModeButton(); };
        AddItem(tab);
    }
    const int barW = topBar ? topBar->width : W;
    offlineTab->baseX = barW / 2 + offlineTab->width;
    onlineTab->baseX = barW / 2 - onlineTab->width;
    offlineTab->alpha = kInactiveTabAlpha;
    onlineTab->Disable();
    SetPosition(0, 0);
    for (ResizableButton* tab : {offlineTab, onlineTab})
        tab->SetSlideTargetsEx(float(tab->baseX), float(tab->baseY), float(tab->baseX), float(-tab->height));
    content->SetSlideTargetsEx(float(content->baseX), float(content->baseY), float(-content->width), float(content->baseY));
}

void StatisticsMenuFrame::ForgetItem(MenuItem* item)
{
    if (item == offlineTab)
        offlineTab = nullptr;
    if (item == onlineTab)
        onlineTab = nullptr;
    if (item == content)
        content = nullptr;
    if (item == rowHeaderColumn)
        rowHeaderColumn = nullptr;
    for (int c = 0; c < kColumnCount; ++c)
    {
        if (columns[c] == item)
            columns[c] = nullptr;
        if (columnHeaders[c] == item)
            columnHeaders[c] = nullptr;
    }
    BaseMenuFrame::ForgetItem(item);
}

std::u16string StatisticsMenuFrame::CellText(int column, int row, bool isOnline)
{
    // Reading the kills marks the records for the next upload, as viewing the table does.
    const RowSums sums = SumRow(row, isOnline, column == 2);
    char text[64];
    switch (column)
    {
    case 1:
    {
        const double ratio = sums.hits > sums.shots ? 1.0 : sums.shots <= 0 ? 0.0 : double(sums.hits) / double(sums.shots);
        std::snprintf(text, sizeof(text), "%.2f%%", ratio * 100.0);
        break;
    }
    case 2:
        std::snprintf(text, sizeof(text), "%lld / %lld", static_cast<long long>(sums.kills),
                      static_cast<long long>(sums.deaths));
        break;
    case 3:
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(sums.time > 0 ? sums.distance / sums.time : 0));
        break;
    case 4:
    {
        const double value = sums.received <= 0 ? 0.0 : double(sums.done) / double(sums.received) * 100.0;
        std::snprintf(text, sizeof(text), "%.2f%%", value);
        break;
    }
    case 5:
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(sums.wins));
        break;
    case 6:
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(sums.games));
        break;
    default:
        text[0] = 0;
        break;
    }
    return statistics_frame_detail::Widen(text);
}

void StatisticsMenuFrame::RefreshColumns()
{
    const int topH = topBar ? topBar->height : 0;
    const int rowStep = (ScreenHeight - topH) / 16;
    static const int kOrder[kColumnCount] = {1, 2, 3, 4, 6, 5};
    for (int column : kOrder)
    {
        MenuPanel* panel = columns[column - 1];
        if (!panel)
            continue;
        for (int row = 0; row < kRowCount; ++row)
        {
            SpriteLabel* cell = new SpriteLabel(0, CellText(column, row, online).c_str(), nullptr, 0);
            cell->anchorMode = MENU_ANCHOR_OFFSET;
            cell->flags = (kRightAligned[column - 1] ? MENU_ALIGN_RIGHT : MENU_ALIGN_HCENTER) | MENU_ALIGN_VCENTER;
            cell->baseX = panel->width / 2;
            cell->baseY = (2 * row + 1) * rowStep;
            panel->AddItem(cell);
        }
    }
}

void StatisticsMenuFrame::ClearColumns()
{
    for (MenuPanel* column : columns)
        if (column)
            column->RemoveAllChildren(true);
}

void StatisticsMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    if (Scene* scene = GetScene())
        scene->blendTarget = 1.0f;
    ClearColumns();
    RefreshColumns();
    SetFocus(backButton, nullptr);
}

void StatisticsMenuFrame::OnModeButton()
{
    ClearColumns();
    online = !online;
    ResizableButton* now = online ? onlineTab : offlineTab;
    ResizableButton* other = online ? offlineTab : onlineTab;
    if (now && other)
    {
        now->Disable();
        now->alpha = 1.0f;
        other->Enable();
        other->alpha = kInactiveTabAlpha;
        SetFocus(other, nullptr);
    }
    RefreshColumns();
    modeTime = 0.0f;
}

void StatisticsMenuFrame::Update()
{
    BaseMenuFrame::Update();
    modeTime += FrameTime;
    LayoutColumns();
}

void StatisticsMenuFrame::LayoutColumns()
{
    if (!rowHeaderColumn)
        return;
    const float a = modeTime >= kModeSeconds ? 1.0f : modeTime / kModeSeconds;
    const int b = ScreenWidth - rowHeaderColumn->width;
    const int q6 = b / 6, q4 = b / 4;
    const float s = float(q6 - q4) * a;
    int x = rowHeaderColumn->baseX + rowHeaderColumn->width;
    for (int c = 0; c < kColumnCount; ++c)
    {
        MenuPanel* column = columns[c];
        if (!column)
            continue;
        if (online)
        {
            column->width = static_cast<int>(s + float(q4));
            if (c >= 4)
                column->Show();
        }
        else
        {
            column->width = static_cast<int>(float(q6) - s);
            if (c >= 4 && a >= 1.0f)
                column->Hide();
        }
        column->baseX = x;
        x += column->width;
        if (columnHeaders[c])
        {
            columnHeaders[c]->baseX = column->baseX + column->width / 2;
            columnHeaders[c]->visible = column->visible;
        }
    }
    SetPosition(0, 0);
    for (MenuPanel* column : columns)
    {
        if (!column)
            continue;
        int n = 0;
        for (MenuItem* cell : column->children)
        {
            if (n++ >= kRowCount)
                break;
            cell->baseX = column->width / 2;
        }
    }
    SetPosition(0, 0);
}

void StatisticsMenuFrame::Draw()
{
    MenuPanel* first = columns[0];
    CLib2D* lib = CLib2D::GetInstance();
    if (first && lib)
    {
        const int topH = topBar ? topBar->height : 0;
        const float barH = float(first->height / kRowCount - MenuScaled(kBarGap));
        lib->Flush(4);
        int n = 0;
        for (MenuItem* cell : first->children)
        {
            if (n++ >= kRowCount)
                break;
            const float y = float(int(float(cell->y) + float(topH) / 2.0f) + MenuScaled(kContentDrop));
            const CLib2D::TQuad bar = {0.0f, y, float(ScreenWidth), barH, 0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0, kBarFill}};
            lib->DrawQuad(0.0f, 0.0f, bar, 0.0f, nullptr);
        }
        lib->Flush(1);
    }
    MenuFrame::Draw();
}
