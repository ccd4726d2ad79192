/*
 * Draws the busy mark and also acts as its clock: each call outside a transition advances the
 * shared phase by the frame time, fills the screen if asked, then draws the turned mark or the
 * animation's current frame. Two calls in one step therefore advance it twice.
 */
#include "Menus/MenuBackground.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <cmath>

namespace
{
constexpr int kSheet = 14;
constexpr int kBusyFrame = 181;
constexpr float kTwoPi = 6.28318531f;
constexpr float kAnimFramesPerSecond = 20.0f;
constexpr uint8_t kFill[4] = {66, 66, 66, 66};

float g_phase = 0.0f;    // radians
float g_animTime = 0.0f; // frames of the first animation
int g_animFrames = -1;   // read once
} // namespace

void ResetMenuBackground()
{
    g_phase = 0.0f;
    g_animTime = 0.0f;
    g_animFrames = -1;
}

float GetMenuBackgroundPhase() { return g_phase; }

void DrawMenuBackground(bool fill, float offsetX, float offsetY, float scale)
{
    if (MenuManager* manager = MenuManager::GetInstanceIfAny(); manager && manager->IsTransitionRunning())
        return;
    g_phase += FrameTime;
    // One subtraction is enough for frame times below a full turn: 6.25 + 0.05 = 6.30 wraps to
    // about 0.017.
    if (g_phase > kTwoPi)
        g_phase -= kTwoPi;
    CLib2D* lib = CLib2D::GetInstance();
    if (fill && lib)
        lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), kFill[0], kFill[1], kFill[2], kFill[3], true);
    CSprite* sheet = GetSprite(kSheet, false, false);
    if (!sheet)
        return;
    const float x = float(ScreenWidth) * 0.5f + offsetX, y = float(ScreenHeight) * 0.5f + offsetY;
    sheet->scaleX = sheet->scaleY = scale;
    // A sheet without animations falls back to the turned mark even at scale 1.
    if (scale < 1.0f || sheet->GetAnimCount() < 1)
        sheet->DrawFrame(x, y, kBusyFrame, g_phase, 0, true, true, true);
    else
    {
        if (g_animFrames < 0)
            g_animFrames = sheet->GetAnimFrameCount(0);
        if (g_animFrames > 0)
        {
            // With 30 frames, 29.5 plus 20 * 0.05 gives 30.5, which wraps to 0.5 and draws frame
            // 0.
            g_animTime = std::fmod(g_animTime + kAnimFramesPerSecond * FrameTime, float(g_animFrames));
            sheet->DrawAnimFrame(0, int(g_animTime), x, y);
        }
    }
    // The sheet's scale goes back to 1 for every other user.
    sheet->scaleX = sheet->scaleY = 1.0f;
}
