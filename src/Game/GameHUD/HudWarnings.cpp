/*
 * Draws warning labels that pop in for the owner's tank and runs the underwater sound. Draw
 * fetches the tank, lets StepTimes refresh the flags and timers, then draws each raised label with
 * a scale and brightness taken from its own timer. Time therefore advances only with drawing: the
 * timers stand still while the labels are hidden or there is no tank. Update leaves the timers
 * alone and steers the sound by the same water test.
 */
#include "Game/GameHUD/HudWarnings.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

namespace
{
const uint8_t kWarnRed[4] = {255, 0, 0, 255};
const uint8_t kWarnYellow[4] = {255, 255, 0, 255};
const uint8_t kWarnCyan[4] = {0, 255, 255, 255};
const uint8_t kWarnWhite[4] = {255, 255, 255, 255};
constexpr float kWarnFillBackground = 128.0f; // every channel of the air bar's background, before brightness
} // namespace

HudWarnings::HudWarnings(CSprite* sprite_, CFont* font_) : HudObject(sprite_, font_)
{
    bubbles = GetGameSource(GAME_SOURCE_BUBBLES);
}

HudWarnings::~HudWarnings()
{
    // The source is shared, so it would go on playing after the HUD is gone.
    if (bubbles && bubbles->IsPlaying())
        bubbles->Stop();
}

// The pieces meet at their borders, so the size never jumps: 0.05 s gives 1, 0.1 s gives 2, 0.85 s
// gives 1.5 and 1.1 s gives 1.
float HudWarnings::LabelScale(float t)
{
    if (t < 0.1f)
        return t * 20.0f;
    if (t < 0.6f)
        return 2.0f;
    if (t < 1.1f)
        return 2.0f - (t - 0.6f) * 2.0f;
    return 1.0f;
}

float HudWarnings::LabelBrightness(float t) { return t < 0.5f ? t + 0.5f : 1.0f; }

int HudWarnings::StealthLevel(float value, float maximum)
{
    // Written as a negation so that a NaN maximum gives level 0 as well.
    if (!(maximum > 0.0f))
        return 0;
    if (value > STEALTH_HIGH * maximum)
        return 2;
    return value > STEALTH_LOW * maximum ? 1 : 0;
}

float HudWarnings::DrownRatio(float elapsed, float maximum)
{
    // A unit that cannot hold its breath at all has none left.
    if (!(maximum > 0.0f))
        return -1.0f;
    // 15 s of 20 leaves 0.25, while 25 s gives -0.25. The result is not clamped because Draw reads
    // the sign.
    return (maximum - elapsed) / maximum;
}

GameObject* HudWarnings::GetTank() const
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    if (!owner || !owner->AsTank() || !owner->IsEnabledAndAlive())
        return nullptr;
    return owner;
}

int HudWarnings::FindLabel(const char* name) const
{
    if (!sprite || sprite->GetFrameCount() <= LABELS_FRAME)
        return -1;
    const int k = sprite->FindFrameModuleByName(LABELS_FRAME, name);
    KV_ASSERT_MSG(k >= 0, "mid >= 0");
    return k;
}

void HudWarnings::DrawLabel(const char* name, float t, const uint8_t colour[4])
{
    const int k = FindLabel(name);
    if (k < 0)
        return;
    const float b = LabelBrightness(t);
    // The factor stays within 0.5 to 1, so no channel overflows. Alpha is scaled too.
    const uint8_t c[4] = {uint8_t(colour[0] * b), uint8_t(colour[1] * b), uint8_t(colour[2] * b),
                          uint8_t(colour[3] * b)};
    sprite->SetColor(c);
    sprite->scaleX = sprite->scaleY = LabelScale(t);
    // The module's place in the frame is an offset from the screen's middle. Drawing centred lets
    // the label grow about that point.
    const float x = 0.5f * float(ScreenWidth) + float(sprite->GetFrameModuleX(LABELS_FRAME, k)) * SpriteScale;
    const float y = 0.5f * float(ScreenHeight) + float(sprite->GetFrameModuleY(LABELS_FRAME, k)) * SpriteScale;
    sprite->DrawModuleCentered(sprite->GetFrameModuleIndex(LABELS_FRAME, k), x, y, 0.0f);
    sprite->scaleX = sprite->scaleY = 1.0f;
}

void HudWarnings::DrawFill(float t, float fill, const uint8_t colour[4])
{
    const int k = FindLabel("DROWN_FILL");
    if (k < 0)
        return;
    const float b = LabelBrightness(t);
    const float scale = LabelScale(t);
    const int module = sprite->GetFrameModuleIndex(LABELS_FRAME, k);
    const float w = float(sprite->GetModuleWidth(module));
    const float h = float(sprite->GetModuleHeight(module));
    // The bar is drawn from its corner, so it moves back by half its extra width: 50 for a width
    // of 100 at scale 2 and SpriteScale 1.
    const float shift = (scale - 1.0f) * w * SpriteScale * 0.5f;
    const float x = 0.5f * float(ScreenWidth) + float(sprite->GetFrameModuleX(LABELS_FRAME, k)) * SpriteScale - shift;
    const float y = 0.5f * float(ScreenHeight) + float(sprite->GetFrameModuleY(LABELS_FRAME, k)) * SpriteScale - shift;
    sprite->scaleX = sprite->scaleY = scale;
    const uint8_t back = uint8_t(std::min(255.0f, b * kWarnFillBackground));
    const uint8_t backColour[4] = {back, back, back, back};
    sprite->SetColor(backColour);
    sprite->DrawModuleAt(x, y, module, 0);
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
    {
        lib->PushClip();
        // The background is flushed before the clip narrows, or it would be cut along with the
        // coloured fill.
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        lib->IntersectClip(x, y - h * scale, w * scale * std::clamp(fill, 0.0f, 1.0f), 3.0f * h * scale);
    }
    const uint8_t c[4] = {uint8_t(colour[0] * b), uint8_t(colour[1] * b), uint8_t(colour[2] * b),
                          uint8_t(colour[3] * b)};
    sprite->SetColor(c);
    sprite->DrawModuleAt(x, y, module, 0);
    if (lib)
    {
        // The fill must be flushed while the clip still holds; popped first, the clip would no
        // longer shorten the bar.
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        lib->PopClip();
    }
    sprite->scaleX = sprite->scaleY = 1.0f;
}

void HudWarnings::StepTimes(GameObject* tank, float dt)
{
    // Cleared first, so a null tank ends every warning and resets its timer.
    burning = underFire = drowning = false;
    stealthLevel = 0;
    if (tank)
    {
        ObjectHitsInformation* hits = tank->GetHitsInformation();
        // The count is checked before the index is used.
        burning = hits && FIRE_CRITICAL < hits->GetCriticalCount() && hits->GetCritical(FIRE_CRITICAL) < 1.0f;
        GameObjectStealth* stealth = tank->GetStealth();
        stealthLevel = stealth ? StealthLevel(stealth->GetDetectedLevel(), stealth->GetDetectionTimeLimit()) : 0;
        underFire = tank->IsInExplosionState();
        drowning = tank->IsBelowZeroHeight();
    }
    fireTime = burning ? fireTime + dt : 0.0f;
    // A change of the stealth level recolours the label without popping it in again.
    stealthTime = stealthLevel > 0 ? stealthTime + dt : 0.0f;
    attackTime = underFire ? attackTime + dt : 0.0f;
    drownTime = drowning ? drownTime + dt : 0.0f;
    // Drowning is only set for a non-null tank. After surfacing the ratio keeps its last value,
    // which Draw ignores.
    if (drowning)
        drownRatio = DrownRatio(tank->GetDrownTime(), tank->GetMaxDrownTime());
}

void HudWarnings::Draw()
{
    if (!sprite || !shown || !visible)
        return;
    GameObject* tank = GetTank();
    if (!tank)
        return;
    StepTimes(tank, FrameTime);
    if (burning)
        DrawLabel("FIRE", fireTime, kWarnRed);
    if (stealthLevel > 0)
        DrawLabel("STEALTH", stealthTime, stealthLevel == 2 ? kWarnRed : kWarnYellow);
    if (underFire)
        DrawLabel("ATTK", attackTime, kWarnRed);
    if (drowning)
    {
        // The bar stops at empty, while the label uses the unclamped ratio and turns red once the
        // air has run out.
        DrawFill(drownTime, std::max(drownRatio, 0.0f), kWarnCyan);
        DrawLabel("DROWN", drownTime, drownRatio < 0.0f ? kWarnRed : kWarnWhite);
    }
    // Clears the last label's tint from the sprite, which other widgets may draw with.
    sprite->SetColor(kWarnWhite);
}

void HudWarnings::Update()
{
    HudObject::Update();
    if (!bubbles)
        return;
    GameObject* tank = GetTank();
    // No living, enabled tank counts as not under water, so its death stops the sound. Checking
    // IsPlaying limits Play and Stop to actual changes.
    const bool under = tank && tank->IsBelowZeroHeight();
    if (under && !bubbles->IsPlaying())
        bubbles->Play();
    else if (!under && bubbles->IsPlaying())
        bubbles->Stop();
}
