#pragma once
// CardsDisplayMenuFrame: shows what the player has just received, a list of cards or one or more tank
// builds, on the card-pack frame's table. Every card is turned over by itself and nothing is requested or
// granted: the cards stay in the picked list. A build is shown as its cards (those whose card data can be
// drawn, "prob" above 0); the action button moves on to the next build and closes after the last. Openers
// (the market after a purchase, the result frame after a match) fill it, set its overlay flag and queue it
// as an overlay frame. One instance, made on first use; frame type 39, its base's.
//
// Not built yet: the builds' cards flying together into a 3D tank that zooms in, turned by dragging, with a
// row of small cards below it.
#include "Menus/AccountMenuFrames.h"

class StackCfg;

class CardsDisplayMenuFrame : public GambleMenuFrame
{
public:
    static CardsDisplayMenuFrame* GetInstance();
    static CardsDisplayMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~CardsDisplayMenuFrame() override;

    // The cards of the list (the list stays the caller's), dealt and turned over; a later build list's
    // cards replace them.
    void ShowCards(const Array<CardCfg*>& cards);
    // Copies of the builds queued; the first one's cards are shown at once.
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
    // Draws no card pack: its cards came with the opener.
    void OnGamble(int32_t, int32_t, int32_t, int32_t) override {}

    int BuildsLeft() const { return buildQueue.Length(); }
    uint8_t buildMode = 0;

private:
    friend class MenuFrameSingleton<CardsDisplayMenuFrame>;
    CardsDisplayMenuFrame();
    void ShowNextBuild();
    void DeleteBuilds();
    Array<StackCfg*> buildQueue; // owned copies, the one shown first
};
