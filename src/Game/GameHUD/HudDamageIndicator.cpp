/*
 * Turns hits on the HUD owner into timed arrow entries and draws them around the widget.
 * AddDamageSource reads the weapon's hit result, stores an entry and may splash the lens; Update
 * ages the entries, and Draw works out look and place afresh from the time left and the current
 * camera yaw. The static helpers hold the arithmetic and touch no members, so they can be checked
 * with plain numbers.
 */
#include "Game/GameHUD/HudDamageIndicator.h"

#include "Game/PlayerData/Achievements.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponHitResult.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/ScreenEffects.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The achievement event of a kind-1 arrow.
constexpr int kMarkedHitEvent = 35;

// Yaw about y of a unit quaternion, in -pi..pi. For w = y = 0.7071 and x = z = 0 it is atan2(1,
// 0), a quarter turn.
float HudDamageYawOf(const Quaternion& q)
{
    return std::atan2(2.0f * (q.w * q.y + q.z * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}
} // namespace

HudDamageIndicator::HudDamageIndicator(GameHUD* hud) : HudObject(nullptr, nullptr), m_hud(hud)
{
}

void HudDamageIndicator::AddDamageSource(Weapon* weapon)
{
    // Both ends are needed: the owner gives the frame and life to measure against, the weapon's
    // owner gives the position.
    GameObject* owner = m_hud ? m_hud->GetOwner() : nullptr;
    GameObject* source = weapon ? weapon->GetOwner() : nullptr;
    if (!owner || !source)
        return;
    const Vector3 at = source->GetPosition();
    const Vector3 local = owner->GetInverseTransform().TransformPoint(at);
    const Vector3 d = at - owner->GetPosition();
    const Quaternion& q = owner->GetOrientation();
    TDamageSourceEntry entry;
    // Negating z makes straight ahead (-z) angle 0, and a source on the +x side pi / 2.
    entry.localAngle = std::atan2(local.x, -local.z);
    entry.worldAngle = std::atan2(d.x, -d.z);
    entry.ownerYaw = HudDamageYawOf(q);
    const WeaponHitResult& result = weapon->hitResult;
    entry.kind = ArrowKind(result.damage, result.splashDamage, result.flag);
    if (entry.kind == 1)
        ReportAchievementEvent(kMarkedHitEvent);
    // Stored before the camera and scene are looked up, so the arrow appears even when the lens
    // splash can't be made.
    entries.Add(entry);

    const float maxLife = owner->GetMaxLife();
    // Kind 1 takes the direct damage, which is zero for it, so its share is 0 and the lens stays
    // untouched.
    const float amount = entry.kind == 2 ? result.splashDamage : result.damage;
    const float share = maxLife > 0.0f ? amount / maxLife : 0.0f;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    Scene* scene = GetScene();
    if (share > 0.0f && std::isfinite(share) && camera && scene)
        AddScreenSplash(LensDirtDirection(camera->transform, scene->projection, at), LensDirtStrength(share));
}

// The marked case is tested first and wins even when there is splash damage. Otherwise nonzero
// splash decides: damage 30 with splash 10 is kind 2.
int HudDamageIndicator::ArrowKind(float directDamage, float splashDamage, bool marked)
{
    if (directDamage == 0.0f && marked)
        return 1;
    return splashDamage == 0.0f ? 0 : 2;
}

float HudDamageIndicator::LensDirtStrength(float lifeShare)
{
    // A share of 0.175 lies halfway up the ramp: 0.075 / 0.15 = 0.5, giving 0.5 * 0.75 + 0.25 =
    // 0.625.
    return std::clamp((lifeShare - 0.1f) / 0.15f, 0.0f, 1.0f) * 0.75f + 0.25f;
}

Vector2 HudDamageIndicator::LensDirtDirection(const Matrix& cameraTransform, const Matrix& projection,
                                              const Vector3& source)
{
    Matrix view;
    // A camera matrix that can't be inverted gives no view space, so a default vector is returned.
    if (!Matrix::GetInverse(cameraTransform, view))
        return Vector2();
    const Vector3 inView = view.TransformPoint(source);
    const Vector4 clip = projection.TransformVector4(Vector4(inView.x, inView.y, inView.z, 1.0f));
    // The camera looks down its -z: a negative depth lies in front.
    const bool inFront = inView.z < 0.0f;
    float dx = clip.x, dy = clip.y;
    // Behind the camera a perspective w is negative, and dividing by it would flip the direction
    // to the opposite side; the undivided x and y keep the side.
    if (inFront && clip.w > 0.0f)
    {
        dx /= clip.w;
        dy /= clip.w;
    }
    // In front, the floor of 1 leaves (0.5, 0.25) alone and brings (3, 1.5) back to (1, 0.5).
    // Behind, (3, -1) is stretched to (1, -0.33), and the tiny floor prevents a division by zero
    // for a point on the camera's axis.
    const float m = std::max({std::fabs(dx), std::fabs(dy), inFront ? 1.0f : 0.000001f});
    return Vector2(dx / m, dy / m);
}

void HudDamageIndicator::Update()
{
    GameObject* owner = m_hud ? m_hud->GetOwner() : nullptr;
    if (owner != lastOwner)
    {
        entries.Clear();
        lastOwner = owner;
    }
    // The index advances only when the entry stays, because a removal moves the next entry into
    // the same slot.
    for (int i = 0; i < entries.Length();)
    {
        entries[i].timeLeft -= FrameTime;
        if (entries[i].timeLeft <= 0.0f)
            entries.RemoveAt(i);
        else
            ++i;
    }
    HudObject::Update();
}

void HudDamageIndicator::ArrowLook(float timeLeft, float* alpha, float* scale)
{
    // With 3.125 s left the flash is half gone (alpha 127.5) and the scale is 2 - 0.125 / 0.5 =
    // 1.75; with 0.75 s left alpha is 127.5 again, at scale 1.
    const float t = timeLeft;
    float a = 255.0f;
    if (t > ENTRY_TIME - 0.25f)
        a = (t - (ENTRY_TIME - 0.25f)) / 0.25f * 255.0f;
    else if (t < 1.5f)
        a = t / 1.5f * 255.0f;
    *alpha = a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a);
    const float age = ENTRY_TIME - t;
    *scale = age < 0.5f ? 2.0f - age / 0.5f : 1.0f;
}

void HudDamageIndicator::ArrowPlace(const TDamageSourceEntry& entry, float cameraYaw, float centreX, float centreY,
                                    float radius, float* x, float* y, float* angle)
{
    // The camera yaw is added at draw time, so a stored entry follows later camera turns. At a = 0
    // the arrow sits at (centreX, centreY + radius), at a = pi / 2 at (centreX - radius, centreY);
    // a negative radius lands on the opposite side.
    const float a = entry.worldAngle + cameraYaw;
    const float halfPi = 1.5707964f;
    *x = centreX + std::cos(a + halfPi) * radius;
    *y = centreY + std::sin(a + halfPi) * radius;
    *angle = a;
}

void HudDamageIndicator::Draw()
{
    if (!sprite || !shown || !visible)
        return;
    GameMode* mode = GetCurrentGameMode();
    const GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    const float cameraYaw = camera ? HudDamageYawOf(camera->orientation) : 0.0f;
    // The frame count is checked before asking about the arrows frame, so a shorter sheet yields 0
    // pieces and the loop draws nothing.
    const int pieces = sprite->GetFrameCount() > ARROWS_FRAME ? sprite->GetFrameModuleCount(ARROWS_FRAME) : 0;
    for (const TDamageSourceEntry& entry : entries)
    {
        // A sheet without the arrow of this kind draws no arrow rather than another piece.
        if (entry.kind < 0 || entry.kind >= pieces)
            continue;
        float alpha = 0.0f;
        float arrowScale = 1.0f;
        ArrowLook(entry.timeLeft, &alpha, &arrowScale);
        const uint8_t a = static_cast<uint8_t>(alpha);
        // All four channels carry the fade, so the colour dims together with the alpha. ArrowLook
        // keeps the value within 0..255, which the byte cast relies on.
        const uint8_t rgba[4] = {a, a, a, a};
        sprite->SetColor(rgba);
        sprite->scaleX = sprite->scaleY = arrowScale;
        // The circle's radius comes from the sheet: it is the y offset of the arrow's piece in the
        // frame, sign included.
        const float radius = float(sprite->GetFrameModuleY(ARROWS_FRAME, entry.kind));
        float x = 0.0f, y = 0.0f, angle = 0.0f;
        ArrowPlace(entry, cameraYaw, absX, absY, radius, &x, &y, &angle);
        sprite->DrawModuleCentered(sprite->GetFrameModuleIndex(ARROWS_FRAME, entry.kind), x, y, angle);
    }
    // Colour and scale stay set on the sprite, so they are put back for whatever it draws next.
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
    sprite->scaleX = sprite->scaleY = 1.0f;
    if (debugPanel)
        DrawPanel();
}
