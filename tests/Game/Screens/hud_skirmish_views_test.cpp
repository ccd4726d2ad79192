// The tank HUD's views in seeded headless matches on the sample skirmish: a free-for-all death puts the HUD in
// the respawn wait (0x200) until the new tank comes, and back to the driving view; a last-man-standing death
// leaves the player spectating (0x400), and neither the drop of the dead owner nor the HUD's next steps undo
// it; the HUD made again after a resize keeps the view, the scores, the queued messages and the markers.
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeKelvoHud.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameHUD/HEViewer.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameHUD/HudLabel.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

namespace
{
class HudSkirmishViews : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override { SetUpSkirmishData(4242u, 42); }
    void StepAndFrame()
    {
        Step();
        GetCurrentGameMode()->UpdateHud();
    }
    TankHUD* Hud() const { return dynamic_cast<TankHUD*>(GetCurrentGameMode()->GetHud()); }
    // The player's tank loses its life once its spawn guard is gone; false when the guard never ended.
    bool KillPlayer()
    {
        GameMode* mode = GetCurrentGameMode();
        for (int i = 0; i < 24 * 30; ++i)
        {
            GameObject* player = mode->GetPlayerObject();
            if (player && !player->IsInvulnerable())
            {
                player->SetLife(0.0f);
                return true;
            }
            StepAndFrame();
        }
        return false;
    }
};
} // namespace

TEST_F(HudSkirmishViews, AFreeForAllDeathWaitsInTheRespawnViewThenDrivesAgain)
{
    if (IsSkipped())
        return;
    StartSkirmish(CUSTOM_KIND_FFA, true);
    ASSERT_NE(Hud(), nullptr);
    for (int i = 0; i < 24; ++i)
        StepAndFrame();
    const uint32_t driving = Hud()->elementMask;
    EXPECT_EQ(driving, Hud()->GetDefaultElementMask());
    ASSERT_TRUE(KillPlayer());
    int waitStep = -1, backStep = -1;
    for (int i = 0; i < 24 * 40 && backStep < 0; ++i)
    {
        StepAndFrame();
        const uint32_t mask = Hud()->elementMask;
        if (waitStep < 0 && mask == TANK_HUD_ELEMENT_RESPAWN)
            waitStep = i;
        else if (waitStep >= 0 && mask != TANK_HUD_ELEMENT_RESPAWN)
            backStep = i;
    }
    ASSERT_GE(waitStep, 0) << "the respawn view never came";
    ASSERT_GT(backStep, waitStep) << "the respawn view never ended";
    EXPECT_EQ(Hud()->elementMask, driving);
    EXPECT_NE(Hud()->owner, nullptr);
}

TEST_F(HudSkirmishViews, ALastManStandingDeathSpectatesAndARebuildKeepsWhatTheHudShowed)
{
    if (IsSkipped())
        return;
    StartSkirmish(CUSTOM_KIND_LMS, true);
    ASSERT_NE(Hud(), nullptr);
    for (int i = 0; i < 24; ++i)
        StepAndFrame();
    ASSERT_TRUE(KillPlayer());
    for (int i = 0; i < 48 && Hud()->elementMask != TANK_HUD_ELEMENT_SPECTATE; ++i)
        StepAndFrame();
    ASSERT_EQ(Hud()->elementMask, TANK_HUD_ELEMENT_SPECTATE);
    for (int i = 0; i < 24; ++i)
        StepAndFrame();
    EXPECT_EQ(Hud()->elementMask, TANK_HUD_ELEMENT_SPECTATE) << "the HUD's own steps keep the spectator's view";
    EXPECT_FALSE(Hud()->rightMiddleGroup->shown);

    // A resize makes the HUD again: the view, the scores, the messages and the markers come over.
    TankHUD* before = Hud();
    before->SetScores(5, 9);
    before->ShowScores(true);
    before->messageQueue->AddMessage(u"kept over the rebuild", 30.0f, false, -1, 0);
    const int queued = before->messageQueue->GetCount();
    ASSERT_GT(queued, 0);
    int markers = 0;
    for (int v = 0; v < before->viewers->GetViewerCount(); ++v)
        markers += before->viewers->GetViewer(v)->GetEntityCount();
    ASSERT_GT(markers, 0);
    RebuildMatchHud(*dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()));
    TankHUD* after = Hud();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->elementMask, TANK_HUD_ELEMENT_SPECTATE);
    EXPECT_FALSE(after->rightMiddleGroup->shown);
    EXPECT_EQ(after->GetScore(0), 5);
    EXPECT_EQ(after->GetScore(1), 9);
    EXPECT_TRUE(after->blueScore->visible && after->blueScore->shown);
    EXPECT_EQ(after->messageQueue->GetCount(), queued);
    int markersAfter = 0;
    for (int v = 0; v < after->viewers->GetViewerCount(); ++v)
        markersAfter += after->viewers->GetViewer(v)->GetEntityCount();
    EXPECT_EQ(markersAfter, markers);
}
