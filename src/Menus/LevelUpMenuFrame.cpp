/*
 * Builds the level-up overlay once with placeholder texts and refills it for a new level through
 * SetReward. SetReward creates the reward items hidden behind their covers; a click on a cover
 * runs one of the Reveal methods, which swaps cover for reward and lets ShowOkWhenRevealed decide
 * about OK. What has been opened is not recorded anywhere else: the items' visibility is the
 * state. OnEnter resets appear, Update drives it from 0 to 1, and Draw turns it into the zoom. The
 * effects take their places from laid-out items, so SetPosition has to run before they are
 * created.
 */
#include "Menus/LevelUpMenuFrame.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Menus/CustomControls/CentredFrame.h"
#include "Menus/CustomControls/SpriteFXEffects.h"
#include "Menus/CustomControls/TankButton.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cstdio>

namespace levelup_detail
{
constexpr float kBannerY = 50.0f, kBannerYSmall = 10.0f;   // units below the top bar
constexpr float kNumberY = 230.0f, kNumberYSmall = 140.0f; // units below the top bar
constexpr float kPanelHeight = 111.0f;                     // units
constexpr float kPanelUp = 200.0f, kPanelUpSmall = 160.0f; // units above the bottom bar
constexpr float kCaptionY = -30.0f;                        // units in the panel
constexpr float kCoverHeight = 50.0f;                      // units
constexpr float kOkX = 30.0f;                              // units
constexpr float kBandHeight = 200.0f;                      // units
constexpr float kBannerGap = 6.0f;                         // units under the banner
// The test is "less than": a screen 699 pixels high takes the small offsets, one of 700 pixels the
// normal ones.
constexpr int kSmallScreen = 700;                          // pixels high
constexpr int kCardCoverSprite = 18, kCardCoverFrame = 15;
constexpr int kCurrencyCoverSprite = 14, kCurrencyCoverFrame = 380;
constexpr int kBuildCoverSprite = 18, kBuildCoverFrame = 1;
constexpr int kUnits = 64;

// Turns design units into screen pixels. Item positions and sizes then drop the fraction: at a
// SpriteScale of 0.5 the 111-unit panel is 55 pixels high.
float Units(float u) { return u * SpriteScale; }

// The parent may be null: the constructor passes null and attaches the cover afterwards. The click
// callback and its userData are left to the caller as well.
SpriteButton* MakeCover(int sprite, int frame, float frameScale, MenuContainer* parent)
{
    SpriteButton* cover = new SpriteButton(sprite, frame, 1, u"?", parent, 0);
    cover->spriteScale = frameScale;
    cover->textScale = 2.0f;
    cover->anchorMode = MENU_ANCHOR_OFFSET;
    cover->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    cover->focusable = 1;
    cover->UpdateSize();
    // Applied after UpdateSize, so it works on the measured height: at scale 1 a cover measured 40
    // pixels high becomes 50, one of 70 stays 70.
    cover->height = std::max(cover->height, int(Units(kCoverHeight)));
    return cover;
}

float CentreX(const MenuItem* item) { return float(item->x) + float(item->width) / 2.0f; }
float CentreY(const MenuItem* item) { return float(item->y) + float(item->height) / 2.0f; }
} // namespace levelup_detail

LevelUpMenuFrame* LevelUpMenuFrame::GetInstance() { return MenuFrameSingleton<LevelUpMenuFrame>::Get(); }
LevelUpMenuFrame* LevelUpMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<LevelUpMenuFrame>::GetIfAny(); }
void LevelUpMenuFrame::ReleaseInstance() { MenuFrameSingleton<LevelUpMenuFrame>::Release(this); }
LevelUpMenuFrame* GetLevelUpMenuFrame() { return LevelUpMenuFrame::GetInstance(); }

LevelUpMenuFrame::LevelUpMenuFrame() : BaseMenuFrame("LevelUpMenu", kFrameType, false)
{
    using namespace levelup_detail;
    HideTopBarParts();
    HideBackButton();
    BaseMenuFrame::title->Hide();
    const bool small = ScreenHeight < kSmallScreen;
    const int top = topBar ? topBar->height : 0;
    const int bottom = bottomBar ? bottomBar->height : 0;

    banner = new ResizableButton(kTextBanner);
    banner->SetStyle(kSprite, 0, 1, 2, 3);
    banner->textOffsetY = -int(Units(8.0f));
    banner->UpdateSize();
    banner->anchorMode = MENU_ANCHOR_OFFSET;
    banner->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    banner->baseX = ScreenWidth / 2;
    banner->baseY = top + int(Units(small ? kBannerYSmall : kBannerY));
    banner->focusable = 0;
    AttachChild(banner);
    // The first pair is the shown place, the second the hidden one, two banner heights above the
    // screen's top edge. It reads height and baseY, so UpdateSize and the placing have to come
    // first.
    banner->SetSlideTargetsEx(float(banner->baseX), float(banner->baseY), float(banner->baseX),
                              -2.0f * float(banner->height));

    levelLabel = new SpriteLabel(4, u"43", nullptr, 0);
    levelLabel->anchorMode = MENU_ANCHOR_OFFSET;
    levelLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    levelLabel->baseX = ScreenWidth / 2;
    levelLabel->baseY = top + int(Units(small ? kNumberYSmall : kNumberY));
    AttachChild(levelLabel);

    const int panelH = int(Units(kPanelHeight));
    rewardPanel = new MenuPanel(kSprite, -1, 0, MENU_LAYOUT_STACKED, ScreenWidth, panelH);
    rewardPanel->SetBarStretched(6, 7, 8, true, 1.0f);
    rewardPanel->anchorMode = MENU_ANCHOR_OFFSET;
    rewardPanel->SetRect(0, ScreenHeight - bottom - int(Units(small ? kPanelUpSmall : kPanelUp)), ScreenWidth, panelH);
    AttachChild(rewardPanel);
    // SetRect comes before this because the shown place is read back from baseX and baseY. The
    // hidden place is one panel height below the screen's lower edge.
    rewardPanel->SetSlideTargetsEx(float(rewardPanel->baseX), float(rewardPanel->baseY), float(rewardPanel->baseX),
                                   float(ScreenHeight + panelH));

    rewardsCaption = new SpriteLabel(1, kTextRewards, nullptr, 0);
    rewardsCaption->anchorMode = MENU_ANCHOR_OFFSET;
    rewardsCaption->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    rewardsCaption->baseX = ScreenWidth / 2;
    // The offset is negative, so the caption stands above the panel's top edge although it is the
    // panel's child.
    rewardsCaption->baseY = int(Units(kCaptionY));
    rewardPanel->AttachChild(rewardsCaption);

    cardCover = MakeCover(kCardCoverSprite, kCardCoverFrame, 2.0f, nullptr);
    currencyCover = MakeCover(kCurrencyCoverSprite, kCurrencyCoverFrame, 2.0f, nullptr);
    buildCover = MakeCover(kBuildCoverSprite, kBuildCoverFrame, 1.0f, nullptr);
    for (SpriteButton* cover : {cardCover, currencyCover, buildCover})
    {
        cover->userData = this;
        rewardPanel->AttachChild(cover);
    }
    cardCover->onClick = &LevelUpMenuFrame::OnCardCover;
    currencyCover->onClick = &LevelUpMenuFrame::OnCurrencyCover;
    buildCover->onClick = &LevelUpMenuFrame::OnBuildCover;

    // The placeholder gives the label a width before the first reward is set. PlaceCovers measures
    // that width, so the label has to exist before the call below.
    currencyLabel = new SpriteLabel(5, u"+1,500$", nullptr, 0);
    std::snprintf(currencyLabel->name, sizeof(currencyLabel->name), "currency label");
    currencyLabel->anchorMode = MENU_ANCHOR_OFFSET;
    currencyLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    rewardPanel->AttachChild(currencyLabel);
    PlaceCovers();

    okButton = new ResizableButton(kTextOk);
    okButton->UpdateSize();
    okButton->anchorMode = MENU_ANCHOR_OFFSET;
    okButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    okButton->baseX = int(Units(kOkX));
    okButton->baseY = ScreenHeight - bottom / 2;
    okButton->userData = this;
    okButton->onClick = &LevelUpMenuFrame::OnOk;
    AttachChild(okButton);
    okButton->Hide();
}

// DeleteEffects nulls what it deletes, so after a normal OnLeave this does nothing, while a frame
// destroyed when still entered frees its streams here.
LevelUpMenuFrame::~LevelUpMenuFrame() { DeleteEffects(); }

// Puts the currency in the middle of the panel and centres the other two rewards in the space left
// on each side of it. With a panel 1000 wide and a label 200 wide the centres are 200, 500 and
// 800. A cover and its reward share one place, so a reveal does not shift anything sideways.
void LevelUpMenuFrame::PlaceCovers()
{
    const float p = float(rewardPanel->width), q = float(currencyLabel->width);
    const int mid = rewardPanel->height / 2;
    const auto place = [mid](MenuItem* item, float cx) {
        item->baseX = int(cx);
        item->baseY = mid;
    };
    place(cardCover, (p - q) / 4.0f);
    place(currencyCover, p / 2.0f);
    place(buildCover, (p - q) / 4.0f + q / 2.0f + p / 2.0f);
    place(currencyLabel, p / 2.0f);
    if (cardReward)
        place(cardReward, (p - q) / 4.0f);
    if (buildReward)
        place(buildReward, (p - q) / 4.0f + q / 2.0f + p / 2.0f);
}

void LevelUpMenuFrame::FormatCurrency(int amount, char16_t* out, int capacity)
{
    if (amount < 1000)
        WStringFormatV(out, capacity, "+%d$", amount);
    else
        WStringFormatV(out, capacity, "+%d,%03d$", amount / 1000, amount % 1000);
}

// Can be called again on the same instance: it drops the previous reward items, hides the covers
// and shows just those whose reward is present. A card id without card data counts as no card, an
// empty build text as no build and a zero amount as no currency.
void LevelUpMenuFrame::SetReward(const LevelUpReward& reward)
{
    using namespace levelup_detail;
    char16_t text[kUnits];
    WStringFormatV(text, kUnits, "%d", reward.level);
    levelLabel->SetText(text);
    if (cardReward)
    {
        // Taken out of the panel before the delete, so the panel does not keep a pointer to a
        // freed item.
        rewardPanel->RemoveChild(cardReward);
        delete cardReward;
        cardReward = nullptr;
    }
    if (buildReward)
    {
        rewardPanel->RemoveChild(buildReward);
        delete buildReward;
        buildReward = nullptr;
    }
    // Drawn after the rewards.
    rewardPanel->RemoveChild(currencyLabel);
    rewardPanel->AttachChild(currencyLabel);
    cardQuality = ClampQuality(reward.cardQuality);
    cardLevel = reward.cardLevel;
    cardCover->Hide();
    buildCover->Hide();
    currencyCover->Hide();
    if (FindCardDataById(reward.cardId))
    {
        cardReward = new CardButton(kCardCoverSprite, kCardCoverFrame, nullptr);
        cardReward->ShowCard(reward.cardId);
        cardReward->anchorMode = MENU_ANCHOR_OFFSET;
        cardReward->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        // The card grows with the panel: a height of 111 pixels gives a scale of 1.665.
        cardReward->spriteScale = float(rewardPanel->height) * 1.5f / 100.0f;
        cardReward->UpdateSize();
        rewardPanel->AttachChild(cardReward);
        cardReward->Hide();
        cardCover->Show();
    }
    if (!reward.build.empty())
    {
        StackCfg* stack = new StackCfg();
        stack->FromText(reward.build.c_str());
        buildReward = new TankButton(stack);
        buildReward->selected = true;
        buildReward->scale = 1.2f;
        buildReward->anchorMode = MENU_ANCHOR_OFFSET;
        buildReward->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        buildReward->UpdateSize();
        rewardPanel->AttachChild(buildReward);
        buildReward->Hide();
        // The stack was made here just to build the button, and this method frees it.
        delete stack;
        buildCover->Show();
    }
    hasCurrency = reward.currency != 0;
    if (hasCurrency)
    {
        FormatCurrency(reward.currency, text, kUnits);
        currencyLabel->SetText(text);
        currencyCover->Show();
    }
    // No currency: no cover and no label, so OK does not wait for a reward that is not there.
    currencyLabel->Hide();
    // Needed after the currency text is set, since the label's new width moves the outer rewards,
    // and after the new items exist, since they have no place yet.
    PlaceCovers();
    okButton->Hide();
    SetPosition(0, 0);
}

void LevelUpMenuFrame::RevealCard()
{
    // A cover already opened is hidden, so a second call neither bursts again nor repeats the
    // reveal.
    if (!cardCover->visible)
        return;
    new SpriteFXRewardExplode(levelup_detail::CentreX(cardCover), levelup_detail::CentreY(cardCover));
    cardCover->Hide();
    if (cardReward)
        cardReward->Show();
    SetPosition(0, 0); // a hidden item is not placed by the layout
    ShowOkWhenRevealed();
}

void LevelUpMenuFrame::RevealTank()
{
    if (!buildCover->visible)
        return;
    new SpriteFXRewardExplode(levelup_detail::CentreX(buildCover), levelup_detail::CentreY(buildCover));
    buildCover->Hide();
    if (buildReward)
        buildReward->Show();
    SetPosition(0, 0); // a hidden item is not placed by the layout
    ShowOkWhenRevealed();
}

void LevelUpMenuFrame::RevealCurrency()
{
    if (!currencyCover->visible)
        return;
    new SpriteFXRewardExplode(levelup_detail::CentreX(currencyCover), levelup_detail::CentreY(currencyCover));
    currencyCover->Hide();
    currencyLabel->Show();
    SetPosition(0, 0); // a hidden item is not placed by the layout
    ShowOkWhenRevealed();
}

// A reward that is absent counts as revealed, so with a card alone the first click already brings
// OK. Each Reveal method calls this after showing its reward; while one present reward is still
// covered it returns without a change.
void LevelUpMenuFrame::ShowOkWhenRevealed()
{
    const bool card = !cardReward || cardReward->visible;
    const bool build = !buildReward || buildReward->visible;
    const bool currency = !hasCurrency || currencyLabel->visible;
    if (!card || !build || !currency)
        return;
    okButton->Show();
    SetFocus(okButton, nullptr);
    SetPosition(0, 0);
}

// The void pointer is the userData set in the constructor. It has to be the LevelUpMenuFrame
// pointer itself, because a static_cast from void* cannot adjust or check it.
void LevelUpMenuFrame::OnCardCover(void* frame) { static_cast<LevelUpMenuFrame*>(frame)->RevealCard(); }
void LevelUpMenuFrame::OnBuildCover(void* frame) { static_cast<LevelUpMenuFrame*>(frame)->RevealTank(); }
void LevelUpMenuFrame::OnCurrencyCover(void* frame) { static_cast<LevelUpMenuFrame*>(frame)->RevealCurrency(); }
void LevelUpMenuFrame::OnOk(void*) { MenuManager::GetInstance()->GoBack(); }

void LevelUpMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    HideBackButton();
    appear = 0.0f;
    // Lays the label out first, because the streams below take its centre as their fixed starting
    // point.
    SetPosition(0, 0);
    // The first pointer stands for all four effects, so entering again without leaving does not
    // create a second set. The pairs differ in the sign of their x direction.
    if (!sparks[0])
    {
        const float cx = levelup_detail::CentreX(levelLabel), cy = levelup_detail::CentreY(levelLabel);
        sparks[0] = new SpriteFXSparks(cx, cy, 1.0f, 0.0f);
        sparks[1] = new SpriteFXSparks(cx, cy, -1.0f, 0.0f);
        dust[0] = new SpriteFXDust(cx, cy, 1.0f, 0.0f);
        dust[1] = new SpriteFXDust(cx, cy, -1.0f, 0.0f);
    }
    banner->SlideIn(0.5f);
    rewardPanel->SlideIn(0.5f);
    SetFocus(buildCover->visible ? static_cast<MenuItem*>(buildCover) : nullptr, nullptr);
}

void LevelUpMenuFrame::DeleteEffects()
{
    for (SpriteFXSparks*& s : sparks)
    {
        delete s;
        s = nullptr;
    }
    for (SpriteFXDust*& d : dust)
    {
        delete d;
        d = nullptr;
    }
}

void LevelUpMenuFrame::OnLeave() { DeleteEffects(); }

void LevelUpMenuFrame::Update()
{
    // The exact comparison works because OnEnter assigns 0 itself, and the step below moves the
    // value on, so the jingle belongs to the start of the zoom.
    if (appear == 0.0f)
        GetSoundServices().PlayMenuSound(MENU_SOUND_LEVEL_UP);
    if (appear < 1.0f)
    {
        appear = std::min(1.0f, appear + kAppearRate * FrameTime);
        // The cube makes the number start slowly and grow fast at the end: halfway through, at
        // 0.5, it has an eighth of its size. Draw uses the square for the art behind it, which is
        // then at a quarter.
        levelLabel->textScale = appear * appear * appear;
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        levelLabel->SetColor(kWhite);
    }
    BaseMenuFrame::Update();
    SpriteFXPSystem::UpdateAll();
}

void LevelUpMenuFrame::SetTransitionAlpha(float a)
{
    transition = a;
    if (dimOverlay)
        dimOverlay->alpha = a;
    // Clamped first, as converting a float outside the byte's range is undefined. An alpha of 0.5
    // gives 127, used for colour and opacity alike.
    const uint8_t v = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255.0f);
    const uint8_t colour[4] = {v, v, v, v};
    levelLabel->SetColor(colour);
    levelLabel->textScale = a;
}

// The order sets the layers: blue band, art behind the number, effects of pass 1, the art frame
// over them, then the menu items, and last the effects of pass 0, which lie above the buttons.
void LevelUpMenuFrame::Draw()
{
    using namespace levelup_detail;
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
    {
        MenuFrame::Draw();
        return;
    }
    lib->SetColorMulAll(transition);
    const uint8_t clear[4] = {4, 168, 255, 0}, blue[4] = {4, 168, 255, 255};
    const float band = Units(kBandHeight);
    lib->DrawGradientRect(0.0f, float(ScreenHeight) - band, float(ScreenWidth), band, clear, blue, false);
    CSprite* art = GetSprite(kSprite, false, false);
    const float cx = CentreX(levelLabel), cy = CentreY(levelLabel);
    const float zoom = appear * appear;
    if (art)
    {
        art->scaleX = art->scaleY = zoom;
        DrawFrameCentred(art, 5, cx, cy);
        // The scale is put back before the next frame is drawn at full size. The banner and the
        // reward panel use the same sprite number, so a zoom left on it could reach them too.
        art->scaleX = art->scaleY = 1.0f;
        DrawFrameCentred(art, 3, float(ScreenWidth) / 2.0f, float(banner->y + banner->height) + Units(kBannerGap));
    }
    SpriteFXPSystem::DrawAll(1);
    if (art)
    {
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        art->PushAttributes();
        art->SetColor(kWhite);
        art->scaleX = art->scaleY = zoom;
        DrawFrameCentred(art, 4, cx, cy);
        art->scaleX = art->scaleY = 1.0f;
        art->PopAttributes();
    }
    // Ends the transition's fade before the menu items are drawn, so the multiplier set above
    // covers only the art and the effects of pass 1.
    lib->SetColorMulAll(1.0f);
    MenuFrame::Draw();
    SpriteFXPSystem::DrawAll(0);
}
