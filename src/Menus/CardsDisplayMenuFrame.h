#pragma once
// CardsDisplayMenuFrame: shows what the player has just received, a list of cards or one or more tank
// builds, on the card-pack frame's table. Every card is turned over by itself and nothing is requested or
// granted: the cards stay in the picked list, which marks them as turned. A build is shown as its cards
// (those whose card data can be drawn, "prob" above 0); two seconds after they have landed they fly together
// and vanish while the build, drawn as a 3D tank, zooms in from far away with a row of small cards of its
// parts sliding up below it. Dragging across the tank turns it (the whole screen width is half a turn). The
// action button moves on to the next build and closes the overlay after the last. Openers (the market after a
// purchase, the result frame after a match) fill it, set its overlay flag and queue it as an overlay frame.
// One instance, made on first use; frame type 39, its base's. Main thread only.
#include "Game/GameObjects/ObjectModels/CardAnim/ModelViewState.h"
#include "Menus/AccountMenuFrames.h"

class SimpleTankDef;
class StackCfg;

class CardsDisplayMenuFrame : public GambleMenuFrame
{
public:
    static constexpr float kShowSeconds = 2.0f;  // a build's cards lie before the tank comes
    static constexpr float kGatherSeconds = 0.5f;
    static constexpr float kRowSlideSeconds = 1.0f;
    static constexpr float kDragArea = 0.7f; // of the tank area, around its middle, where a drag starts
    static constexpr int kDrawsSkipped = 3;  // after entry (the overlay's first frames are not drawn)
    static constexpr int kCardsTogetherTarget = 10;
    // The row panel's targets: below the screen, and above the bottom bar.
    static constexpr int kRowHidden = 1, kRowShown = 2;

    static CardsDisplayMenuFrame* GetInstance();
    static CardsDisplayMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~CardsDisplayMenuFrame() override;

    // The cards of the list (the list stays the caller's), dealt and turned over; a later build list's
    // cards replace them, and the frame leaves the build mode.
    void ShowCards(const Array<CardCfg*>& cards);
    // Copies of the builds queued (the list stays the caller's); the next Update sets the first one up.
    void ShowBuilds(const Array<StackCfg*>& builds);
    // What a match or a chest purchase brought, over the current frame: the cards that can be drawn ("prob"
    // above 0) and then the builds, each list that holds something queuing the display as an overlay frame
    // once (twice when both do). The lists stay the caller's. Returns how often the display was queued.
    static int QueueReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds);
    // Nothing is granted: the turned card stays in the picked list.
    void RevealCard(CardButton* button) override;
    // The next build, or the overlay closes after the last.
    void Close() override;
    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void Draw() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerMove(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    // Draws no card pack: its cards came with the opener.
    void OnGamble(int32_t, int32_t, int32_t, int32_t) override {}
    // The shown build as a 3D tank over the table.
    virtual void DrawTank();
    // The screen rectangle the tank is drawn into (between the bars).
    void TankRect(int& rx, int& ry, int& rw, int& rh) const;

    int BuildsLeft() const { return buildQueue.Length(); }

    SimpleTankDef* tankDef = nullptr; // owned; null between builds
    ModelViewState viewState;
    float showTime = 0.0f; // 2 while cards are shown, -1 once the tank is on its way, 0 after Close
    uint8_t buildMode = 0;
    MenuPanel* stacksPanel = nullptr; // the row of small cards of the shown build
    uint8_t tankVisible = 0;
    float zoom = 0.0f; // 1 down to 0; the camera stands zoom x 100 + 4 away
    float dragPoint[2] = {0.0f, 0.0f};
    float yaw = 0.0f;
    uint8_t dragging = 0;
    int32_t drawDelay = 0;
    int32_t tanksDrawn = 0; // DrawModelInRect calls that drew (tests)

private:
    friend class MenuFrameSingleton<CardsDisplayMenuFrame>;
    CardsDisplayMenuFrame();
    // The first steps of both showings: the row emptied and hidden, the table cleared.
    void ClearShown();
    void SetUpNextBuild();
    void UpdateBuildRoad();
    void DeleteBuilds();
    Array<StackCfg*> buildQueue; // owned copies, first in first out
};
