#pragma once
#include "SDK/GameUpdate/InventoryRequests.h"
// ResultMenuFrame (type 36): the end of every match. It reports a match played here to the game server (or
// asks for the result of an online match), waits for the answer and then counts up what the match earned:
// a points panel on the left reveals one score category after another (0.25 s each, with a sound), and on
// the right the rank badge's ring fills from the old to the new experience. A level-up reward goes to the
// level-up frame as an overlay. Offline, after an aborted match or without a result there is nothing to
// wait for and the rows count the local values. Phase 1 (a third of a second), phase 2 (the rows count),
// phase 3 (the continue line: any key, click or back closes). Close takes the game back to the menus.
//
// A frame that gives up on the answer stops waiting and leaves through Close: it never waits for ever.
// Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"

class MenuPanel;
class RankXpIndicator;
class ResultMenuFrame;
class SpriteLabel;

// The category rows, revealed one by one while counting.
class PointsPanel : public MenuItem
{
public:
    static constexpr float kRowPitch = 35.0f; // units
    static constexpr float kRowRate = 4.0f;   // rows per second
    PointsPanel() : MenuItem("PointsPanel") {}
    void Update() override;
    void Draw() override;
    void StartCounting(ResultMenuFrame* frame);
    // The top margin c of the rows: (height - 35 u x n) / 2, 6 u lower on a screen exactly 480 wide.
    static float TopMargin(int panelHeight, int rows, int screenWidth);
    // Where row i of n is drawn, from the panel's top: the last row at the bottom, apart from the others.
    static float RowOffset(int i, int rows, int panelHeight, int screenWidth);
    void DrawRow(int row, float x, float y, float progress);

    ResultMenuFrame* owner = nullptr;
    uint8_t counting = 0;
    int32_t rowsRevealed = 0;
    float rowProgress = 0.0f; // 0..1
};

class ResultMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kFrameType = 36;
    static constexpr float kWaitSeconds = 10.0f;
    static constexpr int kSends = 3;
    static constexpr int kRetries = 10;
    static constexpr int kTextContinue = 164, kTextNeeded = 1756;

    struct TScoreCategory
    {
        int32_t kind = 0;
        int32_t value = 0;
    };
    // Caption text and value format of a category kind (0..13).
    static int CategoryTextId(int kind);
    static const char* CategoryFormat(int kind);

    static ResultMenuFrame* GetInstance();
    static ResultMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~ResultMenuFrame() override;

    void OnEnter() override;
    void Update() override;
    void Draw() override;
    bool OnPointerUp(int px, int py) override;
    void ActivateFocused() override;
    bool OnBackKey() override;
    void UpdateXpBar() override;
    virtual void Close();

    void OnMatchResult(const MatchResultInfo* reply) override;
    void OnLevelUpReward(const LevelUpReward* reward) override;
    void OnCardsReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds) override;

    void StartCounting();
    void BuildCategories();
    // The analytics record of the match (GetAnalyticsParams), by kind and result; written to the log.
    void FillAnalyticsRecord();
    void RetryResult();
    // Waiting ends: the rows count what is known, and Close leads back to the menus.
    void GiveUp();
    // The report of a match played here ("send_offline_match_result"); false when nothing was posted.
    static bool SendLocalMatchResult();
    // The report's values from a score, in the request's order (tests read them).
    using LocalReport = OfflineMatchReport;
    static LocalReport BuildLocalReport();

    // How the frame leaves (tests replace it): by default the way back to the menus.
    static void (*s_leave)();

    // The window's rebuild after a resize releases every frame. CarryOverForResize keeps what the shown
    // result frame counted or awaits; the new frame, shown again with its skip flag set (no second report),
    // gets it back through RestoreAfterResize. Nothing without a result frame on top.
    static void CarryOverForResize();
    void RestoreAfterResize();

    MenuPanel* pointsFrame = nullptr;
    PointsPanel* pointsPanel = nullptr;
    MenuPanel* xpFrame = nullptr;
    RankXpIndicator* xpIndicator = nullptr;
    SpriteLabel* gainedLabel = nullptr;
    SpriteLabel* remainingLabel = nullptr;
    SpriteLabel* continueLabel = nullptr;
    Array<TScoreCategory> categories;

    // Reply values, -1 = none.
    int32_t currencyTotal = -1, xpTotal = -1, oldXp = -1, oldLevel = -1, newLevel = -1, xpInNewLevel = -1,
            neededXp = -1;
    int32_t fragXp = 0, damageXp = 0, dominationXp = 0, winXp = 0, bonusXp = 0, bonusCurrency = 0;
    float oldLevelProgress = 0.0f;
    // Shown values.
    int32_t shownXp = 0, shownLevel = 0, currencyEarned = 0, xpEarned = 0, shownNewLevel = 0, shownNewXp = 0;

    int32_t phase = 1;
    float phaseTimer = 0.0f;
    uint8_t waiting = 0;
    float waitTimer = 0.0f;
    int32_t sendsLeft = 0;
    int32_t retryCount = 0;
    uint8_t replyReceived = 0;
    uint8_t skipNextReport = 0; // the window's rebuild shows the frame again without a new report
    int32_t closeCount = 0;     // how often Close left (tests)
    uint8_t closePending = 0;   // free roam: the frame leaves at its next update
    float retryDelay = 0.0f;    // seconds until a guest asks again

private:
    ResultMenuFrame();
    friend class MenuFrameSingleton<ResultMenuFrame>;
    void ResetReplyValues();
    void Layout();
};

// The one result frame, made on first use.
ResultMenuFrame* GetResultMenuFrame();

// Fills the window rebuild's hooks (carry-over, restore) for the result frame.
void InstallResultFrameResizeHooks();
