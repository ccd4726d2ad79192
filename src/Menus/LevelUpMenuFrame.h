#pragma once
// LevelUpMenuFrame (type 37): celebrates a new player level as an overlay above the result frame. A
// banner slides in from above, the level number zooms in (half a second) with the level-up jingle, sparks
// and dust stream sideways from it, and a reward panel slides in from below with up to three covered
// rewards (a card, a build, an amount of currency) behind "?" buttons. Each click bursts a cover open and
// reveals its reward; once every present reward shows, OK appears. OK or back closes the overlay.
//
// A reward without currency has no currency cover, so OK comes once the other rewards are revealed.
// One instance (GetLevelUpMenuFrame); the four streaming effects live between OnEnter and OnLeave, the
// bursts in the global list of sprite particle systems until their last particle. Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"

class CardButton;
class MenuPanel;
class ResizableButton;
class SpriteButton;
class SpriteFXDust;
class SpriteFXSparks;
class SpriteLabel;
class TankButton;

class LevelUpMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 37;
    static constexpr int kSprite = 20;
    static constexpr int kTextBanner = 1489, kTextRewards = 1490, kTextOk = 129;
    static constexpr float kAppearRate = 2.0f; // the number zooms in within half a second

    static LevelUpMenuFrame* GetInstance();
    static LevelUpMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~LevelUpMenuFrame() override;

    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void Draw() override;
    void SetTransitionAlpha(float alpha) override;
    bool OnBackKey() override { return false; }

    void SetReward(const LevelUpReward& reward);
    void RevealCard();
    void RevealTank();
    void RevealCurrency();
    void ShowOkWhenRevealed();
    // "+999$", "+1,000$", "+1234,567$": one thousands separator at most.
    static void FormatCurrency(int amount, char16_t* out, int capacity);
    // Qualities outside 0..4 read as 0.
    static int ClampQuality(int quality) { return quality >= 0 && quality <= 4 ? quality : 0; }
    bool HasEffects() const { return sparks[0] != nullptr; }

    ResizableButton* banner = nullptr;
    SpriteLabel* levelLabel = nullptr;
    MenuPanel* rewardPanel = nullptr;
    SpriteLabel* rewardsCaption = nullptr;
    SpriteLabel* currencyLabel = nullptr;
    SpriteButton* cardCover = nullptr;
    SpriteButton* currencyCover = nullptr;
    SpriteButton* buildCover = nullptr;
    CardButton* cardReward = nullptr;
    TankButton* buildReward = nullptr;
    ResizableButton* okButton = nullptr;
    float appear = 0.0f;
    float transition = 1.0f;
    bool hasCurrency = false;
    int32_t cardQuality = 0;
    int32_t cardLevel = 0;
    SpriteFXSparks* sparks[2] = {};
    SpriteFXDust* dust[2] = {};

private:
    LevelUpMenuFrame();
    friend class MenuFrameSingleton<LevelUpMenuFrame>;
    void PlaceCovers();
    void DeleteEffects();
    static void OnCardCover(void* frame);
    static void OnBuildCover(void* frame);
    static void OnCurrencyCover(void* frame);
    static void OnOk(void* frame);
};

LevelUpMenuFrame* GetLevelUpMenuFrame();
