#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/CustomControls/CardTileView.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"

namespace cardsdisplay_detail
{
// The engine's card tiles copy, free and read the game's cards through these.
struct CardHooksInstaller
{
    CardHooksInstaller() { InstallCardTileViews(); }
};
const CardHooksInstaller g_cardHooks;
} // namespace cardsdisplay_detail

CardsDisplayMenuFrame* CardsDisplayMenuFrame::GetInstance() { return MenuFrameSingleton<CardsDisplayMenuFrame>::Get(); }
CardsDisplayMenuFrame* CardsDisplayMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<CardsDisplayMenuFrame>::GetIfAny();
}
void CardsDisplayMenuFrame::ReleaseInstance() { MenuFrameSingleton<CardsDisplayMenuFrame>::Release(); }

CardsDisplayMenuFrame::CardsDisplayMenuFrame() : GambleMenuFrame("CardsDisplayMenuFrame")
{
    // Nothing to draw from the game server: the opener hands the cards over.
    requestPending = 0;
}

CardsDisplayMenuFrame::~CardsDisplayMenuFrame() { DeleteBuilds(); }

void CardsDisplayMenuFrame::DeleteBuilds()
{
    for (StackCfg* build : buildQueue)
        delete build;
    buildQueue.Clear();
}

void CardsDisplayMenuFrame::ShowCards(const Array<CardCfg*>& cards)
{
    ClearTable();
    buildMode = 0;
    finished = 0;
    Array<DbItem*> items;
    for (CardCfg* card : cards)
        if (card)
            items.Add(DbItem::FromCardCfg(*card));
    chestMode = 1;
    chestRevealed = 0;
    revealed = 0;
    DealCards(items);
    for (DbItem* item : items)
        delete item;
}

void CardsDisplayMenuFrame::ShowBuilds(const Array<StackCfg*>& builds)
{
    DeleteBuilds();
    for (StackCfg* build : builds)
        if (build)
        {
            auto* copy = new StackCfg();
            copy->Assign(build);
            buildQueue.Add(copy);
        }
    ShowNextBuild();
}

void CardsDisplayMenuFrame::ShowNextBuild()
{
    if (buildQueue.IsEmpty())
        return;
    StackCfg* build = buildQueue[0];
    Array<CardCfg*> cards;
    for (int i = 0; i < build->GetCardCount(); ++i)
        if (CardCfg* card = build->GetCardAt(i))
            if (CardDataCfg* data = FindCardDataById(card->cardId); data && data->prob > 0.0f)
                cards.Add(card);
    ShowCards(cards);
    buildMode = 1;
}

void CardsDisplayMenuFrame::RevealCard(CardButton* button)
{
    ++revealed;
    button->Reveal();
    button->Disable();
    if (const CardCfg* card = button->GetCard())
        picked.Add(DbItem::FromCardCfg(*card));
    if (revealed >= cardButtons.Length())
    {
        canClose = 1;
        actionButton->Show();
        SetFocus(actionButton, nullptr);
    }
}

void CardsDisplayMenuFrame::Close()
{
    if (!canClose)
        return;
    if (buildMode && buildQueue.Length() > 1)
    {
        delete buildQueue[0];
        buildQueue.RemoveAt(0);
        ShowNextBuild();
        return;
    }
    DeleteBuilds();
    buildMode = 0;
    GambleMenuFrame::Close();
}

void CardsDisplayMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    waitArmed = 0;
}

void CardsDisplayMenuFrame::OnLeave()
{
    ClearTable();
    actionButton->Hide();
    overlay = 0;
    finished = 0;
    requestPending = 0;
}

int CardsDisplayMenuFrame::QueueReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds)
{
    MenuManager* manager = MenuManager::GetInstance();
    int queued = 0;
    // The cards that can be drawn ("prob" above 0), in order.
    Array<CardCfg*> shown;
    if (cards)
        for (DbItem* item : *cards)
            if (CardDataCfg* data = item ? FindCardDataById(item->cardId) : nullptr; data && data->prob > 0.0f)
                shown.Add(DbItem::ToCardCfg(*item));
    if (!shown.IsEmpty())
    {
        CardsDisplayMenuFrame* display = GetInstance();
        display->ShowCards(shown);
        display->overlay = 1;
        manager->QueueOverlayFrame(display);
        ++queued;
    }
    for (CardCfg* card : shown)
        delete card;
    // Builds come as their text forms; the display shows their cards one build after another.
    Array<StackCfg*> stacks;
    if (builds)
        for (DbObject* object : *builds)
            if (object && object->blob)
            {
                auto* stack = new StackCfg();
                stack->FromText(object->blob);
                // A reward build lists the cards the server chose; the defaults of its body and gun complete it.
                stack->AddDefaultCards();
                stacks.Add(stack);
            }
    if (!stacks.IsEmpty())
    {
        CardsDisplayMenuFrame* display = GetInstance();
        display->ShowBuilds(stacks);
        display->overlay = 1;
        manager->QueueOverlayFrame(display);
        ++queued;
    }
    for (StackCfg* stack : stacks)
        delete stack;
    return queued;
}
