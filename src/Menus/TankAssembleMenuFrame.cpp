#include "Menus/TankAssembleMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MetaGameTutorial.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/Graphics/GameCamera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
int U(int units) { return static_cast<int>(float(units) * SpriteScale); }

constexpr int kBottomBarHeight = 140;
constexpr int kDescriptionWidth = 200;
constexpr int kTopButtonWidth = 160;
constexpr int kClassHolderX = 40;
constexpr int kHolderIcons[TankAssembleMenuFrame::kMainSlotCount] = {230, 231, 232, 233, 234, 235};
constexpr int kSlotTypes[TankAssembleMenuFrame::kMainSlotCount] = {CARD_CLASS, CARD_BODY,   CARD_ENGINE,
                                                                    CARD_TRACKS, CARD_TURRET, CARD_GUN};
constexpr int kRocketLauncherWeapon = 16;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kLightRed = 0xFF7B7BFFu;

GameModeMenu* Hangar() { return dynamic_cast<GameModeMenu*>(GetCurrentGameMode()); }

// The player's level: the server's record, else the saved statistics.
int PlayerLevel()
{
    if (const DbPlayerProfile* record = GetProfile()->GetPlayerProfile())
        return record->level;
    return GetSettings().statistics.playerLevel;
}

int PlayerMoney() { return GetSettings().statistics.techPoints; }

const ComponentCfg* ComponentOf(const CardCfg* card)
{
    return card && card->cardData && card->cardData->component ? FindComponentCfg(card->cardData->component) : nullptr;
}

bool SameCard(const CardCfg* a, const CardCfg* b)
{
    return a && b && a->cardId == b->cardId && a->level == b->level && a->quality == b->quality && a->seed == b->seed;
}

// Some slot of the component accepts the other card's component (no component: nothing).
bool ComponentCarries(const ComponentCfg* component, const CardCfg* card)
{
    const ComponentCfg* carried = ComponentOf(card);
    if (!component || !carried)
        return false;
    for (const SlotCfg* slot : component->slots)
        if (slot->Fits(carried))
            return true;
    return false;
}

bool ComponentAcceptsName(const ComponentCfg* component, const char* kindName)
{
    if (!component)
        return false;
    for (const SlotCfg* slot : component->slots)
        if (slot->AcceptsName(kindName))
            return true;
    return false;
}

// The main slot a component's slot configuration serves (table of the slot kinds), -1 for none.
int SlotKindOf(const SlotCfg* slot)
{
    if (slot->AcceptsName("TURRET_SIMPLE"))
        return TankAssembleMenuFrame::kTurretSlot;
    if (slot->AcceptsName("PRIWPN_SINGLE") || slot->AcceptsName("PRIWPN_DOUBLE") || slot->AcceptsName("PRIWPN_TRIPLE"))
        return TankAssembleMenuFrame::kGunSlot;
    if (slot->AcceptsName("TRACK_SKIRT") || slot->AcceptsName("TRACK_TRACKS") || slot->AcceptsName("TRACK_WHEELS"))
        return TankAssembleMenuFrame::kTracksSlot;
    if (slot->AcceptsName("BODY_TANK") || slot->AcceptsName("BODY_DESTROY"))
        return TankAssembleMenuFrame::kBodySlot;
    return -1;
}

void SetSelectable(CardButton* button, bool on)
{
    if (!button)
        return;
    button->unselectable = on ? 0 : 1;
    button->hideLockText = on ? 0 : 1;
}

CardCfg* CopyCard(const CardCfg* card)
{
    if (!card)
        return nullptr;
    CardCfg* copy = new CardCfg();
    copy->Assign(card);
    copy->secondFlag = card->secondFlag;
    return copy;
}

int Truncated(float value) { return std::isfinite(value) ? static_cast<int>(value) : 0; }
} // namespace

// --- construction ----------------------------------------------------------------------------------------------

TankAssembleMenuFrame::TankAssembleMenuFrame() : BaseMenuFrame("TankAssembleMenuFrame", kTypeTankAssemble, true)
{
    bottomBar->height = U(kBottomBarHeight);
    bottomBar->baseY = height - bottomBar->height;
    GetProfile()->AddInvListener(this);
    title->SetTextId(kTextNewTitle);

    const int panelHeight = height - topBar->height - bottomBar->height - U(12);
    descriptionPanel = new TankDescriptionPanel(panelHeight, U(kDescriptionWidth), 1);
    descriptionPanel->anchorMode = MENU_ANCHOR_OFFSET;
    descriptionPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    descriptionPanel->baseX = 0;
    descriptionPanel->baseY = topBar->height + U(6);
    descriptionPanel->SetSlideTargetsEx(0.0f, float(descriptionPanel->baseY), float(-U(300)),
                                        float(descriptionPanel->baseY));
    AddItem(descriptionPanel);

    BuildSlotStrip();
    paintScheme = new PaintScheme();

    buttonGroup = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    std::snprintf(buttonGroup->name, sizeof(buttonGroup->name), "%s", "AssemblyButtons");
    // The row takes its buttons' width: a row of no width, aligned right at the frame's edge, leaves them all
    // beyond the screen.
    buttonGroup->sizeMode = MENU_SIZE_GROW;
    buttonGroup->anchorMode = MENU_ANCHOR_OFFSET;
    buttonGroup->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    buttonGroup->baseX = width;
    buttonGroup->baseY = 0;
    showTankButton = new TopBarButton(kTextShowTank, U(kTopButtonWidth), kIconShowTank);
    accessoriesButton = new TopBarButton(kTextAccessories, U(kTopButtonWidth), kIconAccessories);
    paintingButton = new TopBarButton(kTextPaint, U(kTopButtonWidth), kIconPaint);
    for (TopBarButton* b : {showTankButton, accessoriesButton, paintingButton})
    {
        b->userData = this;
        buttonGroup->AddItem(b);
    }
    showTankButton->onClick = &OnShowTankCallback;
    accessoriesButton->onClick = &OnAccessoriesCallback;
    paintingButton->onClick = &OnPaintCallback;
    topBar->AddItem(buttonGroup);
    buttonGroup->Hide();

    autoCompleteButton = new TopBarButton(kTextConfirm, U(kTopButtonWidth), kIconConfirm);
    autoCompleteButton->userData = this;
    autoCompleteButton->onClick = &OnAutoCompleteCallback;
    autoCompleteButton->anchorMode = MENU_ANCHOR_OFFSET;
    autoCompleteButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    autoCompleteButton->baseX = width - U(30);
    autoCompleteButton->baseY = 0;
    topBar->AddItem(autoCompleteButton);
    showTankButtonTop = new TopBarButton(kTextShowTank, U(kTopButtonWidth), kIconShowTank);
    showTankButtonTop->userData = this;
    showTankButtonTop->onClick = &OnShowTankCallback;
    showTankButtonTop->anchorMode = MENU_ANCHOR_OFFSET;
    showTankButtonTop->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    showTankButtonTop->baseX = U(210);
    showTankButtonTop->baseY = topBar->height / 2;
    topBar->AddItem(showTankButtonTop);
    showTankButtonTop->Hide();

    slotTitle = new SpriteLabel(0, static_cast<const char16_t*>(u""), nullptr, 0);
    slotTitle->anchorMode = MENU_ANCHOR_OFFSET;
    slotTitle->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    slotTitle->baseX = width / 2;
    slotTitle->baseY = topBar->height / 2;
    AddItem(slotTitle);
    slotTitle->Hide();
    if (editMode)
        editInputAllowed = true;
    SetPosition(0, 0);
}

TankAssembleMenuFrame* TankAssembleMenuFrame::GetInstance() { return MenuFrameSingleton<TankAssembleMenuFrame>::Get(); }

TankAssembleMenuFrame* TankAssembleMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<TankAssembleMenuFrame>::GetIfAny();
}

void TankAssembleMenuFrame::ReleaseInstance() { MenuFrameSingleton<TankAssembleMenuFrame>::Release(this); }

TankAssembleMenuFrame::~TankAssembleMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    DeleteSelection();
    RemoveTankPreview();
    for (CardButtonHolder* holder : accessoryHolders)
    {
        RemoveChild(holder);
        delete holder;
    }
    accessoryHolders.Clear();
    DeleteBuildItems();
    delete cardBeforeSelection;
    ClearChangeItems();
    delete loadedStack;
    delete paintScheme;
}

void TankAssembleMenuFrame::DeleteBuildItems()
{
    for (DbItem* item : buildItems)
        delete item;
    buildItems.Clear();
}

void TankAssembleMenuFrame::ForgetItem(MenuItem* item)
{
    for (CardButtonHolder*& holder : mainHolders)
        if (holder == item)
            holder = nullptr;
    for (int i = 0; i < stripHolders.Length(); ++i)
        if (stripHolders[i] == item)
        {
            stripHolders.RemoveAt(i);
            break;
        }
    MenuItem** fields[] = {reinterpret_cast<MenuItem**>(&selection),         reinterpret_cast<MenuItem**>(&buildButton),
                           reinterpret_cast<MenuItem**>(&showTankButtonTop), reinterpret_cast<MenuItem**>(&autoCompleteButton),
                           reinterpret_cast<MenuItem**>(&descriptionPanel),  reinterpret_cast<MenuItem**>(&slotStrip),
                           reinterpret_cast<MenuItem**>(&buttonGroup),       reinterpret_cast<MenuItem**>(&slotTitle),
                           reinterpret_cast<MenuItem**>(&accessoriesButton), reinterpret_cast<MenuItem**>(&paintingButton),
                           reinterpret_cast<MenuItem**>(&showTankButton),    reinterpret_cast<MenuItem**>(&activeHolder)};
    for (MenuItem** field : fields)
        if (*field == item)
            *field = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

CardButtonHolder* TankAssembleMenuFrame::GetSlotHolder(int index) const
{
    return index >= 0 && index < kMainSlotCount ? mainHolders[index] : nullptr;
}

// --- the slot strip ----------------------------------------------------------------------------------------------

void TankAssembleMenuFrame::BuildSlotStrip()
{
    slotStrip = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, width, bottomBar->height);
    std::snprintf(slotStrip->name, sizeof(slotStrip->name), "%s", "SlotStrip");
    slotStrip->sizeMode = MENU_SIZE_FIXED;
    slotStrip->anchorMode = MENU_ANCHOR_OFFSET;
    slotStrip->baseX = 0;
    slotStrip->baseY = 0;
    SpriteLabel* label = new SpriteLabel(0, kTextStripLabel, nullptr, 0);
    label->anchorMode = MENU_ANCHOR_OFFSET;
    label->baseX = U(100);
    label->baseY = U(10);
    bottomBar->AddItem(label);

    buildButton = new ResizableButton(kTextBuild);
    std::snprintf(buildButton->name, sizeof(buildButton->name), "%s", "BuildButton");
    buildButton->SetStyle(14, 343, 344, 345, 1);
    buildButton->minWidth = U(127);
    buildButton->customTextColor = 1;
    buildButton->anchorMode = MENU_ANCHOR_OFFSET;
    buildButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    buildButton->baseX = width / 2;
    buildButton->baseY = topBar->height / 2;
    buildButton->userData = this;
    buildButton->onClick = &OnBuildPressedCallback;
    buildButton->UpdateSize();
    topBar->AddItem(buildButton);
    buildButton->Disable();

    holderSize = bottomBar->height - U(5);
    for (int i = 0; i < kMainSlotCount; ++i)
    {
        CardButtonHolder* holder = new CardButtonHolder(i, &OnSlotClickedCallback, this);
        holder->slotType = kSlotTypes[i];
        holder->slotIconFrame = kHolderIcons[i];
        holder->height = holderSize;
        if (i == kClassSlot)
        {
            holder->baseX = U(kClassHolderX);
            holder->baseY = (bottomBar->height - holder->height) / 2 + U(30);
            bottomBar->AddItem(holder);
        }
        else
            slotStrip->AddItem(holder);
        mainHolders[i] = holder;
        stripHolders.Add(holder);
    }
    // The slot tree: a card depends on the card of its parent slot.
    mainHolders[kClassSlot]->children.Add(mainHolders[kBodySlot]);
    mainHolders[kClassSlot]->children.Add(mainHolders[kEngineSlot]);
    mainHolders[kBodySlot]->children.Add(mainHolders[kTracksSlot]);
    mainHolders[kBodySlot]->children.Add(mainHolders[kTurretSlot]);
    mainHolders[kTurretSlot]->children.Add(mainHolders[kGunSlot]);
    SetSelectable(mainHolders[kTurretSlot]->GetCardButton(), false);
    SetSelectable(mainHolders[kGunSlot]->GetCardButton(), false);
    bottomBar->AddItem(slotStrip);
    LayoutSlotStrip();
}

void TankAssembleMenuFrame::LayoutSlotStrip()
{
    const int n = stripHolders.Length();
    if (n <= 1)
        return;
    const int b = (width - U(150) - (n - 1) * U(100)) / n;
    for (int i = 1; i < n; ++i)
    {
        stripHolders[i]->baseX = (i - 1) * U(100) + U(150) + i * b;
        stripHolders[i]->baseY = 0;
    }
    dirty = 1;
    SetPosition(x, y);
}

const CardCfg* TankAssembleMenuFrame::GetSlotCard(int slot) const
{
    CardButtonHolder* holder = GetSlotHolder(slot);
    return holder && holder->GetCardButton() ? holder->GetCardButton()->GetCard() : nullptr;
}

void TankAssembleMenuFrame::MountCard(int slot, const CardCfg* card)
{
    CardButtonHolder* holder = GetSlotHolder(slot);
    CardButton* button = holder ? holder->GetCardButton() : nullptr;
    if (!button)
        return;
    button->SetCard(card);
    if (!card)
    {
        button->rarityFrame = -1;
        button->chosen = 0;
        return;
    }
    if (CardCfg* copy = const_cast<CardCfg*>(button->GetCard()))
        copy->itemId = card->itemId;
    button->rarityFrame = CardButton::QualityFrame(card->quality);
    button->chosen = 1;
    button->Reveal();
}

void TankAssembleMenuFrame::RemoveSlotCard(int slot) { MountCard(slot, nullptr); }

bool TankAssembleMenuFrame::IsSlotSelectable(int slot) const
{
    CardButtonHolder* holder = GetSlotHolder(slot);
    return holder && holder->GetCardButton() && !holder->GetCardButton()->unselectable;
}

bool TankAssembleMenuFrame::IsRocketLauncher(const CardCfg* card)
{
    return card && card->GetWeaponType() == kRocketLauncherWeapon;
}

bool TankAssembleMenuFrame::IsTurretlessBody(const CardCfg* card)
{
    const ComponentCfg* component = ComponentOf(card);
    return component && component->type == BODY_DESTROY;
}

bool TankAssembleMenuFrame::IsTurretlessClass() const
{
    return ComponentAcceptsName(ComponentOf(GetSlotCard(kClassSlot)), "BODY_DESTROY");
}

void TankAssembleMenuFrame::LinkGunHolder(bool clearTurret)
{
    if (!GetSlotCard(kBodySlot))
        return;
    CardButtonHolder* gun = mainHolders[kGunSlot];
    CardButtonHolder* body = mainHolders[kBodySlot];
    CardButtonHolder* turret = mainHolders[kTurretSlot];
    auto unlink = [gun](CardButtonHolder* parent) {
        for (int i = 0; i < parent->children.Length(); ++i)
            if (parent->children[i] == gun)
                parent->children.RemoveAt(i--);
    };
    unlink(body);
    unlink(turret);
    SetSelectable(turret->GetCardButton(), true);
    if (IsTurretlessBody(GetSlotCard(kBodySlot)))
    {
        body->children.Add(gun);
        SetSelectable(turret->GetCardButton(), false);
        if (clearTurret)
            RemoveSlotCard(kTurretSlot);
    }
    else
    {
        turret->children.Add(gun);
        SetSelectable(turret->GetCardButton(), true);
    }
}

void TankAssembleMenuFrame::ClearChildCards(CardButtonHolder* holder)
{
    if (!holder)
        return;
    for (CardButtonHolder* child : holder->children)
    {
        ClearChildCards(child);
        for (int i = 0; i < kMainSlotCount; ++i)
            if (mainHolders[i] == child)
                RemoveSlotCard(i);
    }
}

void TankAssembleMenuFrame::UpdateSlotAvailability()
{
    // A locked slot (its card type is not in the inventory) stays closed.
    auto enable = [this](int slot, bool on) {
        CardButton* button = mainHolders[slot]->GetCardButton();
        SetSelectable(button, on && !(button && button->locked));
    };
    if (GetSlotCard(kClassSlot))
        enable(kBodySlot, true);
    else
        for (int slot : {kBodySlot, kEngineSlot, kTracksSlot, kTurretSlot, kGunSlot})
            enable(slot, false);
    const bool turretless = IsTurretlessClass();
    if (GetSlotCard(kBodySlot))
    {
        enable(kEngineSlot, true);
        enable(kTracksSlot, true);
    }
    else
        for (int slot : {kEngineSlot, kTracksSlot, kTurretSlot, kGunSlot})
            enable(slot, false);
    if (GetSlotCard(kTracksSlot))
        enable(kTurretSlot, true);
    else
    {
        enable(kTurretSlot, false);
        enable(kGunSlot, false);
    }
    enable(kGunSlot, GetSlotCard(kTurretSlot) != nullptr);
    if (turretless)
    {
        RemoveSlotCard(kTurretSlot);
        enable(kTurretSlot, false);
        enable(kGunSlot, GetSlotCard(kTracksSlot) != nullptr);
    }
    if (IsRocketLauncher(GetSlotCard(kTurretSlot)))
    {
        enable(kGunSlot, false);
        mainHolders[kGunSlot]->GetCardButton()->chosen = 0;
    }
}

void TankAssembleMenuFrame::DropIncompatibleCards()
{
    const ComponentCfg* body = ComponentOf(GetSlotCard(kBodySlot));
    const CardCfg* turret = GetSlotCard(kTurretSlot);
    if (turret && !ComponentCarries(body, turret))
        RemoveSlotCard(kTurretSlot);
    const CardCfg* tracks = GetSlotCard(kTracksSlot);
    if (tracks && !ComponentCarries(body, tracks))
        RemoveSlotCard(kTracksSlot);
    const CardCfg* gun = GetSlotCard(kGunSlot);
    if (gun && !(IsTurretlessBody(GetSlotCard(kBodySlot)) || ComponentCarries(ComponentOf(GetSlotCard(kTurretSlot)), gun)))
        RemoveSlotCard(kGunSlot);
}

void TankAssembleMenuFrame::AssignSlotConfigs(const ComponentCfg* component)
{
    if (!component)
        return;
    for (const SlotCfg* slot : component->slots)
    {
        const int kind = SlotKindOf(slot);
        if (kind < 0)
            continue;
        CardButtonHolder* holder = mainHolders[kind];
        holder->slotConfig = slot;
        if (!guidedAssembly)
            continue;
        if (CardCfg* sole = PickSoleCardForSlot(slot))
        {
            activeHolder = holder;
            CardCfg* card = CopyCard(sole);
            AssignSlotConfigs(ComponentOf(card));
            MountCard(kind, card);
            delete card;
            RebuildWorkingStack();
            GroundPreviewTank();
            UpdateTankPreview();
            RefreshBuildButton();
        }
    }
    LayoutSlotStrip();
}

CardCfg* TankAssembleMenuFrame::PickSoleCardForSlot(const SlotCfg* slot)
{
    if (!slot)
        return nullptr;
    KelvoInventory& inventory = KelvoInventory::Get();
    Array<CardCfg*> candidates;
    for (int i = 0; i < inventory.GetCardCount(); ++i)
    {
        CardCfg* card = inventory.GetCard(i);
        const ComponentCfg* component = ComponentOf(card);
        if (!component || !slot->Fits(component))
            continue;
        Array<CardCfg*> alone;
        alone.Add(card);
        if (AnyCardCompletable(alone, -1))
            candidates.Add(card);
    }
    // A mounted card is not on offer: each one takes away one equal candidate.
    for (int s = 0; s < kMainSlotCount; ++s)
    {
        const CardCfg* mounted = GetSlotCard(s);
        if (!mounted)
            continue;
        for (int i = 0; i < candidates.Length(); ++i)
            if (SameCard(candidates[i], mounted))
            {
                candidates[i] = candidates[candidates.Length() - 1];
                candidates.RemoveAt(candidates.Length() - 1);
                break;
            }
    }
    return candidates.Length() == 1 ? candidates[0] : nullptr;
}

bool TankAssembleMenuFrame::AnyCardCompletable(const Array<CardCfg*>& cards, int typeFilter)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    for (const CardCfg* card : cards)
    {
        if (!card || (typeFilter != -1 && (!card->cardData || card->cardData->type != typeFilter)))
            continue;
        const ComponentCfg* component = ComponentOf(card);
        bool complete = true;
        if (component)
            for (const SlotCfg* slot : component->slots)
                if (slot->AcceptsCorePart() && !inventory.HasCardForSlot(slot))
                {
                    complete = false;
                    break;
                }
        if (complete)
            return true;
    }
    return false;
}

bool TankAssembleMenuFrame::InventoryHasCardOfType(int type)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    for (int i = 0; i < inventory.GetCardCount(); ++i)
    {
        const CardCfg* card = inventory.GetCard(i);
        if (!card->cardData)
            continue;
        if (card->cardData->type == type || (type == CARD_TURRET && IsRocketLauncher(card)))
            return true;
    }
    return false;
}

bool TankAssembleMenuFrame::CanBuildClass(const CardDataCfg* classData)
{
    if (!classData)
        return false;
    const DbPlayerProfile* record = GetProfile()->GetPlayerProfile();
    const int level = record ? record->level : 1;
    KelvoInventory& inventory = KelvoInventory::Get();
    auto passes = [&](int type, bool destroyerBodiesOnly) {
        Array<CardCfg*> list;
        for (int i = 0; i < inventory.GetCardCount(); ++i)
        {
            CardCfg* card = inventory.GetCard(i);
            if (!card->cardData || card->cardData->type != type || card->level > level)
                continue;
            if (destroyerBodiesOnly && !IsTurretlessBody(card))
                continue;
            list.Add(card);
        }
        return AnyCardCompletable(list, type);
    };
    const int subtype = classData->subtype;
    if (subtype >= 1 && subtype <= 4)
    {
        if (!passes(CARD_BODY, false) || !passes(CARD_TRACKS, false) || !passes(CARD_ENGINE, false))
            return false;
        if (!passes(CARD_TURRET, false))
        {
            bool rocket = false;
            for (int i = 0; i < inventory.GetCardCount() && !rocket; ++i)
            {
                const CardCfg* card = inventory.GetCard(i);
                const ComponentCfg* component = ComponentOf(card);
                rocket = card->level <= level && component && component->type == PRIWPN_ROCKET;
            }
            if (!rocket)
                return false;
        }
        return passes(CARD_GUN, false);
    }
    if (subtype >= 5 && subtype <= 7)
        return passes(CARD_BODY, true) && passes(CARD_TRACKS, false) && passes(CARD_ENGINE, false) &&
               passes(CARD_GUN, false);
    return false;
}

// --- automatic completion ----------------------------------------------------------------------------------------

void TankAssembleMenuFrame::OnAutoCompleteCallback(void* frame)
{
    static_cast<TankAssembleMenuFrame*>(frame)->OnAutoCompletePressed();
}

void TankAssembleMenuFrame::OnAutoCompletePressed()
{
    DeleteSelection();
    CardCfg* classCard = CopyCard(GetSlotCard(kClassSlot));
    ResetToNewMode();
    MountCard(kClassSlot, classCard);
    delete classCard;
    if (const ComponentCfg* component = ComponentOf(GetSlotCard(kClassSlot)))
    {
        AssignSlotConfigs(component);
        if (component->slots.Length() > 0)
            AutoCompleteBuild();
    }
    LinkGunHolder(false);
    UpdateSlotAvailability();
    if (slotTitle)
        slotTitle->Hide();
}

void TankAssembleMenuFrame::AutoCompleteBuild()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    const int level = PlayerLevel();
    auto better = [](const CardCfg* card, const CardCfg* best) {
        return !best || card->level > best->level || card->quality > best->quality;
    };
    const CardCfg* engine = nullptr;
    for (int i = 0; i < inventory.GetCardCount(); ++i)
    {
        const CardCfg* card = inventory.GetCard(i);
        if (card->cardData && card->cardData->prob != 0.0f && card->cardData->type == CARD_ENGINE &&
            card->level <= level && better(card, engine))
            engine = card;
    }
    if (engine)
        MountCard(kEngineSlot, engine);
    for (int s = 0; s < stripHolders.Length(); ++s)
    {
        CardButtonHolder* holder = stripHolders[s];
        if (holder->HoldsCard() || !holder->slotConfig)
            continue;
        activeHolder = holder;
        const CardCfg* best = nullptr;
        for (int i = 0; i < inventory.GetCardCount(); ++i)
        {
            CardCfg* card = inventory.GetCard(i);
            const ComponentCfg* component = ComponentOf(card);
            if (!card->cardData || card->cardData->prob == 0.0f || !component || !holder->slotConfig->Fits(component) ||
                card->level > level)
                continue;
            Array<CardCfg*> alone;
            alone.Add(card);
            if (AnyCardCompletable(alone, -1) && better(card, best))
                best = card;
        }
        if (!best)
            continue;
        MountCard(holder->slot, best);
        LinkGunHolder(true);
        AssignSlotConfigs(ComponentOf(best));
    }
    if (IsRocketLauncher(GetSlotCard(kTurretSlot)))
    {
        Array<CardButtonHolder*>& children = mainHolders[kTurretSlot]->children;
        for (int i = 0; i < children.Length(); ++i)
            if (children[i] == mainHolders[kGunSlot])
                children.RemoveAt(i--);
        RemoveSlotCard(kGunSlot);
    }
    RebuildWorkingStack();
    GroundPreviewTank();
    if (IsRocketLauncher(GetSlotCard(kTurretSlot)))
    {
        SetSelectable(mainHolders[kGunSlot]->GetCardButton(), false);
        RemoveSlotCard(kGunSlot);
    }
    else
        SetSelectable(mainHolders[kGunSlot]->GetCardButton(), true);
    DropIncompatibleCards();
    if (descriptionPanel)
    {
        descriptionPanel->CommitValues();
        descriptionPanel->HideComparison(false);
    }
    guidedAssembly = true;
    LayoutSlotStrip();
    guidedAssembly = false;
    RefreshBuildButton();
}

// --- choosing a card ---------------------------------------------------------------------------------------------

int TankAssembleMenuFrame::SlotTitleId(int cardType)
{
    switch (cardType)
    {
    case CARD_BODY: return 1385;
    case CARD_TURRET: return 1386;
    case CARD_TRACKS: return 1387;
    case CARD_ENGINE: return 1388;
    case CARD_GUN: return 1389;
    case CARD_CLASS: return 1390;
    default: return 0;
    }
}

int TankAssembleMenuFrame::SelectionTitleId(int cardType)
{
    switch (cardType)
    {
    case CARD_BODY: return 1652;
    case CARD_TURRET: return 1655;
    case CARD_TRACKS: return 6;
    case CARD_ENGINE: return 4;
    case CARD_GUN: return 8;
    case CARD_SECWPN: return 1654;
    case CARD_ACC: return 1651;
    case CARD_CONSUMABLE: return 1653;
    case CARD_CLASS: return 1650;
    default: return 1359;
    }
}

int TankAssembleMenuFrame::CompareCandidates(const CardCfg* a, const CardCfg* b)
{
    const int la = a->GetEffectiveLevel(), lb = b->GetEffectiveLevel();
    if (la != lb)
        return la > lb ? -1 : 1;
    const int ta = a->cardData ? a->cardData->type : 0, tb = b->cardData ? b->cardData->type : 0;
    if (ta != tb)
        return ta < tb ? -1 : 1;
    const int sa = a->cardData ? a->cardData->subtype : 0, sb = b->cardData ? b->cardData->subtype : 0;
    if (sa != sb)
        return sa < sb ? -1 : 1;
    return 0;
}

void TankAssembleMenuFrame::GatherCandidates(int slot, bool automatic, Array<CardCfg*>& out, int& selectedIndex)
{
    selectedIndex = 0;
    CardButtonHolder* holder = GetSlotHolder(slot);
    if (!holder)
        return;
    if (slot == kClassSlot)
    {
        const CardCfg* current = GetSlotCard(kClassSlot);
        selectedIndex = automatic ? 0 : 2;
        Array<CardDataCfg*>* classes = GetClassCardData();
        if (!classes)
            return;
        int found = -1;
        for (CardDataCfg* data : *classes)
        {
            CardCfg* card = new CardCfg();
            card->itemId = -1;
            card->SetCardId(data->id);
            card->level = 1;
            card->quality = 0;
            card->seed = 0;
            card->enabled = card->secondFlag = true;
            if (found < 0 && current && current->cardData && data->subtype == current->cardData->subtype)
                found = out.Length();
            out.Add(card);
        }
        delete classes; // the list is ours, the cards in it are not
        if (found >= 0)
            selectedIndex = found;
        return;
    }
    KelvoInventory& inventory = KelvoInventory::Get();
    const bool bySlot = holder->slotConfig && slot != kEngineSlot;
    for (int i = 0; i < inventory.GetCardCount(); ++i)
    {
        const CardCfg* card = inventory.GetCard(i);
        if (!card->cardData)
            continue;
        if (bySlot)
        {
            const ComponentCfg* component = ComponentOf(card);
            if (!component || !holder->slotConfig->Fits(component))
                continue;
        }
        else if (card->cardData->type != holder->slotType)
            continue;
        out.Add(CopyCard(card));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CardCfg* a, const CardCfg* b) { return CompareCandidates(a, b) < 0; });
    if (automatic)
    {
        for (int s = 0; s < kMainSlotCount; ++s)
            for (int i = 0; i < out.Length(); ++i)
                if (SameCard(out[i], GetSlotCard(s)))
                {
                    selectedIndex = i;
                    break;
                }
        return;
    }
    // The mounted cards come first.
    for (int s = 0; s < kMainSlotCount; ++s)
        for (int i = 0; i < out.Length(); ++i)
            if (SameCard(out[i], GetSlotCard(s)))
            {
                CardCfg* found = out[i];
                for (int k = i; k > 0; --k)
                    out[k] = out[k - 1];
                out[0] = found;
                break;
            }
}

void TankAssembleMenuFrame::OnSlotClickedCallback(void* holder)
{
    CardButtonHolder* h = static_cast<CardButtonHolder*>(holder);
    static_cast<TankAssembleMenuFrame*>(h->tapUserData)->OnSlotClicked(h->GetCardButton());
}

void TankAssembleMenuFrame::OnSlotClicked(CardButton* button)
{
    if (editMode && !editInputAllowed)
        return;
    if (buildPending)
        return;
    if (!editMode)
        guidedAssembly = true;
    if (guidedAssembly && selection)
        DeleteSelection();
    if (!editMode)
        UpdateSlotAvailability();
    CardButtonHolder* holder = HolderOf(button);
    if (!holder || !button || button->unselectable)
        return;
    BeginSlotChoice(*holder, *button);
    Array<CardCfg*> candidates;
    int index = 0;
    GatherCandidates(holder->slot, false, candidates, index);
    OpenCardSelection(button, candidates, index, holder->slot != kClassSlot);
    for (CardCfg* card : candidates)
        delete card;
}

CardButtonHolder* TankAssembleMenuFrame::HolderOf(const CardButton* button) const
{
    CardButtonHolder* holder = nullptr;
    for (CardButtonHolder* h : mainHolders)
        if (h && h->GetCardButton() == button)
            holder = h;
    return holder;
}

void TankAssembleMenuFrame::BeginSlotChoice(const CardButtonHolder& holder, CardButton& button)
{
    if (slotTitle)
    {
        slotTitle->SetText(MenuManager::TextOfId(SlotTitleId(holder.slotType)));
        slotTitle->Show();
    }
    delete cardBeforeSelection;
    cardBeforeSelection = CopyCard(button.GetCard());
}

void TankAssembleMenuFrame::AutoOpenSlot(CardButton* button)
{
    CardButtonHolder* holder = HolderOf(button);
    if (!holder || !button)
        return;
    BeginSlotChoice(*holder, *button);
    Array<CardCfg*> candidates;
    int index = 0;
    GatherCandidates(holder->slot, true, candidates, index);
    if (holder->slot == kEngineSlot && candidates.Length() == 1 && guidedAssembly && !editMode)
    {
        MountCard(kEngineSlot, candidates[0]);
        RebuildWorkingStack();
        GroundPreviewTank();
        UpdateTankPreview();
        RefreshBuildButton();
    }
    else
        OpenCardSelection(button, candidates, index, false);
    for (CardCfg* card : candidates)
        delete card;
}

void TankAssembleMenuFrame::OpenCardSelection(CardButton* button, Array<CardCfg*>& candidates, int selectedIndex,
                                              bool slotCheck)
{
    if (candidates.IsEmpty())
        return;
    DeleteSelection();
    ClearSelectionMarks();
    CardButtonHolder* holder = HolderOf(button);
    activeHolder = holder;
    if (holder)
        holder->selected = true;
    selectionClosing = false;
    const int panelWidth = width - (descriptionPanel ? descriptionPanel->width : 0);
    const int type = holder ? holder->slotType : -1;
    selection = new SelectionMenuFrame(panelWidth, MenuManager::TextOfId(SelectionTitleId(type)), 1);
    selection->slot = holder ? holder->slot : 0;
    selection->owner = this;
    selection->selectNotification = &OnPreviewCallback;
    selection->okNotification = &OnConfirmCallback;
    selection->cancelNotification = &OnCancelCallback;
    selection->notifyOnFill = true;
    selection->targetTile = button;
    selection->gatherX = float(panelWidth) / 2.0f;
    selection->SetCards(candidates, selectedIndex, slotCheck || !editMode, true);
    selection->AddButtons(type != CARD_CLASS, true, false);
    selection->AddSellButton(editMode || (holder && holder->HoldsCard()));
    if (editMode)
    {
        selection->AddViewButton();
        // OK stays hidden until another card than the slot's is picked. The list's first pick was previewed
        // while it filled, before OK existed: when that pick is already another card (the slot's own card is
        // not on offer), OK shows at once.
        const CardButton* picked = selection->GetSelectedTile();
        const CardCfg* pickedCard = picked ? picked->GetCard() : nullptr;
        if (selection->okButton && (!pickedCard || !cardBeforeSelection || SameCard(cardBeforeSelection, pickedCard)))
            selection->okButton->Hide();
    }
    selection->anchorMode = MENU_ANCHOR_OFFSET;
    selection->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    selection->baseX = (descriptionPanel ? descriptionPanel->width : 0) + panelWidth / 2;
    selection->baseY = height - bottomBar->height + U(14);
    AddItem(selection);
    selection->PrioritizeInput();
    if (editMode)
        UpdateSlotAvailability();
    if (GameModeMenu* hangar = Hangar())
        hangar->SetAssemblyCamera();
    if (selection->GetCancelButton())
        SetFocus(selection->GetCancelButton(), nullptr);
    else if (selection->GetOkButton())
        SetFocus(selection->GetOkButton(), nullptr);
    selection->LinkTileFocus();
    SetPosition(x, y);
}

void TankAssembleMenuFrame::OnPreviewCallback(void* frame, CardButton* tile)
{
    static_cast<TankAssembleMenuFrame*>(frame)->OnSelectionPreview(tile);
}

void TankAssembleMenuFrame::OnConfirmCallback(void* frame) { static_cast<TankAssembleMenuFrame*>(frame)->OnSelectionConfirm(); }

void TankAssembleMenuFrame::OnCancelCallback(void* frame) { static_cast<TankAssembleMenuFrame*>(frame)->OnSelectionCancel(); }

void TankAssembleMenuFrame::OnSelectionPreview(CardButton* tile)
{
    if (!activeHolder || !selection)
        return;
    const int slot = activeHolder->slot;
    CardCfg* previous = CopyCard(GetSlotCard(slot));
    const CardCfg* chosen = tile ? tile->GetCard() : nullptr;
    if (previous)
    {
        if (IsRocketLauncher(chosen))
        {
            SetSelectable(mainHolders[kGunSlot]->GetCardButton(), false);
            RemoveSlotCard(kGunSlot);
            gunClearedForRockets = true;
        }
        else if (GetSlotCard(kGunSlot))
            SetSelectable(mainHolders[kGunSlot]->GetCardButton(), true);
    }
    else if (IsRocketLauncher(chosen))
    {
        SetSelectable(mainHolders[kGunSlot]->GetCardButton(), false);
        RemoveSlotCard(kGunSlot);
        gunClearedForRockets = true;
    }
    CardCfg* shown = CopyCard(chosen);
    MountCard(slot, shown);
    delete shown;
    // Edit mode opens the list with OK hidden: only another card than the one the slot had when the list opened
    // is a change to confirm. This holds for every card, with a model part or without (an engine has none and
    // stays on the slot while previewed, so the slot's card is not the one to compare with).
    if (editMode && selection->okButton)
    {
        const CardCfg* before = cardBeforeSelection ? cardBeforeSelection : previous;
        if (chosen && !SameCard(before, chosen))
            selection->okButton->Show();
        else
            selection->okButton->Hide();
        selection->Relayout();
        selection->LinkTileFocus();
    }
    if (ComponentOf(GetSlotCard(slot)) || !GetSlotCard(slot))
    {
        RebuildWorkingStack();
        if (descriptionPanel && chosen && !(chosen->cardData && chosen->cardData->type == CARD_CLASS) && workingStack)
            descriptionPanel->ShowStack(workingStack);
        MountCard(slot, previous);
        GroundPreviewTank();
    }
    delete previous;
}

void TankAssembleMenuFrame::OnSelectionConfirm()
{
    if (!selection)
        return;
    if (editMode && float(PlayerMoney()) < ChangeCost())
    {
        // The panel puts the old card back; nothing changes.
        if (CardButton* tile = selection->GetSelectedTile())
            tile->SetCard(cardBeforeSelection);
        if (activeHolder)
        {
            MountCard(activeHolder->slot, cardBeforeSelection);
            activeHolder->selected = false;
        }
        RebuildWorkingStack();
        MenuManager::GetInstance()->ShowAlertById(kTextNoMoney);
        selection->RemoveButtons();
        selectionClosing = true;
        return;
    }
    if (!editMode && guidedAssembly && autoCompleteButton)
        autoCompleteButton->Show();
    autoOpenDelay = kAutoOpenDelay;
    if (descriptionPanel)
        descriptionPanel->HideComparison(false);
    CardButton* tile = selection->GetSelectedTile();
    const CardCfg* chosen = tile ? tile->GetCard() : nullptr;
    if (activeHolder && chosen)
    {
        const int slot = activeHolder->slot;
        activeHolder->GetCardButton()->chosen = 1;
        const CardCfg* old = GetSlotCard(slot);
        const bool oldWasGun = old && !IsRocketLauncher(old);
        MountCard(slot, chosen);
        if (oldWasGun && IsRocketLauncher(chosen))
            ClearChildCards(activeHolder);
        const int type = chosen->cardData ? chosen->cardData->type : -1;
        if (type == CARD_BODY && !editMode)
        {
            CardButtonHolder* gun = mainHolders[kGunSlot];
            for (CardButtonHolder* parent : {mainHolders[kBodySlot], mainHolders[kTurretSlot]})
                for (int i = 0; i < parent->children.Length(); ++i)
                    if (parent->children[i] == gun)
                        parent->children.RemoveAt(i--);
            SetSelectable(mainHolders[kTurretSlot]->GetCardButton(), true);
            if (IsTurretlessBody(chosen))
            {
                mainHolders[kBodySlot]->children.Add(gun);
                SetSelectable(mainHolders[kTurretSlot]->GetCardButton(), false);
                RemoveSlotCard(kTurretSlot);
                SetSelectable(gun->GetCardButton(), true);
            }
            else
            {
                mainHolders[kTurretSlot]->children.Add(gun);
                if (!GetSlotCard(kTurretSlot))
                {
                    SetSelectable(gun->GetCardButton(), false);
                    RemoveSlotCard(kGunSlot);
                }
            }
        }
        else if (type == CARD_TURRET)
            SetSelectable(mainHolders[kGunSlot]->GetCardButton(), true);
        if (const ComponentCfg* component = ComponentOf(GetSlotCard(slot)))
            AssignSlotConfigs(component);
        if (descriptionPanel)
            descriptionPanel->CommitValues();
        selection->RemoveButtons();
        selectionClosing = true;
        if (GameModeMenu* hangar = Hangar())
            hangar->SetAccessoryCamera(true);
        sinceSelectionClosed = 0.0f;
        LayoutSlotStrip();
        if (type == CARD_CLASS)
        {
            if (!editMode && autoCompleteButton)
                autoCompleteButton->Show();
            for (int s = 0; s < kMainSlotCount; ++s)
                if (s != kClassSlot)
                    RemoveSlotCard(s);
            RemoveTankPreview();
            if (buildButton)
                buildButton->color = (buildButton->color & 0x00FFFFFFu) | (128u << 24);
        }
        delete cardBeforeSelection;
        cardBeforeSelection = nullptr;
        activeHolder->selected = false;
        if (editMode)
        {
            ApplyEditChanges();
            CommitLoadedStack();
        }
    }
    else
    {
        selection->RemoveButtons();
        selectionClosing = true;
        sinceSelectionClosed = 0.0f;
    }
    UpdateSlotAvailability();
    DropIncompatibleCards();
    RebuildWorkingStack();
    RefreshBuildButton();
    if (editMode && changesApplied && workingStack)
    {
        StackCfg shown;
        shown.Assign(workingStack);
        if (loadedStack)
            shown.m_dbId = loadedStack->m_dbId;
        if (GameModeMenu* hangar = Hangar())
            hangar->UpdateShownStack(&shown);
        GetSettings().UpdateSelectedStack(&shown);
    }
    if (slotTitle)
        slotTitle->Hide();
    // Online the slots wait for the server's answer; offline the change is complete and no answer will come.
    if (editMode)
        editInputAllowed = GetServerCommand()->IsOffline();
    gunTakenFromInventory = false;
}

void TankAssembleMenuFrame::OnSelectionCancel()
{
    if (!editMode && guidedAssembly && autoCompleteButton)
        autoCompleteButton->Show();
    guidedAssembly = false;
    autoOpenDelay = kAutoOpenDelay;
    if (selection)
        selection->RemoveButtons();
    selectionClosing = true;
    if (GameModeMenu* hangar = Hangar())
        hangar->SetAccessoryCamera(true);
    sinceSelectionClosed = 0.0f;
    if (descriptionPanel)
        descriptionPanel->HideComparison(false);
    if (activeHolder)
    {
        activeHolder->selected = false;
        MountCard(activeHolder->slot, cardBeforeSelection);
    }
    RebuildWorkingStack();
    delete cardBeforeSelection;
    cardBeforeSelection = nullptr;
    LayoutSlotStrip();
    RefreshBuildButton();
    UpdateSlotAvailability();
    if (slotTitle)
        slotTitle->Hide();
}

float TankAssembleMenuFrame::ChangeCost() const
{
    if (!loadedStack || !selection)
        return 0.0f;
    CardButton* tile = selection->GetSelectedTile();
    const CardCfg* chosen = tile ? tile->GetCard() : nullptr;
    if (!chosen)
        return 0.0f;
    auto costs = [](const CardCfg* card, int& install, int& remove) {
        install = remove = 0;
        if (card && card->cardData)
            CardDetailsPanel::ComputeCosts(*card, nullptr, &install, &remove);
    };
    int chosenInstall = 0, chosenRemove = 0;
    costs(chosen, chosenInstall, chosenRemove);
    float sum = 0.0f;
    for (const CardCfg* card : loadedStack->cards)
    {
        if (!card->cardData || card->cardData->prob == 0.0f || SameCard(card, chosen))
            continue;
        const int type = card->cardData->type;
        const bool part = type == CARD_BODY || type == CARD_TURRET || type == CARD_TRACKS || type == CARD_ENGINE ||
                          type == CARD_GUN;
        if (!part || !((chosen->cardData && chosen->cardData->type == type) || IsRocketLauncher(card)))
            continue;
        int install = 0, remove = 0;
        costs(card, install, remove);
        sum += float(remove + chosenInstall);
        if (IsRocketLauncher(chosen))
        {
            costs(GetSlotCard(kTurretSlot), install, remove);
            sum += float(remove);
        }
        if (GetSlotCard(kGunSlot) && IsRocketLauncher(card))
        {
            costs(GetSlotCard(kGunSlot), install, remove);
            sum += float(install);
        }
    }
    return sum;
}

void TankAssembleMenuFrame::ClearSelectionMarks()
{
    if (buildButton)
        buildButton->color = (buildButton->color & 0x00FFFFFFu) | (128u << 24);
    for (CardButtonHolder* holder : mainHolders)
        if (holder)
            holder->selected = false;
}

void TankAssembleMenuFrame::DeleteSelection()
{
    if (!selection)
        return;
    SelectionMenuFrame* panel = selection;
    selection = nullptr;
    RemoveChild(panel);
    delete panel;
    selectionClosing = false;
}

// --- the working build -------------------------------------------------------------------------------------------

bool TankAssembleMenuFrame::RebuildWorkingStack()
{
    if (!workingStack)
        workingStack = new StackCfg();
    workingStack->cards.Clear();
    for (CardButtonHolder* holder : mainHolders)
        if (const CardCfg* card = holder ? holder->GetCardButton()->GetCard() : nullptr)
            workingStack->cards.PushItem(CopyCard(card));
    for (CardButtonHolder* holder : accessoryHolders)
        if (const CardCfg* card = holder->GetCardButton()->GetCard())
        {
            CardCfg* copy = CopyCard(card);
            copy->enabled = true;
            workingStack->cards.PushItem(copy);
        }
    if (!(editMode && !loadedStack))
    {
        workingStack->asmSeed = editMode ? loadedStack->asmSeed : uint32_t(GlobalRandom().NextU64() >> 32);
        if (!workingStack->IsEmpty())
        {
            workingStack->GenerateTankAsm();
            workingStack->BuildVehicleParams();
            workingStack->BuildSecondaryWeaponParams();
            workingStack->BuildPrimaryWeaponParams();
        }
    }
    workingStack->AddDefaultCards();
    const PaintScheme* paint = !editMode             ? paintScheme
                               : loadedStack             ? loadedStack->GetPaint()
                               : GetSettings().GetSelectedStack() ? GetSettings().GetSelectedStack()->GetPaint()
                                                                  : nullptr;
    if (paint)
        workingStack->ApplyPaint(*paint);
    UpdateTankPreview();
    return workingStack->CheckSlots() != 0;
}

void TankAssembleMenuFrame::UpdateTankPreview()
{
    if (workingStack)
        ShowHangarPreview(Hangar(), workingStack, previewTank, previewTankDef);
}

void TankAssembleMenuFrame::GroundPreviewTank()
{
    if (previewTank)
        previewTank->UpdateGroundHeight();
}

void TankAssembleMenuFrame::RemoveTankPreview()
{
    DropTankPreview();
    delete workingStack;
    workingStack = nullptr;
}

void TankAssembleMenuFrame::DropTankPreview() { RemoveHangarPreview(Hangar(), previewTank, previewTankDef); }

float TankAssembleMenuFrame::InstallSum() const
{
    float sum = 0.0f;
    for (CardButtonHolder* holder : mainHolders)
    {
        const CardCfg* card = holder ? holder->GetCardButton()->GetCard() : nullptr;
        if (!card || !card->cardData)
            continue;
        int install = 0;
        CardDetailsPanel::ComputeCosts(*card, nullptr, &install, nullptr);
        sum += float(install);
    }
    return sum;
}

void TankAssembleMenuFrame::RefreshBuildButton()
{
    if (!buildButton)
        return;
    const bool ready = workingStack && workingStack->CheckSlots() && GetSlotCard(kEngineSlot);
    auto look = [](SpriteButton* b, bool on) {
        if (!b)
            return;
        b->color = (b->color & 0x00FFFFFFu) | (uint32_t(on ? 255 : 51) << 24);
    };
    if (!ready || editMode)
    {
        if (showTankButtonTop)
            showTankButtonTop->Disable();
        buildButton->Hide();
        look(showTankButtonTop, false);
        look(buildButton, false);
        for (int i = 0; i < 3; ++i)
            buildButton->textColor[i] = 128;
    }
    else
    {
        if (showTankButtonTop)
            showTankButtonTop->Enable();
        buildButton->Show();
        look(showTankButtonTop, true);
        look(buildButton, true);
        for (int i = 0; i < 3; ++i)
            buildButton->textColor[i] = 255;
    }
    if (showTankButtonTop)
        showTankButtonTop->baseX =
            (ScreenWidth / 2 - U(kTopButtonWidth) - buildButton->width / 2) / 2 + showTankButtonTop->width / 2;
}

void TankAssembleMenuFrame::OnBuildPressedCallback(void* frame) { static_cast<TankAssembleMenuFrame*>(frame)->OnBuildPressed(); }

void TankAssembleMenuFrame::OnBuildPressed()
{
    if (selection || buildPending)
        return;
    for (CardButtonHolder* holder : mainHolders)
        SetSelectable(holder->GetCardButton(), false);
    const float sum = InstallSum();
    if (float(PlayerMoney()) < sum)
    {
        for (CardButtonHolder* holder : mainHolders)
            SetSelectable(holder->GetCardButton(), true);
        UpdateSlotAvailability();
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->ShowAlertById(kTextNoMoney);
        return;
    }
    if (autoCompleteButton)
        autoCompleteButton->Hide();
    if (!workingStack || !workingStack->CheckSlots())
    {
        for (CardButtonHolder* holder : mainHolders)
            SetSelectable(holder->GetCardButton(), true);
        UpdateSlotAvailability();
        return;
    }
    Array<const CardCfg*> mounted;
    for (CardButtonHolder* holder : mainHolders)
        if (const CardCfg* card = holder->GetCardButton()->GetCard())
            mounted.Add(card);
    DeleteBuildItems();
    StackCfg* build = new StackCfg();
    for (const CardCfg* card : mounted)
        build->cards.PushItem(CopyCard(card));
    build->asmSeed = workingStack->asmSeed;
    build->AddDefaultCards();
    build->ApplyPaint(*paintScheme);
    for (const CardCfg* card : build->cards)
    {
        DbItem* item = DbItem::FromCardCfg(*card);
        item->itemId = card->itemId;
        item->count = 1;
        buildItems.Add(item);
    }
    ServerCommand* client = GetServerCommand();
    if (client->IsOffline())
    {
        KelvoInventory& inventory = KelvoInventory::Get();
        for (const CardCfg* card : mounted)
            inventory.DeleteMatchingCard(card);
        StackCfg* kept = new StackCfg();
        kept->CopyFrom(*build);
        kept->RebuildAll();
        inventory.AddStack(kept);
        inventory.SaveToDisk();
        // The new tank becomes the selected one (copying it over the selected tank would lose that tank).
        GetSettings().options.selectedTankUniqueID = kept->GetUniqueID();
        GetSettings().Save();
        delete build;
        ResetToNewMode();
        buildPending = false;
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            menus->GoBack();
    }
    else
    {
        char paint[512] = {};
        if (paintScheme->ToText(paint, sizeof(paint)) < 0)
            paint[0] = 0;
        InventoryRequests::RequestBuildObject(&buildItems, int32_t(workingStack->asmSeed), paint,
                                              Truncated(build->GetAverageLevel()), Truncated(sum));
        delete build;
        buildPending = true;
        // The mounted cards leave the cached inventory at once, before the server's answer.
        {
            CriticalSectionLock lock(client->GetDataLock());
            Array<DbItem*>& cache = client->GetDbItems();
            for (const DbItem* built : buildItems)
            {
                if (built->itemId == -1)
                    continue;
                for (int i = 0; i < cache.Length(); ++i)
                    if (cache[i]->itemId == built->itemId)
                    {
                        delete cache[i];
                        cache.RemoveAt(i);
                        break;
                    }
            }
        }
        KelvoInventory::Get().OnInventory();
        GetProfile()->RequestPlayerProfile();
    }
    profileSeen = false;
    ClearSelectionMarks();
    for (int32_t& remembered : rememberedCards)
        remembered = -1;
    restorePending = false;
}

void TankAssembleMenuFrame::ResetToNewMode()
{
    if (buildButton)
        buildButton->Hide();
    if (selection)
    {
        SelectionMenuFrame* panel = selection;
        selection = nullptr;
        RemoveChild(panel);
        delete panel;
    }
    RemoveTankPreview();
    for (int s = 0; s < kMainSlotCount; ++s)
    {
        RemoveSlotCard(s);
        if (CardButton* button = mainHolders[s] ? mainHolders[s]->GetCardButton() : nullptr)
            button->locked = 0;
    }
    DeleteBuildItems();
    profileSeen = true;
    editMode = false;
    if (title)
        title->SetTextId(kTextNewTitle);
    if (buttonGroup)
        buttonGroup->Hide();
    if (showTankButtonTop)
        showTankButtonTop->Show();
    delete loadedStack;
    loadedStack = nullptr;
    sinceSelectionClosed = 0.0f;
    selectionClosing = false;
}

void TankAssembleMenuFrame::ReportBuildAchievements()
{
    int q3 = 0, q4 = 0, arm = 0, dmg = 0, spd = 0;
    bool skirt = false;
    for (int s = kClassSlot + 1; s < kMainSlotCount; ++s)
    {
        const CardCfg* card = GetSlotCard(s);
        if (!card)
            break;
        if (card->cardId == 0 || !card->cardData)
            continue;
        q3 += card->quality == 3;
        q4 += card->quality == 4;
        if (const char* maker = card->cardData->manufacturer)
        {
            arm += std::strcmp(maker, "ARM") == 0;
            dmg += std::strcmp(maker, "DMG") == 0;
            spd += std::strcmp(maker, "SPD") == 0;
        }
        if (const ComponentCfg* component = ComponentOf(card); component && component->type == TRACK_SKIRT)
            skirt = true;
    }
    const int parts = kMainSlotCount - 1;
    if (q3 > 0)
        UnlockAchievement(kAchievementQuality3);
    if (q4 > 0)
        UnlockAchievement(kAchievementQuality4);
    if (q3 == parts)
        UnlockAchievement(kAchievementAllQuality3);
    if (q4 == parts)
        UnlockAchievement(kAchievementAllQuality4);
    if (arm > 2)
        UnlockAchievement(kAchievementArm);
    if (dmg > 2)
        UnlockAchievement(kAchievementDmg);
    if (spd > 2)
        UnlockAchievement(kAchievementSpd);
    if (skirt)
        UnlockAchievement(kAchievementSkirt);
}

void TankAssembleMenuFrame::RestoreRememberedCards()
{
    if (rememberedCards[0] != -1)
        if (Array<CardDataCfg*>* classes = GetClassCardData())
        {
            for (CardDataCfg* data : *classes)
                if (data->id == rememberedCards[0])
                {
                    CardCfg card;
                    card.itemId = -1;
                    card.SetCardId(data->id);
                    card.level = 1;
                    MountCard(kClassSlot, &card);
                    CardButton* button = mainHolders[kClassSlot]->GetCardButton();
                    button->unselectable = button->locked = button->hideLockText = 0;
                    break;
                }
            delete classes; // the list is ours, the cards in it are not
        }
    KelvoInventory& inventory = KelvoInventory::Get();
    for (int s = 1; s < stripHolders.Length(); ++s)
    {
        if (rememberedCards[s] == -1)
            continue;
        for (int i = 0; i < inventory.GetCardCount(); ++i)
            if (inventory.GetCard(i)->itemId == rememberedCards[s])
            {
                MountCard(stripHolders[s]->slot, inventory.GetCard(i));
                CardButton* button = stripHolders[s]->GetCardButton();
                button->unselectable = button->locked = button->hideLockText = 0;
                break;
            }
    }
    RebuildWorkingStack();
    LayoutSlotStrip();
    UpdateSlotAvailability();
    UpdateTankPreview();
    RefreshBuildButton();
    for (int32_t& remembered : rememberedCards)
        remembered = -1;
    restorePending = false;
}

void TankAssembleMenuFrame::OnBuildSucceeded()
{
    buildSucceeded = true;
    ReportAchievementEvent(kBuildEvent);
    ReportBuildAchievements();
}

void TankAssembleMenuFrame::OnBuildFailed()
{
    // The server refused the build: the cards are selectable again, Back works, and the inventory (whose
    // cache lost the mounted cards) is asked for again.
    buildPending = false;
    buildSucceeded = false;
    profileSeen = true;
    for (CardButtonHolder* holder : mainHolders)
        SetSelectable(holder->GetCardButton(), true);
    UpdateSlotAvailability();
    RefreshBuildButton();
    GetProfile()->RequestInventory();
}

StackCfg* TankAssembleMenuFrame::ReadObjectRecord(int32_t objectId, const char* stackText, const char* paintText)
{
    // The server's texts are read only up to their own bounds: an unterminated one is no record.
    if (!stackText || std::memchr(stackText, 0, STACK_TEXT_SIZE) == nullptr)
        return nullptr;
    StackCfg* stack = new StackCfg();
    stack->FromText(stackText);
    stack->m_dbId = uint32_t(objectId);
    if (!stack->CheckSlots())
    {
        delete stack;
        return nullptr;
    }
    if (paintText && std::memchr(paintText, 0, PAINT_TEXT_SIZE))
    {
        PaintScheme paint;
        paint.FromText(paintText);
        stack->ApplyPaint(paint);
    }
    stack->AddDefaultCards();
    return stack;
}

bool TankAssembleMenuFrame::ApplyObjectRecord(int32_t objectId, const char* stackText, const char* paintText,
                                              const char* statText)
{
    StackCfg* stack = ReadObjectRecord(objectId, stackText, paintText);
    if (!stack)
        return false;
    constexpr int kStatTextSize = 4096;
    if (statText && std::memchr(statText, 0, kStatTextSize))
        GetSettings().statistics.ParseWeaponStats(statText, int(std::strlen(statText)), objectId);
    DebugLog("\nGOT TANK WITH UUID %d", stack->GetUniqueID());
    stack->uniqueID = objectId;
    delete loadedStack;
    loadedStack = new StackCfg();
    loadedStack->CopyFrom(*stack);
    if (GameModeMenu* hangar = Hangar())
        hangar->UpdateShownStack(stack);
    GetSettings().UpdateSelectedStack(stack);
    delete stack;
    return true;
}

// --- modes -------------------------------------------------------------------------------------------------------

void TankAssembleMenuFrame::SetEditMode(bool edit)
{
    editMode = edit;
    if (title)
        title->SetTextId(edit ? kTextEditMode : kTextNewTitle);
    if (buttonGroup)
        edit ? buttonGroup->Show() : buttonGroup->Hide();
    if (showTankButtonTop)
        edit ? showTankButtonTop->Hide() : showTankButtonTop->Show();
    editsLoadedBuild = edit && editsLoadedBuild;
}

void TankAssembleMenuFrame::LoadStack(StackCfg* build)
{
    loadedBuildId = build ? build->GetUniqueID() : -1;
    editsLoadedBuild = build != nullptr;
    if (build)
    {
        // The slots start empty, in new-tank mode; the copy is taken first, as the build may be the one the
        // frame's own working build points at.
        StackCfg* loaded = new StackCfg();
        loaded->CopyFrom(*build);
        // The change records name the server's items: the copy keeps each card's item id.
        for (int i = 0; i < loaded->cards.Length() && i < build->cards.Length(); ++i)
            if (SameCard(loaded->cards.At(i), build->cards.At(i)))
                loaded->cards.At(i)->itemId = build->cards.At(i)->itemId;
        loaded->m_dbId = build->m_dbId;
        loaded->asmSeed = build->asmSeed;
        if (build->GetPaint())
            loaded->ApplyPaint(*build->GetPaint());
        for (int s = 0; s < kMainSlotCount; ++s)
            RemoveSlotCard(s);
        delete loadedStack;
        loadedStack = nullptr;
        for (int s = 0; s < kMainSlotCount; ++s)
            if (CardButton* button = mainHolders[s] ? mainHolders[s]->GetCardButton() : nullptr)
                if (s != kClassSlot)
                    button->locked = button->hideLockText = 0;
        editMode = true;
        if (buttonGroup)
            buttonGroup->Show();
        if (showTankButtonTop)
            showTankButtonTop->Hide();
        guidedAssembly = false;
        loadedStack = loaded;
        // The tank's part cards go onto their slots (a rocket launcher onto the turret slot).
        for (const CardCfg* card : loadedStack->cards)
        {
            if (!card->cardData || card->cardData->prob == 0.0f)
                continue;
            int slot = -1;
            for (int s = 0; s < kMainSlotCount; ++s)
                if (kSlotTypes[s] == card->cardData->type)
                    slot = s;
            if (IsRocketLauncher(card))
                slot = kTurretSlot;
            if (slot >= 0 && !GetSlotCard(slot))
                MountCard(slot, card);
        }
        if (CardButton* classButton = mainHolders[kClassSlot]->GetCardButton(); classButton && GetSlotCard(kClassSlot))
        {
            classButton->Enable();
            classButton->unselectable = classButton->locked = classButton->hideLockText = 1;
            activeHolder = mainHolders[kClassSlot];
        }
        if (const ComponentCfg* component = ComponentOf(GetSlotCard(kClassSlot)))
        {
            AssignSlotConfigs(component);
            AssignSlotConfigs(ComponentOf(GetSlotCard(kBodySlot)));
            AssignSlotConfigs(ComponentOf(GetSlotCard(kTurretSlot)));
        }
        if (loadedStack->GetCardCount() > 0)
        {
            loadedStack->GenerateTankAsm();
            loadedStack->BuildVehicleParams();
            loadedStack->BuildSecondaryWeaponParams();
            loadedStack->BuildPrimaryWeaponParams();
            loadedStack->ApplyPaint(*loadedStack->GetPaint());
        }
        LinkGunHolder(false);
        UpdateSlotAvailability();
        // A loaded card whose type the inventory lacks cannot be changed: there is nothing to change it for.
        for (int s = kBodySlot; s < kMainSlotCount; ++s)
        {
            CardButton* button = mainHolders[s]->GetCardButton();
            const CardCfg* card = GetSlotCard(s);
            const bool lacking = s == kEngineSlot ? !InventoryHasCardOfType(CARD_ENGINE)
                                                  : card && card->cardData && !InventoryHasCardOfType(card->cardData->type);
            if (button && lacking)
                button->unselectable = button->locked = button->hideLockText = 1;
        }
        GroundPreviewTank();
        if (IsRocketLauncher(GetSlotCard(kTurretSlot)))
        {
            SetSelectable(mainHolders[kGunSlot]->GetCardButton(), false);
            RemoveSlotCard(kGunSlot);
        }
        else if (CardButton* gun = mainHolders[kGunSlot]->GetCardButton(); gun && !gun->locked)
            SetSelectable(gun, true);
        RebuildWorkingStack();
        if (descriptionPanel)
        {
            descriptionPanel->ShowStack(workingStack);
            descriptionPanel->CommitValues();
            descriptionPanel->HideComparison(false);
        }
        LayoutSlotStrip();
    }
    if (editMode && title)
        title->SetTextId(kTextEditMode);
}

namespace
{
bool IsPartType(int type)
{
    return type == CARD_BODY || type == CARD_TURRET || type == CARD_TRACKS || type == CARD_ENGINE || type == CARD_GUN;
}

bool StackHasCard(const StackCfg& stack, const CardCfg* card)
{
    for (const CardCfg* mine : stack.cards)
        if (SameCard(mine, card))
            return true;
    return false;
}
} // namespace

void TankAssembleMenuFrame::ClearChangeItems()
{
    for (DbItem* item : addedItems)
        delete item;
    for (DbItem* item : removedItems)
        delete item;
    addedItems.Clear();
    removedItems.Clear();
}

void TankAssembleMenuFrame::ApplyEditChanges()
{
    if (float(PlayerMoney()) < ChangeCost())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoMoney);
        changesApplied = false;
        return;
    }
    for (CardButtonHolder* holder : mainHolders)
        if (holder && holder->GetCardButton())
            holder->GetCardButton()->unselectable = 1;
    ClearChangeItems();
    if (!loadedStack)
    {
        changesApplied = false;
        return;
    }
    for (CardButtonHolder* holder : mainHolders)
    {
        const CardCfg* card = holder ? holder->GetCardButton()->GetCard() : nullptr;
        if (card && !StackHasCard(*loadedStack, card))
            addedItems.Add(DbItem::FromCardCfg(*card));
    }
    StackCfg build;
    for (CardButtonHolder* holder : mainHolders)
    {
        const CardCfg* card = holder ? holder->GetCardButton()->GetCard() : nullptr;
        if (card && card->cardId != 0 && card->cardData)
            build.cards.PushItem(CopyCard(card));
    }
    build.AddDefaultCards();
    for (const CardCfg* card : loadedStack->cards)
        if (card->cardData && IsPartType(card->cardData->type) && !StackHasCard(build, card))
            removedItems.Add(DbItem::FromCardCfg(*card));

    if (GetServerCommand()->IsOffline())
    {
        // The tank being edited is the selected one: the change is made there and kept on disk at once.
        if (StackCfg* selected = GetSettings().GetSelectedStack())
        {
            for (const DbItem* removed : removedItems)
                for (int i = 0; i < selected->cards.Length(); ++i)
                {
                    const CardCfg* card = selected->cards.At(i);
                    if (card->cardId == removed->cardId && card->level == removed->level &&
                        card->quality == removed->quality && card->seed == removed->seed)
                    {
                        selected->cards.RemoveAt(i);
                        break;
                    }
                }
            for (const DbItem* added : addedItems)
                if (CardCfg* card = DbItem::ToCardCfg(*added))
                    selected->cards.PushItem(card);
            selected->AddDefaultCards();
            selected->RebuildAll();
            KelvoInventory::Get().SaveToDisk();
        }
        ClearChangeItems();
    }
    else
    {
        char paint[PAINT_TEXT_SIZE];
        if (loadedStack->PaintToText(paint, sizeof(paint)) < 0)
            paint[0] = '\0';
        InventoryRequests::RequestReplaceCards(int32_t(loadedStack->m_dbId), &removedItems, &addedItems, paint);
    }
    changesApplied = true;
}

void TankAssembleMenuFrame::CommitLoadedStack()
{
    if (!loadedStack)
        return;
    for (int i = loadedStack->cards.Length() - 1; i >= 0; --i)
    {
        const CardCfg* card = loadedStack->cards.At(i);
        if (card->enabled && card->cardData && IsPartType(card->cardData->type))
            loadedStack->cards.RemoveAt(i);
    }
    for (CardButtonHolder* holder : mainHolders)
    {
        const CardCfg* card = holder ? holder->GetCardButton()->GetCard() : nullptr;
        if (card && card->cardData && IsPartType(card->cardData->type))
            loadedStack->cards.PushItem(CopyCard(card));
    }
    loadedStack->AddDefaultCards();
}

void TankAssembleMenuFrame::ResumeEditingSelectedStack()
{
    if (StackCfg* selected = GetSettings().GetSelectedStack())
        GetInstance()->ResumeEditMode(*selected);
}

void TankAssembleMenuFrame::ResumeEditMode(const StackCfg& build)
{
    editMode = true;
    editsLoadedBuild = true;
    if (title)
        title->SetTextId(kTextEditMode);
    loadedBuildId = build.uniqueID;
}

void TankAssembleMenuFrame::PrepareForEntry()
{
    selection = nullptr;
    guidedAssembly = true;
    buildSucceeded = false;
    if (!editMode)
    {
        // Every card leaves the slots, then the class list opens.
        for (int s = 0; s < kMainSlotCount; ++s)
            RemoveSlotCard(s);
        RemoveTankPreview();
    }
    UpdateSlotAvailability();
    if (!editMode)
    {
        PaintScheme* fresh = PaintScheme::CreateRandom(0);
        if (fresh)
        {
            paintScheme->CopyFrom(*fresh);
            delete fresh;
        }
    }
    buildPending = false;
    autoOpenArmed = true;
    if (autoCompleteButton)
        autoCompleteButton->Hide();
    LayoutSlotStrip();
    gunClearedForRockets = false;
    if (!editMode && !restorePending)
        OnSlotClicked(mainHolders[kClassSlot]->GetCardButton());
    RefreshBuildButton();
    if (GameModeMenu* hangar = Hangar())
        hangar->SetAccessoryCamera(false);
}

void TankAssembleMenuFrame::LeaveEditMode(bool closeList)
{
    if (selection && closeList)
    {
        DeleteSelection();
        guidedAssembly = false;
        if (descriptionPanel)
            descriptionPanel->HideComparison(false);
    }
    if (CardButton* button = mainHolders[kClassSlot] ? mainHolders[kClassSlot]->GetCardButton() : nullptr)
        button->unselectable = button->locked = button->hideLockText = 0;
    SetEditMode(false);
    if (descriptionPanel)
        descriptionPanel->Reset();
    if (closeList)
        DeleteSelection();
    ResetToNewMode();
    sinceSelectionClosed = 0.0f;
    selectionClosing = false;
    autoOpenArmed = false;
    for (CardButtonHolder* holder : accessoryHolders)
    {
        RemoveChild(holder);
        delete holder;
    }
    accessoryHolders.Clear();
    RemoveTankPreview();
}

// --- entering, leaving, updating ---------------------------------------------------------------------------------

void TankAssembleMenuFrame::OnEnter()
{
    if (editMode)
        editInputAllowed = true;
    gunTakenFromInventory = false;
    if (slotTitle)
        slotTitle->Hide();
    BaseMenuFrame::OnEnter();
    DeleteSelection();
    PrepareForEntry();
    KelvoInventory& inventory = KelvoInventory::Get();
    shownStackIndex = 0;
    if (StackCfg* selected = GetSettings().GetSelectedStack())
        for (int i = 0; i < inventory.GetStackCount(); ++i)
            if (inventory.GetStack(i)->Equals(selected))
            {
                shownStackIndex = i;
                break;
            }
    if (!editMode && restorePending)
        RestoreRememberedCards();
    if (buildButton)
        buildButton->Hide();
    RefreshBuildButton();
    StartMetaGameTutorialStep(editMode || editsLoadedBuild ? 2 : 1);
    changesApplied = false;
    if (!editMode && descriptionPanel)
        descriptionPanel->Reset();
    SetPosition(x, y);
}

void TankAssembleMenuFrame::OnLeave()
{
    gunTakenFromInventory = false;
    // A build on its way keeps its state: the answer finishes it.
    if (!buildPending)
        LeaveEditMode(true);
}

void TankAssembleMenuFrame::SlideOutChildren()
{
    BaseMenuFrame::SlideOutChildren();
    AbortMetaGameTutorialStep();
}

void TankAssembleMenuFrame::Update()
{
    sinceSelectionClosed += FrameTime;
    if (selectionClosing && sinceSelectionClosed > kSelectionCloseTime)
    {
        if (selection)
        {
            DeleteSelection();
            autoOpenDelay = 0.0f;
        }
        selectionClosing = false;
        if (activeHolder && activeHolder->GetCardButton())
            SetFocus(activeHolder->GetCardButton(), nullptr);
    }
    BaseMenuFrame::Update();
    if (!profileSeen)
    {
        if (!buildPending && GetProfile()->GetPlayerProfile())
            profileSeen = true;
        else
            return;
    }
    autoOpenDelay -= FrameTime;
    if (autoOpenDelay <= 0.0f && guidedAssembly && autoOpenArmed && !selection && !buildPending)
        for (CardButtonHolder* holder : stripHolders)
        {
            CardButton* button = holder->GetCardButton();
            if (button && holder->enabled && !button->GetCard() && !button->unselectable)
            {
                AutoOpenSlot(button);
                break;
            }
        }
    if (!editMode && buildButton)
    {
        const float sum = InstallSum();
        char16_t caption[128] = {};
        const char16_t* base = MenuManager::TextOfId(kTextBuild);
        int n = 0;
        for (; base && base[n] && n < 100; ++n)
            caption[n] = base[n];
        if (sum > 0.0f)
        {
            char tail[32];
            std::snprintf(tail, sizeof(tail), " %.0f$", sum);
            for (int i = 0; tail[i] && n < 127; ++i)
                caption[n++] = char16_t(tail[i]);
        }
        caption[n] = 0;
        buildButton->SetText(caption);
        const bool poor = float(PlayerMoney()) < sum;
        const uint32_t alpha = buildButton->color >> 24;
        if (poor)
        {
            for (int i = 0; i < 3; ++i)
                buildButton->textColor[i] = 128;
            buildButton->color = (buildButton->color & 0x00FFFFFFu) | (51u << 24);
        }
        else
        {
            for (int i = 0; i < 3; ++i)
                buildButton->textColor[i] = 255;
            if (alpha == 51u)
                RefreshBuildButton();
        }
    }
    else if (editMode && selection)
    {
        char text[32];
        const float cost = ChangeCost();
        std::snprintf(text, sizeof(text), "%0.f$", cost);
        const bool poor = float(PlayerMoney()) < cost;
        selection->SetOkPriceCaption(poor ? 0.5f : 1.0f, text, poor ? kLightRed : kWhite);
    }
}

void TankAssembleMenuFrame::Draw()
{
    const bool online = !GetServerCommand()->IsOffline();
    if (online && (buildPending || !GetProfile()->GetPlayerProfile()))
        DrawMenuBackground(false, 0.0f, -float(U(50)), 1.0f);
    BaseMenuFrame::Draw();
    if (editMode && !editInputAllowed)
        DrawMenuBackground(false, 0.0f, -float(U(50)), 1.0f);
}

void TankAssembleMenuFrame::Back()
{
    if (editMode)
    {
        if (workingStack)
        {
            if (GameModeMenu* hangar = Hangar())
                hangar->UpdateShownStack(workingStack);
            GetSettings().UpdateSelectedStack(workingStack);
        }
    }
    else if (buildPending)
        return;
    for (int32_t& remembered : rememberedCards)
        remembered = -1;
    restorePending = false;
    InventoryRequests::RequestObjects();
    if (MenuManager* menus = MenuManager::GetInstanceIfAny())
        menus->GoBack();
}

bool TankAssembleMenuFrame::OnBackKey()
{
    MetaGameTutorial* tutorial = GetMetaGameTutorial();
    if (selection && !selectionClosing && (!tutorial || tutorial->GetCurrentIndex() > 4))
        selection->OnCancel();
    else
        Back();
    return true;
}

void TankAssembleMenuFrame::OpenMarket()
{
    // The market comes back here (not to the main menu as from the other frames), with the cards mounted
    // again or the tank edited again.
    MarketMenuFrame* market = OnlineMarket();
    if (!market)
        return;
    market->openedFrom = editMode ? MarketMenuFrame::kFromEditedTank : MarketMenuFrame::kFromNewBuild;
    if (!editMode)
    {
        for (int s = 0; s < stripHolders.Length(); ++s)
            if (const CardCfg* card = stripHolders[s]->GetCardButton()->GetCard())
                rememberedCards[s] = card->itemId;
        if (const CardCfg* classCard = GetSlotCard(kClassSlot))
            rememberedCards[0] = classCard->cardId;
    }
    MenuManager::GetInstance()->ShowFrame(market, true);
}

void TankAssembleMenuFrame::OnPaintCallback(void*)
{
    if (MenuManager::GetInstance()->GetOverlayFrame())
        return;
    TankPaintingMenuFrame* painting = TankPaintingMenuFrame::GetInstance();
    painting->openedFromAssembly = true;
    MenuManager::GetInstance()->ShowFrame(painting, true);
}

void TankAssembleMenuFrame::OnAccessoriesCallback(void*)
{
    MenuManager* manager = MenuManager::GetInstance();
    if (manager->IsTransitionRunning() || manager->GetOverlayFrame())
        return;
    if (!GarageMenuFrame::CheckOnline())
        return;
    if (GetProfile()->IsInventoryRequested() && !GetServerCommand()->IsOffline())
    {
        manager->ShowAlertById(kTextNotReady);
        return;
    }
    manager->ShowFrame(GetAccessoriesMenuFrame(), false);
}

void TankAssembleMenuFrame::OnShowTankCallback(void* frame)
{
    TankAssembleMenuFrame* self = static_cast<TankAssembleMenuFrame*>(frame);
    if (self->editMode || !self->buildPending)
        if (GameModeMenu* hangar = Hangar())
            hangar->SetGarageCamera();
}

// --- the listener slots -------------------------------------------------------------------------------------------

void TankAssembleMenuFrame::OnObjects()
{
    if (buildSucceeded && buildPending)
    {
        for (CardButtonHolder* holder : stripHolders)
            holder->GetCardButton()->chosen = 0;
        buildSucceeded = false;
        LeaveEditMode(false);
        PrepareForEntry();
        DeleteSelection();
        GarageMenuFrame::GetInstance()->SelectFirstTank();
        // The inventory is asked for again: the server's answer has the cards the build took out.
        GetProfile()->RequestInventory();
        buildPending = false;
        if (MenuManager* menus = MenuManager::GetInstanceIfAny())
            if (menus->GetCurrentFrame() == this)
                menus->GoBack();
    }
}

void TankAssembleMenuFrame::OnInventory()
{
    if (MenuManager* menus = MenuManager::GetInstanceIfAny(); menus && menus->GetCurrentFrame() == this)
        editInputAllowed = true;
}

void TankAssembleMenuFrame::OnReplaceCardsInObject()
{
    UnlockAchievement(33);
    ReportBuildAchievements();
    MenuManager* menus = MenuManager::GetInstanceIfAny();
    if (menus && menus->GetCurrentFrame() == this)
    {
        RefreshCurrencyLabels();
        InventoryRequests::RequestInventory();
        if (editMode)
            editInputAllowed = false;
    }
}

void TankAssembleMenuFrame::OnObjectRecord(const DbObject& object)
{
    MenuManager* menus = MenuManager::GetInstanceIfAny();
    if (!menus || menus->GetCurrentFrame() != this)
        return;
    // Our server's build text carries the paint in its full form.
    ApplyObjectRecord(object.id, object.blob, nullptr, object.stat);
}

namespace
{
// The assembling flag carried over a window resize: -1 nothing noted, else the edit-mode flag.
int s_resizeEditMode = -1;
} // namespace

void TankAssembleMenuFrame::CarryOverForResize()
{
    TankAssembleMenuFrame* frame = GetInstanceIfAny();
    s_resizeEditMode = frame ? (frame->editMode ? 1 : 0) : -1;
}

void TankAssembleMenuFrame::RestoreAfterResize(int savedFrameType)
{
    if (s_resizeEditMode >= 0 && savedFrameType == kTypeTankAssemble)
        GetInstance()->SetEditMode(s_resizeEditMode == 1);
    s_resizeEditMode = -1;
}

SimpleTankDef* NewHangarPreviewDef(GameModeMenu* hangar, StackCfg* stack)
{
    auto* def = new SimpleTankDef();
    def->SetStack(stack);
    MapEditor* map = hangar->GetMapEditor();
    BaseDef* look = map ? map->FindDef("menu_assemble_cam_look") : nullptr;
    Vector3 position;
    if (look)
    {
        position = look->GetPosition();
        position.y -= 4.75f;
        def->SetRotation(look->GetRotation());
    }
    else if (GameCamera* camera = hangar->GetCamera())
    {
        position = camera->position + camera->forward * 12.0f;
        position.y -= 1.75f;
    }
    def->SetPosition(position);
    if (map)
        map->AddDef(def);
    return def;
}

SimpleTankObject* PlaceHangarPreview(GameModeMenu* hangar, StackCfg* stack, SimpleTankDef*& def)
{
    delete def;
    def = NewHangarPreviewDef(hangar, stack);
    auto* tank = static_cast<SimpleTankObject*>(hangar->CreateObject(def, nullptr));
    if (!tank)
    {
        if (MapEditor* map = hangar->GetMapEditor())
            map->RemoveDef(def);
        delete def;
        def = nullptr;
    }
    return tank;
}

void ShowHangarPreview(GameModeMenu* hangar, StackCfg* stack, SimpleTankObject*& tank, SimpleTankDef*& def)
{
    if (!stack)
        return;
    if (tank)
        tank->SetStack(stack);
    else
    {
        // A build without a hull makes no tank: the hangar shows nothing for it.
        if (!hangar || stack->WhyNoTank())
            return;
        tank = PlaceHangarPreview(hangar, stack, def);
        if (!tank)
            return;
    }
    if (hangar)
        hangar->SetMenuTarget(tank);
}

void RemoveHangarPreview(GameModeMenu* hangar, SimpleTankObject*& tank, SimpleTankDef*& def)
{
    if (tank && !hangar)
    {
        tank = nullptr;
        def = nullptr;
        return;
    }
    if (tank)
    {
        hangar->RemoveObject(tank);
        if (MapEditor* map = hangar->GetMapEditor())
            map->RemoveDef(def);
        if (hangar->GetMenuTarget() == tank)
            hangar->SetMenuTarget(nullptr);
        delete tank;
        tank = nullptr;
    }
    delete def;
    def = nullptr;
}
