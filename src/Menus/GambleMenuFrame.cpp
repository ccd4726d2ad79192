// The card-pack frame: the draw, the table of face-down cards, picking and granting, and the way out.
#include "Game/Configs/CardCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>

namespace gamble_detail
{
constexpr int kTextUnits = 256;
constexpr int kTableSprite = 15; // frame 0: the table under the cards
constexpr uint8_t kRed[4] = {255, 0, 0, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

const char16_t* Text(int id)
{
    const char16_t* text = StrMgr::GetTextByIndex(id);
    return text ? text : u"DUMMY";
}

// The offline draw's pack id: 3 or 5 by one bit of a generator seeded from the clock.
int OfflineGambleId()
{
    Random generator;
    generator.SeedFromTime();
    return ((generator.NextU64() >> 32) & 1u) ? 5 : 3;
}
} // namespace gamble_detail

GambleMenuFrame* GambleMenuFrame::GetInstance() { return MenuFrameSingleton<GambleMenuFrame>::Get(); }
GambleMenuFrame* GambleMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<GambleMenuFrame>::GetIfAny(); }
void GambleMenuFrame::ReleaseInstance() { MenuFrameSingleton<GambleMenuFrame>::Release(); }

GambleMenuFrame::GambleMenuFrame() : GambleMenuFrame("GambleMenuFrame") {}

GambleMenuFrame::GambleMenuFrame(const char* name) : BaseMenuFrame(name, kFrameType, true)
{
    HideBackButton();
    title->Hide();
    const int top = topBar ? topBar->height : 0;
    const int bottom = bottomBar ? bottomBar->height : 0;
    const int panelW = int(float(ScreenWidth) * 0.9f);
    const int panelH = int(float(ScreenHeight - top - bottom) * 0.9f);
    cardsPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, panelW, panelH);
    cardsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    cardsPanel->SetRect((ScreenWidth - panelW) / 2, top + (ScreenHeight - top - bottom - panelH) / 2, panelW, panelH);
    AttachChild(cardsPanel);

    actionButton = new ResizableButton(kTextAction);
    actionButton->SetStyle(14, 3, 4, 5, 1);
    actionButton->UpdateSize();
    actionButton->anchorMode = MENU_ANCHOR_OFFSET;
    actionButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    actionButton->baseX = ScreenWidth / 2;
    actionButton->baseY = ScreenHeight + actionButton->height / 2 - bottom / 2;
    actionButton->userData = this;
    actionButton->onClick = &GambleMenuFrame::OnActionPressed;
    AttachChild(actionButton);
    actionButton->Hide();
    if (bottomBar)
        bottomBar->Hide();
    GetProfile()->AddInvListener(this);
}

GambleMenuFrame::~GambleMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    ClearTable();
}

std::vector<GambleMenuFrame::Slot> GambleMenuFrame::ComputeSlots(int n, int pw, int ph, float g)
{
    std::vector<Slot> out;
    if (n <= 0)
        return out;
    const int size = kCardSize, half = kCardSize / 2;
    const float cx = float(pw) * 0.5f - float(half), cy = float(ph) * 0.5f - float(half);
    const int m = (n + 1) / 2;
    float y0 = cy;
    if (n == 4 || n == 5)
        y0 = cy - float(half);
    else if (n > 5)
        y0 = cy - float(half) - g / 2.0f;
    float x0;
    if (m % 2 == 0)
        x0 = float(pw) * 0.5f - g / 2.0f - float(size * (m / 2)) - g * float(m / 2 - 1);
    else
        x0 = float(pw) * 0.5f - float(half) - float(m / 2) * (g + float(size));
    if (n == 1)
        x0 = cx;
    else if (n == 2)
        x0 = float(pw) * 0.5f - float(size);
    else if (n == 3)
        x0 = cx - float(size) - g;
    const int columns = n % 2 == 0 ? n / 2 : (n + 1) / 2;
    int shift = 0;
    if (n == 5 || (n % 2 == 1 && n >= 7))
        shift = int(g / 2.0f + float(half));
    for (int i = 0; i < n; ++i)
    {
        const int column = n < 4 ? i : i % columns;
        const int row = n < 4 ? 0 : n == 5 ? i / 3 : i / m;
        Slot slot;
        slot.x = int(x0 + float(column) * (float(size) + g)) + row * shift;
        slot.y = int(y0 + float(row) * (float(size) + g));
        slot.row = row;
        out.push_back(slot);
    }
    return out;
}

void GambleMenuFrame::ClearTable()
{
    if (cardsPanel)
        cardsPanel->RemoveAllChildren(true);
    cardButtons.Clear();
    // Picks never granted (the frame left first) go with the table.
    for (DbItem* item : picked)
        delete item;
    picked.Clear();
    slots.clear();
    dealt = 0;
}

void GambleMenuFrame::RequestDraw()
{
    ServerCommand& server = *GetServerCommand();
    if (!server.IsWorkerIdle())
        return;
    requestPending = 0;
    const bool offline = server.IsOffline();
    InventoryRequests::RequestGamble(offline ? gamble_detail::OfflineGambleId() : requestedGambleId);
    // Offline the client draws at once: the cards are in its cache now.
    if (offline)
        TakeDrawFromClient();
}

void GambleMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    picksAllowed = 0;
    revealed = 0;
    waitTime = 0.0f;
    waitArmed = 1;
    chestRevealed = 0;
    RequestDraw();
}

void GambleMenuFrame::OnLeave()
{
    ClearTable();
    actionButton->Hide();
    requestPending = 1;
    overlay = 0;
    requestedGambleId = -1;
    finished = 0;
    // The opening's music may have been lowered: the player's own music volume comes back.
    GetSoundServices().SetMusicVolume(VolumeInRange(GetSettings().options.mfxVolume));
}

void GambleMenuFrame::OnGamble(int32_t, int32_t, int32_t, int32_t)
{
    // An offline draw was dealt when it was made; its notice arrives a frame later and deals nothing again.
    if (dealt)
        return;
    TakeDrawFromClient();
}

void GambleMenuFrame::TakeDrawFromClient()
{
    ServerCommand& server = *GetServerCommand();
    Array<DbItem*>& cards = server.GetGambleItems();
    if (cards.IsEmpty())
    {
        FinishDraw();
        return;
    }
    ClearTable();
    chestMode = 0;
    DealCards(cards);
    if (!chestMode)
        picksAllowed = server.GetGambleSelect();
    gambleDbId = server.GetGambleId();
}

void GambleMenuFrame::DealCards(const Array<DbItem*>& cards)
{
    dealt = 1;
    slots = ComputeSlots(cards.Length(), cardsPanel->width, cardsPanel->height, kCardGap * SpriteScale);
    for (int i = 0; i < cards.Length(); ++i)
    {
        auto* button = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
        // Dealt face down as 3D cards that turn over when picked.
        button->EnableFlip();
        if (const DbItem* item = cards[i])
        {
            CardCfg* card = DbItem::ToCardCfg(*item);
            button->SetCard(card);
            delete card;
        }
        button->fixedWidth = button->fixedHeight = kCardSize;
        button->width = button->height = kCardSize;
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->baseX = slots[size_t(i)].x;
        button->baseY = slots[size_t(i)].y;
        button->userData = this;
        button->onClickSender = &GambleMenuFrame::OnCardPressed;
        cardsPanel->AttachChild(button);
        cardButtons.Add(button);
    }
    canClose = 0;
    actionButton->Hide();
    if (chestMode)
        picksAllowed = cardButtons.Length();
    SetPosition(0, 0);
}

void GambleMenuFrame::OnCardPressed(void* frame, SpriteButton* button)
{
    auto* self = static_cast<GambleMenuFrame*>(frame);
    auto* card = static_cast<CardButton*>(button);
    if (!self || !card || card->revealed || !card->enabled)
        return;
    self->RevealCard(card);
}

void GambleMenuFrame::RevealCard(CardButton* button)
{
    ++revealed;
    button->Reveal();
    button->Disable();
    if (const CardCfg* card = button->GetCard())
        picked.Add(DbItem::FromCardCfg(*card));
    if (picked.Length() == picksAllowed)
        GrantPicks();
}

void GambleMenuFrame::GrantPicks()
{
    // The request takes the picked records and empties the list.
    InventoryRequests::RequestAddCards(&picked, gambleDbId, 0);
    ++grants;
    for (CardButton* button : cardButtons)
        button->Disable();
    canClose = 1;
    actionButton->Show();
    SetFocus(actionButton, nullptr);
}

void GambleMenuFrame::FinishDraw()
{
    finished = 1;
    canClose = 1;
    actionButton->Show();
    if (!chestMode)
        Close();
}

void GambleMenuFrame::Close()
{
    if (!canClose)
        return;
    ClearTable();
    InventoryRequests::ClearCachedGamble();
    PlayMenuClickSound();
    if (!overlay)
    {
        ResetGamble();
        return;
    }
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->CloseOverlayFrame();
    void (*callback)(void*) = onClose;
    void* context = closeContext;
    onClose = nullptr;
    closeContext = nullptr;
    if (callback)
        callback(context);
}

void GambleMenuFrame::ResetGamble()
{
    ClearTable();
    InventoryRequests::ClearCachedGamble();
    finished = 0;
    actionButton->Hide();
    requestPending = 1;
    MenuManager* manager = MenuManager::GetInstance();
    // Away from the menu screen the menus load first (a plain switch would show them unloaded).
    if (GetCurrentScreen() != MenuScreen::GetInstance())
        ReturnToMenus();
    else if (!manager->history.IsEmpty())
        manager->GoBack();
    else
    {
        manager->ClearStack(true);
        manager->SetFrame(CreateMenuFrame(MenuFrame::FRAME_TYPE_MAIN_MENU));
    }
    GetProfile()->RequestInventory();
}

void GambleMenuFrame::OnAddCards(int32_t code)
{
    RefreshCurrencyLabels();
    if (code == 10)
        ResetGamble();
}

void GambleMenuFrame::OnActionPressed(void* frame)
{
    if (auto* self = static_cast<GambleMenuFrame*>(frame))
        self->Close();
}

void GambleMenuFrame::Update()
{
    BaseMenuFrame::Update();
    if (requestPending && GetServerCommand()->IsWorkerIdle())
        RequestDraw();
    // A chest turns every card over in the first frame after the deal, once.
    if (chestMode && dealt && !chestRevealed)
    {
        chestRevealed = 1;
        FinishDraw();
        for (int i = 0; i < cardButtons.Length(); ++i)
            RevealCard(cardButtons[i]);
    }
    if (!dealt && !GetServerCommand()->IsOffline() && !finished && waitArmed)
    {
        waitTime += FrameTime;
        if (waitTime > kWaitSeconds)
        {
            waitArmed = 0;
            ResetGamble();
        }
    }
}

void GambleMenuFrame::Draw()
{
    using namespace gamble_detail;
    if (CSprite* table = GetSprite(kTableSprite, false, false))
        table->DrawFrameStretched(0, x, y, width, height);
    MenuFrame::Draw();
    if (!dealt && !GetServerCommand()->IsOffline() && !finished)
        DrawMenuBackground(false, 0.0f, -50.0f * SpriteScale, 1.0f);
    LoadFont(0);
    CFont* font = GetFont(0);
    if (!font)
        return;
    if (finished)
    {
        if (!overlay)
        {
            font->PushAttributes();
            font->SetColor(kRed);
            font->DrawString(Text(kTextFinished), float(ScreenWidth) / 2.0f, float(ScreenHeight) / 2.0f,
                             TEXT_CENTER_X | TEXT_CENTER_Y);
            font->PopAttributes();
        }
        canClose = 1;
        return;
    }
    if (picksAllowed == 0 || chestMode)
        return;
    char16_t text[kTextUnits];
    if (revealed >= picksAllowed)
        WStringFormatV(text, kTextUnits, "%w", Text(kTextAllPicked));
    else if (picksAllowed == 1 || picksAllowed - revealed == 1)
        WStringFormatV(text, kTextUnits, "%w", Text(kTextPickOne));
    else
        WStringFormatChecked(text, kTextUnits, Text(kTextPickCount), "d", picksAllowed);
    font->PushAttributes();
    font->SetColor(kWhite);
    const int top = topBar ? topBar->height : 0;
    font->DrawString(text, 20.0f * SpriteScale, float(top) + float(font->GetSpaceHeight()), TEXT_BOTTOM);
    font->PopAttributes();
}
