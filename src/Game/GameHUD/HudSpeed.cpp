/*
 * Reduces the owner's signed speed to a magnitude and a share of its maximum, then draws both as a
 * dial, a turned needle and a line of text. Update stores the two values and Draw reads them back;
 * a ratio of -1 tells Draw that there is no owner. Draw looks up each element separately, so a
 * dial frame that lacks one still gets the others.
 */
#include "Game/GameHUD/HudSpeed.h"

#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hud_speed_detail
{
constexpr float kPi = 3.14159265358979f;
} // namespace hud_speed_detail

void HudSpeed::Measure(float signedSpeed, float maxSpeed, float* speedOut, float* ratioOut)
{
    const float s = std::isfinite(signedSpeed) ? std::fabs(signedSpeed) : 0.0f;
    float r = 0.0f;
    // A speed of -5 with a maximum of 20 gives 5 and 0.25; an infinite or NaN maximum takes the
    // same branch as 0.
    if (maxSpeed > 0.0f && std::isfinite(maxSpeed))
        r = std::min(s / maxSpeed, 1.0f);
    else
        r = s > 0.0f ? 1.0f : 0.0f; // no maximum to divide by: any motion shows as the top
    *speedOut = s;
    *ratioOut = r;
}

float HudSpeed::NeedleAngle(float ratio) { return std::clamp(ratio, 0.0f, 1.0f) * hud_speed_detail::kPi; }

void HudSpeed::Update()
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    if (!owner)
    {
        speed = ratio = -1.0f;
        return;
    }
    Measure(owner->GetSpeed(), owner->GetMaxSpeed(), &speed, &ratio);
}

void HudSpeed::Draw()
{
    if (ratio < 0.0f || !visible || !shown || !enabled || dialFrame < 0 || !sprite ||
        dialFrame >= sprite->GetFrameCount())
        return;
    auto place = [&](const char* element, float* x, float* y, int* module) {
        const int k = sprite->FindFrameModuleByName(dialFrame, element);
        // On a miss the outputs keep the previous element's values, so callers test the result
        // before they use them.
        if (k < 0)
            return false;
        int ox = 0, oy = 0;
        sprite->GetFrameModuleOffset(dialFrame, k, &ox, &oy);
        *x = absX + static_cast<float>(ox);
        *y = absY + static_cast<float>(oy);
        *module = sprite->GetFrameModuleIndex(dialFrame, k);
        return true;
    };
    float x = 0.0f, y = 0.0f;
    int module = -1;
    if (place("bg", &x, &y, &module) && module >= 0)
        sprite->DrawModuleAt(x, y, module, 0);
    if (place("needle", &x, &y, &module) && module >= 0)
    {
        // The needle turns about the middle of its picture.
        const float w = static_cast<float>(sprite->GetModuleWidth(module)) * sprite->GetScale();
        const float h = static_cast<float>(sprite->GetModuleHeight(module)) * sprite->GetScale();
        sprite->DrawModuleEx(x, y, module, x + w * 0.5f, y + h * 0.5f, NeedleAngle(ratio), 0, 0.0f, 0.0f);
    }
    // Only the position is used here, so the module index is not tested.
    if (font && place("text", &x, &y, &module))
    {
        char narrow[32];
        // A speed of 10 gives "36 KPH". snprintf terminates within 32 bytes, so the widened copy
        // fits too.
        std::snprintf(narrow, sizeof(narrow), "%.0f KPH", static_cast<double>(speed * KPH_PER_UNIT));
        char16_t text[32];
        int i = 0;
        for (; narrow[i]; ++i)
            text[i] = static_cast<char16_t>(narrow[i]);
        text[i] = 0;
        font->DrawString(text, x, y, TEXT_CENTER_Y);
    }
    if (debugPanel)
        DrawPanel();
}
