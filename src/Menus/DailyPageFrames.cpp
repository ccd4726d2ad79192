// The daily page (tasks, system messages, trade offers), the quick-trade panel and the trade box.
#include "Menus/DailyPageFrames.h"

#include "Game/Configs/CardCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/Clock.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace daily_detail
{
// Layout units: n units are n sprite-scale pixels, truncated toward zero.
int U(float n) { return static_cast<int>(n * SpriteScale); }

constexpr uint8_t kGrey[4] = {100, 100, 100, 255};
constexpr int kTextCapacity = 256;

// The decimal number at the start of a text, after optional blanks and a sign; 0 when there is none or it
// does not fit in 32 bits.
int32_t LeadingInteger(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = value * 10 + (*p++ - '0');
        if (value > 2147483648LL)
            return 0;
    }
    if (negative)
        value = -value;
    return value > 2147483647LL ? 0 : static_cast<int32_t>(value);
}

CardCfg* CopyCardCfg(const CardCfg& card)
{
    DbItem* item = DbItem::FromCardCfg(card);
    CardCfg* copy = DbItem::ToCardCfg(*item);
    delete item;
    return copy;
}

// Removes an item from a container and deletes it (the container forgets it as its pressed child).
void RemoveAndDelete(MenuContainer* parent, MenuItem* item)
{
    if (!item)
        return;
    if (parent)
    {
        parent->RemoveChild(item);
        parent->ForgetItem(item);
    }
    delete item;
}

// True when the item is the container or lies inside it.
bool IsInside(const MenuItem* item, const MenuItem* container)
{
    for (const MenuItem* p = item; p && container; p = p->parent)
        if (p == container)
            return true;
    return false;
}

// The treats frame's focus leaves what is about to be deleted (it falls back to the frame's back button).
void ForgetFocusInside(const MenuItem* doomed)
{
    TreatMenuFrame* treats = TreatMenuFrame::GetInstanceIfAny();
    if (!treats || !doomed)
        return;
    if (IsInside(treats->focusedItem, doomed))
        treats->focusedItem = treats->backButton;
    if (IsInside(FocusedMenuItem, doomed))
        FocusedMenuItem = nullptr;
}

// A fixed-size panel on the menu sheet, optionally drawing a stretched background frame.
MenuPanel* MakePanel(int layout, int w, int h, int backgroundFrame)
{
    auto* panel = new MenuPanel(nullptr, layout, w, h);
    // Without a frame the panel keeps no background frame and draws none.
    if (backgroundFrame >= 0)
        panel->SetStretchedFrame(backgroundFrame);
    return panel;
}

SpriteLabel* CentredLabel(int font, int textId, int cx, int cy)
{
    auto* label = new SpriteLabel(font, textId, nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    label->baseX = cx;
    label->baseY = cy;
    return label;
}
// The plain frame base, both optional buttons off: never shown, it measures the bottom bar. One per run,
// released with every other frame.
class PlainBaseFrame final : public BaseMenuFrame
{
public:
    static PlainBaseFrame* GetInstance() { return MenuFrameSingleton<PlainBaseFrame>::Get(); }
    void ReleaseInstance() override { MenuFrameSingleton<PlainBaseFrame>::Release(); }

private:
    friend class MenuFrameSingleton<PlainBaseFrame>;
    PlainBaseFrame() : BaseMenuFrame("PlainBaseFrame", FRAME_TYPE_NONE, false) {}
};
} // namespace daily_detail

namespace dd = daily_detail;

void FormatCountdown(int64_t seconds, char16_t* out, int capacity)
{
    int64_t hours = seconds / 3600, minutes = (seconds % 3600) / 60, secs = seconds % 60;
    if (hours < 0)
        hours = 0;
    if (minutes < 0)
        minutes = 0;
    if (secs < 0)
        secs = 0;
    // More than a year of hours is a broken clock; the label keeps two digits' worth.
    if (hours > 99999)
        hours = 99999;
    WStringFormatV(out, capacity, "%02d:%02d:%02d", int(hours), int(minutes), int(secs));
}

// --- SysMessagePanel -------------------------------------------------------------------------------------------

SysMessagePanel::SysMessagePanel(const DbSysMessage& message, SystemMessagesMenuFrame* list)
    : MenuPanel(nullptr, MENU_LAYOUT_STACKED)
{
    owner = list;
    id = message.id;
    text = message.text ? message.text : "";
    stringIndex = message.stringIndex;
    info = message.info ? message.info : "";
    type = message.type;
    ids.Add(id);
    spacingY = 24;
    spacingX = 6;
    focusable = 1;
    sizeMode = MENU_SIZE_FIXED;
    width = list ? list->width : ScreenWidth / 3;

    char16_t shown[dd::kTextCapacity];
    if (!text.empty())
        WStringFormatV(shown, dd::kTextCapacity, "%s", text.c_str());
    else if (stringIndex > 0)
        WStringFormatV(shown, dd::kTextCapacity, "%w", StrMgr::GetTextByIndex(stringIndex));
    else
        WStrCopy(shown, u" ");
    textLabel = new SpriteLabel(0, shown, nullptr, width - 24);
    textLabel->anchorMode = MENU_ANCHOR_OFFSET;
    textLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    textLabel->baseX = width / 2 + 6;
    textLabel->baseY = 6;
    AddItem(textLabel);

    claimButton = new ResizableButton(SystemMessagesMenuFrame::kTextClaim);
    claimButton->SetFont(0);
    claimButton->color = 0xFF008000u; // r 0, g 128, b 0, a 255
    claimButton->UpdateSize();
    height = textLabel->height + claimButton->height;
    claimButton->anchorMode = MENU_ANCHOR_OFFSET;
    claimButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_BOTTOM;
    claimButton->baseX = width - 6;
    claimButton->baseY = height;
    claimButton->focusable = 1;
    claimButton->interactive = 1;
    claimButton->userData = this;
    switch (type)
    {
    case SYS_MESSAGE_DRAW:
        claimButton->onClick = &SysMessagePanel::OnClaimDraw;
        break;
    case SYS_MESSAGE_CASH:
        claimButton->onClick = &SysMessagePanel::OnClaimCash;
        break;
    default:
        claimButton->onClick = &SysMessagePanel::OnClaimRead;
        break;
    }
    AddItem(claimButton);
}

bool SysMessagePanel::OnPointerDown(int px, int py)
{
    if (claimButton && claimButton->userData && claimButton->onClick)
    {
        if (!Contains(px, py, 0, 0))
            return false;
        claimButton->onClick(claimButton->userData);
        return false;
    }
    return MenuContainer::OnPointerDown(px, py);
}

void SysMessagePanel::OnClaimRead(void* p)
{
    auto* panel = static_cast<SysMessagePanel*>(p);
    if (!panel->owner || !panel->owner->BeginClaim(panel))
        return;
    EnsurePlayerRequests();
    PlayerRequests::ReadSysMessages(&panel->ids);
}

void SysMessagePanel::OnClaimDraw(void* p)
{
    auto* panel = static_cast<SysMessagePanel*>(p);
    if (!panel->owner || !panel->owner->BeginClaim(panel))
        return;
    GambleMenuFrame* gamble = GambleMenuFrame::GetInstance();
    gamble->requestedGambleId = dd::LeadingInteger(panel->info);
    gamble->overlay = 1;
    MenuManager::GetInstance()->QueueOverlayFrame(gamble);
}

void SysMessagePanel::OnClaimCash(void* p)
{
    auto* panel = static_cast<SysMessagePanel*>(p);
    if (!panel->owner || !panel->owner->BeginClaim(panel))
        return;
    char16_t alert[dd::kTextCapacity];
    WStringFormatChecked(alert, dd::kTextCapacity, MenuManager::TextOfId(SystemMessagesMenuFrame::kTextCash), "d",
                         dd::LeadingInteger(panel->info));
    MenuManager::GetInstance()->ShowAlertText(alert);
    EnsurePlayerRequests();
    PlayerRequests::ReadSysMessages(&panel->ids);
    if (SoundSourceBuffered* source = GetGameSource(GAME_SOURCE_CASH_SPENT))
        source->Play();
    ++panel->owner->cashSounds;
}

// --- SystemMessagesMenuFrame -------------------------------------------------------------------------------------

SystemMessagesMenuFrame::SystemMessagesMenuFrame(int w, int h) : MenuPanel(nullptr, MENU_LAYOUT_COLUMN, w, h)
{
    SetStretchedFrame(kBackgroundFrame);
    padY = 15;
    spacingX = spacingY = 10;
    focusable = 1;
    sizeMode = MENU_SIZE_SCROLLABLE;
    vScrollEnabled = 1;
    hScrollEnabled = 0;
    AddItem(new SpriteLabel(0, kTextTitle, nullptr, 0));
    GetProfile()->AddInvListener(this);
}

SystemMessagesMenuFrame::~SystemMessagesMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    // A claimed panel already out of the list is no child any more: it goes here.
    if (claimedPanel && panels.IndexOf(claimedPanel) < 0)
        delete claimedPanel;
    claimedPanel = nullptr;
    panels.Clear();
}

bool SystemMessagesMenuFrame::BeginClaim(SysMessagePanel* panel)
{
    // One claim at a time: a second one before the confirmation would be confused with the first.
    if (claimedPanel)
        return false;
    claimedPanel = panel;
    return true;
}

void SystemMessagesMenuFrame::Update()
{
    MenuContainer::SetPosition(0, 0);
    MenuContainer::Update();
    if (deleteClaimed)
    {
        dd::ForgetFocusInside(claimedPanel);
        delete claimedPanel;
        claimedPanel = nullptr;
        deleteClaimed = 0;
    }
}

void SystemMessagesMenuFrame::Draw()
{
    MenuPanel::Draw();
    if (busy)
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}

void SystemMessagesMenuFrame::Refresh()
{
    ClearMessages();
    if (emptyLabel)
        dd::RemoveAndDelete(this, emptyLabel);
    emptyLabel = nullptr;
    EnsurePlayerRequests();
    PlayerRequests::GetSysMessages();
    busy = 1;
}

void SystemMessagesMenuFrame::ClearMessages()
{
    deleteClaimed = 0;
    // A claimed panel already taken out of the list is freed here; one still listed goes with the list.
    if (claimedPanel && panels.IndexOf(claimedPanel) < 0)
    {
        dd::ForgetFocusInside(claimedPanel);
        delete claimedPanel;
    }
    claimedPanel = nullptr;
    while (!panels.IsEmpty())
    {
        SysMessagePanel* panel = panels[0];
        panels.RemoveAt(0);
        dd::ForgetFocusInside(panel);
        dd::RemoveAndDelete(this, panel);
        MenuContainer::SetPosition(0, 0);
    }
    panels.Clear();
}

void SystemMessagesMenuFrame::Rebuild()
{
    ClearMessages();
    ServerCommand& server = *GetServerCommand();
    {
        CriticalSectionLock lock(server.GetDataLock());
        for (DbSysMessage* message : server.GetSysMessages())
        {
            if (!message)
                continue;
            auto* panel = new SysMessagePanel(*message, this);
            AddItem(panel);
            panels.Add(panel);
            BringChildToFront(panel);
        }
    }
    MenuContainer::SetPosition(0, 0);
}

void SystemMessagesMenuFrame::ReplaceEmptyLabel()
{
    if (emptyLabel)
        dd::RemoveAndDelete(this, emptyLabel);
    emptyLabel = dd::CentredLabel(1, kTextEmpty, width / 2, height / 2);
    AddItem(emptyLabel);
}

void SystemMessagesMenuFrame::ShowEmptyLabelIfEmpty()
{
    if (panels.IsEmpty())
        ReplaceEmptyLabel();
}

void SystemMessagesMenuFrame::OnSysMessages()
{
    busy = 0;
    ServerCommand& server = *GetServerCommand();
    bool empty = false;
    {
        CriticalSectionLock lock(server.GetDataLock());
        empty = server.GetSysMessages().IsEmpty();
    }
    if (empty)
        ReplaceEmptyLabel();
    else if (emptyLabel)
    {
        // An empty text left by an earlier reply must not stand over the messages.
        dd::RemoveAndDelete(this, emptyLabel);
        emptyLabel = nullptr;
    }
    Rebuild();
    if (TreatMenuFrame* treats = TreatMenuFrame::GetInstanceIfAny())
        treats->SetFocus(treats->focusedItem, nullptr);
}

void SystemMessagesMenuFrame::FinishClaim()
{
    if (claimedPanel && !deleteClaimed)
    {
        const int index = panels.IndexOf(claimedPanel);
        if (index >= 0)
            panels.RemoveAt(index);
        RemoveChild(claimedPanel);
        ForgetItem(claimedPanel);
        if (TreatMenuFrame* treats = TreatMenuFrame::GetInstanceIfAny())
            treats->SetFocus(treats->backButton, nullptr);
        deleteClaimed = 1;
    }
    ShowEmptyLabelIfEmpty();
}

void SystemMessagesMenuFrame::OnReadSysMessage(const Array<DbItem*>* cards, const Array<DbObject*>* builds,
                                               int32_t type)
{
    if (type == SYS_MESSAGE_CHEST && cards && !cards->IsEmpty())
        CardsDisplayMenuFrame::QueueReceived(cards, nullptr);
    if (type == SYS_MESSAGE_TANK && builds && !builds->IsEmpty())
        CardsDisplayMenuFrame::QueueReceived(nullptr, builds);
    FinishClaim();
}

void SystemMessagesMenuFrame::OnGamble(int32_t, int32_t, int32_t, int32_t)
{
    // Another claim waiting for its read confirmation is not this draw's.
    if (claimedPanel && !deleteClaimed && claimedPanel->type != SYS_MESSAGE_DRAW)
        return;
    // The draw of a message has been dealt: the message is read on the server, so that it is drawn once.
    if (claimedPanel && !deleteClaimed)
    {
        EnsurePlayerRequests();
        PlayerRequests::ReadSysMessages(&claimedPanel->ids);
    }
    FinishClaim();
}

// --- TradeItem ---------------------------------------------------------------------------------------------------

int64_t (*TradeItem::calendarClock)() = [] { return static_cast<int64_t>(std::time(nullptr)); };

int TradeItem::PartIconFrame(const char* word)
{
    static const struct
    {
        const char* word;
        int frame;
    } kParts[] = {{"traks", 467},
                  {"turret", 466},
                  {"gun", 469},
                  {"engine", 468},
                  {"secwpn", 437},
                  {"radar", 289},
                  {"antenna", 436},
                  {"visor", 290},
                  {"ram", 291},
                  {"acc_upgrade_turret", 426},
                  {"acc_upgrade_gun", 425},
                  {"acc_upgrade_body", 423},
                  {"acc_upgrade_tracks", 424}};
    if (!word)
        return -1;
    for (const auto& part : kParts)
        if (strcasecmp(word, part.word) == 0)
            return part.frame;
    return -1;
}

int TradeItem::StatisticIconFrame(const char* word)
{
    if (!word)
        return -1;
    if (strcasecmp(word, "spd") == 0)
        return 315;
    if (strcasecmp(word, "dmg") == 0)
        return 317;
    if (strcasecmp(word, "arm") == 0)
        return 316;
    return -1;
}

TradeItem::TradeItem(const DbTradeInfo& offer, MenuPanel* list) : MenuPanel(nullptr, MENU_LAYOUT_ROW)
{
    card = DbItem::ToCardCfg(offer.card);
    tradeId = offer.tradeId;
    words = offer.words;
    time = offer.time;
    sizeMode = MENU_SIZE_FIXED;
    fixedSize = 1;
    width = list ? list->width - dd::U(10) : int(0.33f * float(ScreenWidth / 2));
    height = dd::U(100);
    spacingX = dd::U(16);
    spacingY = dd::U(20);
    padX = dd::U(15);

    cardTile = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    cardTile->fixedWidth = cardTile->fixedHeight = dd::U(100);
    cardTile->width = cardTile->height = dd::U(100);
    cardTile->SetCard(card);
    cardTile->Reveal();
    cardTile->interactive = 0;
    AddItem(cardTile);

    const char* first = words.empty() ? "" : words[0].c_str();
    const int partFrame = strcasecmp(first, "body") == 0 ? 465 : PartIconFrame(first);
    lastIcon = new SpriteButton(14, partFrame, 0, u"", nullptr, 0);
    lastIcon->interactive = 0;
    AddItem(lastIcon);
    if (words.size() > 1)
    {
        lastIcon = new SpriteButton(14, StatisticIconFrame(words[1].c_str()), 0, u"", nullptr, 0);
        lastIcon->interactive = 0;
        AddItem(lastIcon);
    }

    countdownLabel = new SpriteLabel(0, u"00:00:00", nullptr, 0);
    countdownLabel->anchorMode = MENU_ANCHOR_OFFSET;
    countdownLabel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    countdownLabel->baseX = width - dd::U(20);
    countdownLabel->baseY = dd::U(100) / 2;
    AddItem(countdownLabel);

    tradeButton = new ResizableButton(kTextTrade);
    tradeButton->SetStyle(14, 454, 455, 456, 1);
    tradeButton->scale = 0.6f;
    tradeButton->textScale = 0.6f;
    tradeButton->UpdateSize();
    tradeButton->anchorMode = MENU_ANCHOR_OFFSET;
    tradeButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    tradeButton->baseX = countdownLabel->baseX - tradeButton->width;
    tradeButton->baseY = countdownLabel->baseY + dd::U(12);
    tradeButton->tag = 0;
    tradeButton->userData = TreatMenuFrame::GetInstanceIfAny();
    tradeButton->onClickSender = &TreatMenuFrame::OnTradeItemButton;
    tradeButton->focusable = 1;
    tradeButton->interactive = 1;
    AddItem(tradeButton);
    PrioritizeChildInput(tradeButton);

    created = calendarClock();
    height = cardTile->height + dd::U(6);
}

TradeItem::~TradeItem() { delete card; }

void TradeItem::Update()
{
    MenuContainer::Update();
    const double elapsed = double(calendarClock() - created);
    const double left = kOfferSeconds - double(time) - elapsed;
    // A broken time from the server must not overflow the conversion.
    const int64_t seconds = std::isfinite(left) && std::fabs(left) < 1e15 ? static_cast<int64_t>(left) : 0;
    char16_t text[32];
    FormatCountdown(seconds, text, 32);
    countdownLabel->SetText(text);
}

// --- TreatMenuFrame ----------------------------------------------------------------------------------------------

TreatMenuFrame::TreatMenuFrame() : BaseMenuFrame("TreatMenuFrame", kTypeTreat, true)
{
    GetProfile()->AddInvListener(this);
    coversScene = 1;
    if (bottomBar)
        bottomBar->Hide();
    Reset();
    BuildLayout();
    BuildRewardsStrip();
    closePending = 0;
    tradedItem = nullptr;
    if (!topBarBuilt)
        BuildTopBar();
    if (menuButton)
        menuButton->Hide();
    frameType = kTypeTreat;
}

TreatMenuFrame::~TreatMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    // The open quick trade takes its selection out of this frame: it goes before the children do.
    DeleteQuickTrade();
    // The lists that are not children at this moment go with the frame.
    if (offersList && !(rightColumn && rightColumn->children.Contains(offersList)))
        delete offersList;
    if (tasksList && !(leftColumn && leftColumn->children.Contains(tasksList)))
        delete tasksList;
    if (countdownLabel && !(leftColumn && leftColumn->children.Contains(countdownLabel)))
        delete countdownLabel;
    delete rewardsStrip;
}

TreatMenuFrame* TreatMenuFrame::GetInstance() { return MenuFrameSingleton<TreatMenuFrame>::Get(); }
TreatMenuFrame* TreatMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<TreatMenuFrame>::GetIfAny(); }
void TreatMenuFrame::ReleaseInstance() { MenuFrameSingleton<TreatMenuFrame>::Release(this); }

void TreatMenuFrame::DeleteQuickTrade()
{
    QuickTradePanel* panel = quickTrade;
    quickTrade = nullptr;
    if (!panel)
        return;
    dd::ForgetFocusInside(panel);
    dd::ForgetFocusInside(panel->selection);
    dd::ForgetFocusInside(panel->statsPanel);
    dd::RemoveAndDelete(this, panel);
}

void TreatMenuFrame::ForgetItem(MenuItem* item)
{
    BaseMenuFrame::ForgetItem(item);
    if (item == quickTrade)
        quickTrade = nullptr;
}

void TreatMenuFrame::Reset()
{
    waiting = 1;
    waitingTime = 0.0f;
}

void TreatMenuFrame::BuildLayout()
{
    const int W = ScreenWidth, H = ScreenHeight;
    const int T = topBar ? topBar->height : 0;
    const int columnH = int(float(H - T) - 12.0f * SpriteScale);
    const auto place = [](MenuPanel* column, int x, int y) {
        column->anchorMode = MENU_ANCHOR_FIXED;
        column->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        column->baseX = x;
        column->baseY = y;
        column->SetSlideTargetsEx(float(x), float(y), -200.0f, float(y));
    };
    leftColumn = dd::MakePanel(MENU_LAYOUT_STACKED, int(0.33f * float(W) - 12.0f * SpriteScale), columnH, 360);
    place(leftColumn, dd::U(6), T + dd::U(6));

    messages = new SystemMessagesMenuFrame(int(0.33f * float(W)), columnH);
    place(messages, int(0.33f * float(W) + 6.0f * SpriteScale), T + dd::U(6));

    rightColumn = dd::MakePanel(MENU_LAYOUT_STACKED, int(0.33f * float(W) - 12.0f * SpriteScale), columnH, 360);
    place(rightColumn, int(float(messages->baseX + messages->width) + 12.0f * SpriteScale), T + dd::U(6));
    auto* heading = dd::CentredLabel(0, kTextOffers, leftColumn->width / 2, dd::U(20));
    rightColumn->AddItem(heading);
    offersList = dd::MakePanel(MENU_LAYOUT_COLUMN, int(0.33f * float(W)), rightColumn->height - heading->height, -1);
    offersList->sizeMode = MENU_SIZE_SCROLLABLE;
    offersList->anchorMode = MENU_ANCHOR_OFFSET;
    offersList->baseX = 0;
    offersList->baseY = dd::U(20) + dd::U(20);
    offersList->spacingY = dd::U(20);
    offersList->spacingX = 0;

    tasksList = dd::MakePanel(MENU_LAYOUT_COLUMN, int(0.33f * float(W)), columnH, -1);
    tasksList->sizeMode = MENU_SIZE_SCROLLABLE;
    tasksList->Hide();
    countdownLabel = new SpriteLabel(0, u"00:00:00", nullptr, 0);

    AddItem(leftColumn);
    AddItem(messages);
    AddItem(rightColumn);
    if (title)
        title->Hide();
}

void TreatMenuFrame::BuildRewardsStrip()
{
    // The treat rewards strip: built as the page has always had it, and left unattached (never shown).
    rewardsStrip = dd::MakePanel(MENU_LAYOUT_ROW, ScreenWidth, dd::U(60), -1);
    rewardsStrip->SetBarStretched(225, 227, 226, false, 1.0f);
    int draws = 0;
    ServerCommand& server = *GetServerCommand();
    {
        CriticalSectionLock lock(server.GetDataLock());
        draws = server.GetTreatCount();
    }
    char16_t caption[64];
    WStringFormatV(caption, 64, "%d rewards", draws);
    auto* rewards = new ResizableButton(caption);
    rewards->userData = this;
    rewards->onClick = &BaseMenuFrame::OnTreatsClicked;
    rewardsStrip->AddItem(rewards);
}

void TreatMenuFrame::OpenTreats()
{
    // The card-pack frame over this page, for the first treat draw the server holds.
    int32_t value = 0;
    ServerCommand& server = *GetServerCommand();
    {
        CriticalSectionLock lock(server.GetDataLock());
        if (server.GetTreatCount() > 0 && server.GetTreats()[0])
            value = server.GetTreats()[0]->value;
    }
    if (value <= 0)
        return;
    GambleMenuFrame* gamble = GambleMenuFrame::GetInstance();
    gamble->requestedGambleId = value;
    gamble->overlay = 1;
    MenuManager::GetInstance()->QueueOverlayFrame(gamble);
}

void TreatMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    if (Scene* scene = GetScene())
        scene->blendTarget = 1.0f;
    waiting = 1;
    waitingTime = 0.0f;
    EnsurePlayerRequests();
    PlayerRequests::RequestGenericInfo();
    PlayerRequests::GetTradeOffers();
    ShowBackButton();
    if (messages)
    {
        messages->Refresh();
        if (messages->parent)
            messages->parent->BringChildToFront(messages);
    }
    UpdateXpBar();
}

void TreatMenuFrame::OnLeave()
{
    if (messages)
    {
        messages->ClearMessages();
        if (messages->emptyLabel)
            dd::RemoveAndDelete(messages, messages->emptyLabel);
        messages->emptyLabel = nullptr;
    }
    HideBackButton();
    GetProfile()->RequestInventory();
    Reset();
    rightColumn->RemoveChild(offersList);
    DeleteQuickTrade();
    closePending = 0;
    tradedItem = nullptr;
}

void TreatMenuFrame::Update()
{
    BaseMenuFrame::Update();
    if (waiting)
    {
        waitingTime += FrameTime;
        if (waitingTime > kWaitSeconds)
        {
            MenuManager* manager = MenuManager::GetInstance();
            manager->GoBack();
            manager->ShowAlertById(kTextNoAnswer);
            return;
        }
    }
    if (closePending)
    {
        DeleteQuickTrade();
        closePending = 0;
        SetFocus(backButton, nullptr);
    }
    if (!waiting && tasksList && tasksList->visible && resetTime != 0.0f)
    {
        const double left = double(resetTime) - double(GetTimeSeconds());
        char16_t text[32];
        FormatCountdown(std::isfinite(left) ? static_cast<int64_t>(left) : 0, text, 32);
        countdownLabel->SetText(text);
    }
}

void TreatMenuFrame::OnGenericInfo()
{
    if (MenuManager::GetInstance()->GetCurrentFrame() == this)
    {
        waiting = 0;
        RebuildTasks();
        MenuContainer::SetPosition(0, 0);
    }
    SetFocus(backButton, nullptr);
}

void TreatMenuFrame::RebuildTasks()
{
    EnsurePlayerRequests();
    PlayerRequests::RequestProgression();
    ServerCommand& server = *GetServerCommand();
    CriticalSectionLock lock(server.GetDataLock());
    Array<DbDailyTask*>& tasks = server.GetDailyTasks();

    leftColumn->RemoveChild(countdownLabel);
    leftColumn->RemoveChild(tasksList);
    while (leftColumn->GetChildCount() > 0)
        dd::RemoveAndDelete(leftColumn, leftColumn->GetChild(0));
    tasksList->RemoveAllChildren(true);
    tasksList->ResetScroll(false);

    int countdownY = 0;
    if (!tasks.IsEmpty())
    {
        auto* heading = dd::CentredLabel(0, kTextTasks, leftColumn->width / 2, dd::U(20));
        leftColumn->AddItem(heading);
        countdownLabel->anchorMode = MENU_ANCHOR_OFFSET;
        countdownLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        countdownLabel->baseX = leftColumn->width / 2;
        countdownLabel->baseY = heading->height + dd::U(40);
        countdownY = countdownLabel->baseY;
        leftColumn->AddItem(countdownLabel);
    }
    else
        leftColumn->AddItem(new SpriteLabel(0, kTextNoTasks, nullptr, 0));

    tasksList->padY = dd::U(15);
    const int spacing = ScreenHeight > 640 ? dd::U(10) : dd::U(5);
    tasksList->spacingX = tasksList->spacingY = spacing;
    resetTime = server.GetDailyResetTime();

    bool anyLabel = false;
    for (DbDailyTask* task : tasks)
    {
        if (!task)
            continue;
        auto* row = dd::MakePanel(MENU_LAYOUT_ROW, dd::U(350), dd::U(50), -1);
        row->padX = dd::U(30);
        tasksList->AddItem(row);
        const bool progress = task->nc >= 1 && task->p != -1;
        const int shownProgress = task->l ? task->nc : task->p;
        char16_t text[dd::kTextCapacity];
        bool hasText = false;
        if (task->si != 0)
        {
            const char16_t* localized = StrMgr::GetTextByIndex(task->si);
            if (progress)
                WStringFormatV(text, dd::kTextCapacity, "%w (%d/%d)", localized ? localized : u"DUMMY", shownProgress,
                               task->nc);
            else
                WStringFormatV(text, dd::kTextCapacity, "%w", localized ? localized : u"DUMMY");
            hasText = true;
        }
        else if (task->s && task->s[0])
        {
            if (progress)
                WStringFormatV(text, dd::kTextCapacity, "%s (%d/%d)", task->s, shownProgress, task->nc);
            else
                WStringFormatV(text, dd::kTextCapacity, "%s", task->s);
            hasText = true;
        }
        if (!hasText)
            continue;
        anyLabel = true;
        auto* label = new SpriteLabel(0, text, nullptr, dd::U(170));
        label->width = dd::U(190);
        row->AddItem(label);
        if (task->l)
        {
            label->SetColor(dd::kGrey);
            auto* done = new SpriteLabel(0, kTextDone, nullptr, dd::U(100));
            done->SetColor(dd::kGrey);
            row->AddItem(done);
        }
        else
        {
            char16_t reward[64];
            if (task->x != 0 && task->c == 0)
                WStringFormatV(reward, 64, "%d XP", task->x);
            else if (task->c != 0 && task->x == 0)
                WStringFormatV(reward, 64, "$%d", task->c);
            else
                WStringFormatV(reward, 64, "$%d\n%d XP", task->c, task->x);
            row->AddItem(new SpriteLabel(0, reward, nullptr, dd::U(100)));
        }
    }

    tasksList->anchorMode = MENU_ANCHOR_OFFSET;
    tasksList->baseX = 0;
    tasksList->baseY = countdownY + dd::U(20);
    tasksList->height = leftColumn->height - countdownY;
    if (anyLabel)
        tasksList->Show();
    else
        tasksList->Hide();
    leftColumn->AddItem(tasksList);
    PrioritizeChildInput(leftColumn);
    leftColumn->PrioritizeChildInput(tasksList);
    leftColumn->MenuContainer::SetPosition(leftColumn->x, leftColumn->y);
}

void TreatMenuFrame::OnTradeOffers(const Array<DbTradeInfo*>* offers)
{
    rightColumn->RemoveChild(offersList);
    tradedItem = nullptr;
    offersList->RemoveAllChildren(true);
    offersList->ResetScroll(false);
    if (offers && !offers->IsEmpty())
    {
        for (DbTradeInfo* offer : *offers)
            if (offer)
                offersList->AddItem(new TradeItem(*offer, offersList));
        PrioritizeChildInput(rightColumn);
    }
    rightColumn->AddItem(offersList);
    rightColumn->PrioritizeChildInput(offersList);
    rightColumn->SendChildToBack(offersList);
    rightColumn->MenuContainer::SetPosition(rightColumn->x, rightColumn->y);
    SetFocus(backButton, nullptr);
}

void TreatMenuFrame::OnTradeItemButton(void* frame, SpriteButton* button)
{
    auto* treats = static_cast<TreatMenuFrame*>(frame);
    if (!treats || !button)
        return;
    if (treats->quickTrade || treats->closePending)
    {
        treats->closePending = 1;
        return;
    }
    TradeItem* row = nullptr;
    for (MenuContainer* p = button->parent; p && !row; p = p->parent)
        row = dynamic_cast<TradeItem*>(p);
    if (!row || !row->card)
        return;
    ServerCommand& server = *GetServerCommand();
    {
        CriticalSectionLock lock(server.GetDataLock());
        server.m_tradeId = row->tradeId;
    }
    auto* panel = new QuickTradePanel(*row->card);
    panel->owner = treats;
    panel->onDone = &TreatMenuFrame::OnQuickTradeDone;
    panel->onClosed = &TreatMenuFrame::OnQuickTradeClosed;
    treats->AddItem(panel);
    treats->quickTrade = panel;
    treats->tradedItem = row;
}

void TreatMenuFrame::OnQuickTradeDone(void* frame)
{
    auto* treats = static_cast<TreatMenuFrame*>(frame);
    treats->closePending = 1;
    if (treats->offersList)
        treats->offersList->ResetScroll(false);
}

void TreatMenuFrame::OnQuickTradeClosed(void* frame) { static_cast<TreatMenuFrame*>(frame)->closePending = 1; }

void TreatMenuFrame::OnTradeList(int32_t completed)
{
    if (completed != 1 || !tradedItem || !offersList)
        return;
    dd::RemoveAndDelete(offersList, tradedItem);
    tradedItem = nullptr;
    offersList->MenuContainer::SetPosition(offersList->x, offersList->y);
    rightColumn->MenuContainer::SetPosition(rightColumn->x, rightColumn->y);
    MenuContainer::SetPosition(0, 0);
    if (offersList->GetChildCount() == 0)
    {
        auto* label = new SpriteLabel(1, kTextNoOffers, nullptr, 0);
        label->anchorMode = MENU_ANCHOR_OFFSET;
        label->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        label->baseX = offersList->width / 2;
        label->baseY = int(float(offersList->height) / 2.0f - 20.0f * SpriteScale - float(label->height) / 2.0f);
        offersList->AddItem(label);
    }
}

// --- QuickTradePanel ---------------------------------------------------------------------------------------------

QuickTradePanel::QuickTradePanel(const CardCfg& offer) : MenuPanel(nullptr, MENU_LAYOUT_COLUMN)
{
    GetProfile()->AddInvListener(this);
    width = ScreenWidth;
    height = ScreenHeight;
    fixedSize = 1;
    sizeMode = MENU_SIZE_FIXED;
    anchorMode = MENU_ANCHOR_FIXED;
    offerCard = dd::CopyCardCfg(offer);
    offerCard->itemId = offer.itemId;
    waiting = 1;
    InventoryRequests::RequestTradeItem(DbItem::FromCardCfg(*offerCard));
    cardTile = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    statsPanel = dd::MakePanel(MENU_LAYOUT_GRID, ScreenWidth, ScreenHeight, 109);
    statsPanel->anchorMode = MENU_ANCHOR_FIXED;
    statsPanel->baseX = 0;
    if (InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny())
        if (CardDetailsPanel* details = inventory->GetDetailsPanel())
            details->DisableActions();
}

QuickTradePanel::~QuickTradePanel()
{
    GetProfile()->RemoveInvListener(this);
    if (SelectedCardButton && selection && selection->IndexOfTile(SelectedCardButton) >= 0)
        SelectedCardButton = nullptr;
    if (selection)
    {
        if (selection->parent)
            dd::RemoveAndDelete(selection->parent, selection);
        else
            delete selection;
    }
    if (statsPanel)
    {
        if (statsPanel->parent)
            dd::RemoveAndDelete(statsPanel->parent, statsPanel);
        else
            delete statsPanel;
    }
    delete cardTile;
    delete offerCard;
}

void QuickTradePanel::Draw()
{
    MenuPanel::Draw();
    if (waiting)
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}

void QuickTradePanel::Update()
{
    MenuContainer::Update();
    if (selection && selection->GetSelectedTile())
        SelectedCardButton = selection->GetSelectedTile();
}

void QuickTradePanel::TakeCandidates(Array<CardCfg*>& out)
{
    ServerCommand& server = *GetServerCommand();
    CriticalSectionLock lock(server.GetDataLock());
    for (DbItem* item : server.GetTradeItems())
        if (item)
            out.Add(DbItem::ToCardCfg(*item));
}

void QuickTradePanel::FillSelection(const Array<CardCfg*>& cards)
{
    if (cards.IsEmpty())
    {
        // The candidates went before the count came: the text 1753 and the empty button, which closes.
        selection->emptyNotification = &QuickTradePanel::OnSelectionEmpty;
        selection->ShowNoCards();
        return;
    }
    selection->cancelNotification = &QuickTradePanel::OnSelectionCancel;
    selection->selectNotification = &QuickTradePanel::OnSelectionFocus;
    selection->notifyOnFill = true;
    selection->SetCards(cards, 0, false, false);
}

void QuickTradePanel::OnTradeItem(int32_t count)
{
    if (!waiting)
        return;
    if (count == 0)
    {
        waiting = 0;
        MenuManager::GetInstance()->ShowAlertById(kTextNoCandidates);
        Close();
        return;
    }
    Array<CardCfg*> cards;
    TakeCandidates(cards);
    waiting = 0;
    selection = new SelectionMenuFrame(ScreenWidth, MenuManager::TextOfId(kTextTitle), 0);
    selection->SetStretchedFrame(109);
    selection->owner = this;
    selection->okNotification = &QuickTradePanel::OnSelectionOk;
    selection->gatherX = float(ScreenWidth) / 2.0f;
    selection->targetTile = cardTile;
    FillSelection(cards);
    if (!cards.IsEmpty())
        selection->AddButtons(true, false, false);
    selection->anchorMode = MENU_ANCHOR_FIXED;
    selection->baseX = 0;
    selection->baseY = ScreenHeight / 2;
    MenuContainer* host = parent;
    if (host)
    {
        host->AddItem(selection);
        host->SetPosition(0, 0);
        host->PrioritizeChildInput(selection);
    }
    if (!cards.IsEmpty() && host)
    {
        BaseMenuFrame* plain = dd::PlainBaseFrame::GetInstance();
        statsPanel->baseY = ScreenHeight - (plain->bottomBar ? plain->bottomBar->height : 0);
        host->AddItem(statsPanel);
    }
    for (CardCfg* card : cards)
        delete card;
    if (auto* frame = dynamic_cast<MenuFrame*>(host))
    {
        if (selection->GetOkButton())
            frame->SetFocus(selection->GetOkButton(), nullptr);
        else if (selection->GetEmptyButton())
            frame->SetFocus(selection->GetEmptyButton(), nullptr);
    }
}

void QuickTradePanel::OnCardFocused(CardButton* tile)
{
    statsPanel->RemoveAllChildren(true);
    if (!tile || !tile->GetCard())
        return;
    CardParamChip chips[CardDetailsPanel::kChipCount];
    CardDetailsPanel::ComputeChips(*tile->GetCard(), chips);
    for (const CardParamChip& chip : chips)
    {
        if (chip.value == 0.0f)
            continue;
        char16_t caption[32];
        WStringFormatV(caption, 32, "%.2f", double(chip.value));
        auto* button = new SpriteButton(14, chip.icon, 0, caption, nullptr, dd::U(100));
        button->interactive = 0;
        statsPanel->AddItem(button);
    }
    statsPanel->spacingX = statsPanel->spacingY = dd::U(5);
}

void QuickTradePanel::OnTradeChosen()
{
    const CardCfg* taken = selection && selection->GetSelectedTile() ? selection->GetSelectedTile()->GetCard() : nullptr;
    if (!taken || !offerCard)
        return;
    InventoryRequests::RequestTradeCards(DbItem::FromCardCfg(*offerCard), DbItem::FromCardCfg(*taken));
    if (onDone && owner)
        onDone(owner);
}

void QuickTradePanel::Close()
{
    if (selection)
        selection->Hide();
    if (statsPanel)
        statsPanel->Hide();
    if (onClosed && owner)
        onClosed(owner);
}

void QuickTradePanel::OnTradeList(int32_t completed)
{
    if (completed)
    {
        if (InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny())
        {
            if (CardDetailsPanel* details = inventory->GetDetailsPanel())
                details->SetCard(nullptr);
            if (CategoryCardPanel* panel = inventory->GetCurrentPanel())
            {
                panel->Rebuild();
                panel->SelectRememberedCard();
            }
        }
        return;
    }
    // A new candidate list before the selection exists has nothing to refill.
    if (!selection || !selection->list)
        return;
    if (SelectedCardButton && selection->IndexOfTile(SelectedCardButton) >= 0)
        SelectedCardButton = nullptr;
    selection->list->RemoveAllChildren(true);
    selection->tiles.Clear();
    selection->selectedTile = nullptr;
    Array<CardCfg*> cards;
    TakeCandidates(cards);
    FillSelection(cards);
    selection->targetTile = cardTile;
    if (cards.IsEmpty())
        if (auto* frame = dynamic_cast<MenuFrame*>(parent); frame && selection->GetEmptyButton())
            frame->SetFocus(selection->GetEmptyButton(), nullptr);
    for (CardCfg* card : cards)
        delete card;
}

void QuickTradePanel::OnSelectionOk(void* panel) { static_cast<QuickTradePanel*>(panel)->OnTradeChosen(); }
void QuickTradePanel::OnSelectionCancel(void* panel) { static_cast<QuickTradePanel*>(panel)->Close(); }
void QuickTradePanel::OnSelectionEmpty(void* panel) { static_cast<QuickTradePanel*>(panel)->Close(); }
void QuickTradePanel::OnSelectionFocus(void* panel, CardButton* tile)
{
    static_cast<QuickTradePanel*>(panel)->OnCardFocused(tile);
}

// --- TradePage and TradeBox --------------------------------------------------------------------------------------

TradePage::TradePage() : MenuPanel(nullptr, MENU_LAYOUT_ROW, ScreenWidth / 2, ScreenHeight / 2)
{
    sizeMode = MENU_SIZE_FIXED;
    for (int side = 0; side < 2; ++side)
    {
        auto* tile = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
        tile->interactive = 1;
        tile->focusable = 1;
        tile->anchorMode = MENU_ANCHOR_OFFSET;
        tile->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        tile->baseY = height / 2 - tile->height / 2;
        tile->baseX = side == 0 ? dd::U(50) : int(float(width) - 50.0f * SpriteScale - float(tile->width));
        AddItem(tile);
        // A press on a card belongs to the strip, which drags the pages.
        const int index = inputOrder.IndexOf(tile);
        if (index >= 0)
            inputOrder.RemoveAt(index);
        (side == 0 ? leftTile : rightTile) = tile;
    }
}

TradeBox::TradeBox() : MenuFrame("TradeBox")
{
    const int W = ScreenWidth, H = ScreenHeight;
    MenuContainer::SetPosition(0, 0);
    width = W / 2;
    height = H / 2;
    anchorMode = MENU_ANCHOR_OFFSET;
    flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    baseX = W / 2;
    baseY = H / 2;
    HideBackButton();

    background = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, width, height);
    background->SetStretchedFrame(kBackgroundFrame);
    background->sizeMode = MENU_SIZE_FIXED;
    background->anchorMode = MENU_ANCHOR_OFFSET;
    background->baseX = background->baseY = 0;

    strip = new HMenuItemsSlider(nullptr);
    strip->anchorMode = MENU_ANCHOR_OFFSET;
    strip->baseX = strip->baseY = 0;
    strip->width = width;
    strip->height = int(float(height) - 20.0f * SpriteScale);
    strip->fixedSize = 1;
    strip->userData = this;
    strip->onSelectValue = [](void* box, int value) { static_cast<TradeBox*>(box)->OnPageChanged(value); };
    strip->onSettleValue = strip->onSelectValue;
    strip->onCentreValue = strip->onSelectValue;
    background->AddItem(strip);

    indicator = new SpritePageIndicator(dd::U(30), 4);
    indicator->anchorMode = MENU_ANCHOR_OFFSET;
    indicator->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    indicator->baseX = width / 2;
    AddItem(indicator);
    AddItem(background);
    PrioritizeChildInput(background);

    okButton = new ResizableButton(kTextOk);
    okButton->SetStyle(14, 3, 4, 5, 1);
    okButton->UpdateSize();
    okButton->anchorMode = MENU_ANCHOR_OFFSET;
    okButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    okButton->baseX = width / 2 - okButton->width / 2;
    okButton->baseY = int(float(height - okButton->height) - 30.0f * SpriteScale);
    okButton->focusable = 1;
    okButton->interactive = 1;
    okButton->userData = this;
    okButton->onClick = [](void* box) { static_cast<TradeBox*>(box)->OnOk(); };
    indicator->baseY = int(float(okButton->baseY) - 5.0f * SpriteScale - float(indicator->height) / 2.0f);
    AddItem(okButton);
    PrioritizeChildInput(okButton);

    titleLabel = new SpriteLabel(1, kTextTitle, nullptr, 0);
    titleLabel->anchorMode = MENU_ANCHOR_OFFSET;
    titleLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    titleLabel->baseX = width / 2;
    titleLabel->baseY = int(float(titleLabel->height) / 2.0f + 30.0f * SpriteScale);
    AddItem(titleLabel);

    BringChildToFront(indicator);

    exchangeIcon = new SpriteButton(14, kExchangeFrame, 1, u"", nullptr, 0);
    exchangeIcon->interactive = 0;
    exchangeIcon->anchorMode = MENU_ANCHOR_OFFSET;
    exchangeIcon->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    exchangeIcon->baseX = width / 2 - exchangeIcon->width / 2;
    exchangeIcon->baseY = height / 2 - exchangeIcon->height / 2;
    AddItem(exchangeIcon);
}

TradeBox::~TradeBox() { pages.Clear(); }

TradeBox* TradeBox::GetInstance() { return MenuFrameSingleton<TradeBox>::Get(); }
TradeBox* TradeBox::GetInstanceIfAny() { return MenuFrameSingleton<TradeBox>::GetIfAny(); }
void TradeBox::ReleaseInstance() { MenuFrameSingleton<TradeBox>::Release(); }

void TradeBox::QueueIfLostCards()
{
    ServerCommand& server = *GetServerCommand();
    bool lost = false;
    {
        CriticalSectionLock lock(server.GetDataLock());
        lost = !server.GetLostCards().IsEmpty();
    }
    if (!lost)
        return;
    MenuManager* manager = MenuManager::GetInstance();
    TradeBox* box = GetInstance();
    // Shown or waiting already: a second generic info does not queue it twice.
    if (manager->GetOverlayFrame() == box || manager->overlayQueue.IndexOf(box) >= 0)
        return;
    manager->QueueOverlayFrame(box);
}

void TradeBox::Update()
{
    MenuContainer::SetPosition(0, 0);
    MenuContainer::Update();
}

void TradeBox::OnEnter()
{
    MenuContainer::SetPosition(0, 0);
    Refresh();
    SetFocus(okButton, nullptr);
    // Up from OK is the first page's left tile (the geometric links SetFocus made would pick the nearest
    // tile, of whichever page stands there); down from any tile is OK.
    for (TradePage* page : pages)
        for (CardButton* tile : {page->leftTile, page->rightTile})
            tile->focusLinks[MENU_DIR_DOWN] = okButton;
    okButton->focusLinks[MENU_DIR_UP] = pages.IsEmpty() ? nullptr : pages[0]->leftTile;
}

void TradeBox::OnLeave()
{
    Settings& settings = GetSettings();
    settings.Save();
}

void TradeBox::ClearPages()
{
    for (TradePage* page : pages)
    {
        if (dd::IsInside(focusedItem, page))
            focusedItem = okButton;
        if (dd::IsInside(FocusedMenuItem, page))
            FocusedMenuItem = nullptr;
        strip->RemoveChild(page);
        strip->ForgetItem(page);
        strip->values.erase(page);
        if (strip->selected == page)
            strip->selected = nullptr;
        delete page;
    }
    pages.Clear();
    okButton->focusLinks[MENU_DIR_UP] = nullptr;
}

void TradeBox::Refresh()
{
    ClearPages();
    ServerCommand& server = *GetServerCommand();
    CriticalSectionLock lock(server.GetDataLock());
    Array<DbItem*>& lost = server.GetLostCards();
    Array<DbItem*>& won = server.GetWonCards();
    // A page needs both cards of its pair.
    const int count = lost.Length() < won.Length() ? lost.Length() : won.Length();
    indicator->SetPages(dd::U(30), count);
    indicator->SetCurrentPage(0);
    for (int i = 0; i < count; ++i)
    {
        if (!lost[i] || !won[i])
            continue;
        CardCfg* lostCard = DbItem::ToCardCfg(*lost[i]);
        CardCfg* wonCard = DbItem::ToCardCfg(*won[i]);
        auto* page = new TradePage();
        page->leftTile->SetCard(lostCard);
        page->leftTile->Reveal();
        page->rightTile->SetCard(wonCard);
        page->rightTile->Reveal();
        strip->AddSliderItem(page, i);
        pages.Add(page);
        delete lostCard;
        delete wonCard;
    }
    PrioritizeChildInput(background);
    PrioritizeChildInput(okButton);
}

void TradeBox::OnPageChanged(int index)
{
    if (index >= 0 && index < indicator->pageCount)
        indicator->SetCurrentPage(index);
}

void TradeBox::OnOk()
{
    {
        ServerCommand& server = *GetServerCommand();
        CriticalSectionLock lock(server.GetDataLock());
        PlayerRequests::ClearLostWonCards();
    }
    ClearPages();
    MenuManager* manager = MenuManager::GetInstance();
    if (MenuFrame* shown = manager->GetOverlayFrame())
    {
        shown->OnLeave();
        manager->overlayFrame = nullptr;
        if (MenuFrame* current = manager->GetCurrentFrame())
            current->RestoreFocus();
    }
}
