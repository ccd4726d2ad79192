// The tank HUD's drawing: the scope picture turned with the turret, the film grain a script asks for, the
// widget tree and the keyboard, the ping to the host and the lag warning of a guest's match, the debug lines of
// the owner tank; the overlay pass; the listing of the tree for the console.
#include "Game/GameHUD/HudDirectionHelper.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameHUD/HudDamageIndicator.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Network/NetworkGame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tank_hud_render_detail
{
constexpr float kPi = 3.14159265358979f;
constexpr int kScopeSprite = 8, kScopeFrame = 6;
constexpr int kGrainSprite = 10;
constexpr float kGrainFramesPerSecond = 9.0f;
constexpr float kGrainThreshold = 0.01f;
// The 5% surplus is the travel the picture has: half of it hangs over each edge when centred, so
// it can shift that far either way without baring the screen.
constexpr float kScopeCover = 1.05f;        // the scope picture over this much of the screen
constexpr float kScopePixelsPerTurn = 1500.0f;
constexpr int kLagWarningString = 1470;
constexpr int kLagWarningPing = 300; // milliseconds
constexpr float kLagWarningY = 70.0f; // times the horizontal layout scale

// The grain's frame clock, one for every HUD (it goes on from match to match).
float g_grainClock = 0.0f;

// Adds or takes off a single turn, which is enough for the difference of two atan2 results (within
// 2 pi either way). An angle of 3.5 becomes about -2.78; one of several turns would stay out of
// range.
float Wrap(float a)
{
    if (a > kPi)
        a -= 2.0f * kPi;
    else if (a < -kPi)
        a += 2.0f * kPi;
    return a;
}

// The heading in the horizontal plane, measured from x toward z. A vector with no horizontal part
// has no heading; it gives 0 and avoids a division by zero.
float Yaw(float x, float z)
{
    const float len = std::sqrt(x * x + z * z);
    return len > 0.0f ? std::atan2(z / len, x / len) : 0.0f;
}

// The angle from the vertical.
float Pitch(float x, float y, float z) { return std::atan2(std::sqrt(x * x + z * z), y); }

// The host's ping in a guest's match, or -1 outside one.
int GuestPing()
{
    GameMode* mode = GetCurrentGameMode();
    // The transmitter is asked for only when the mode exists and is a network client, so a host or
    // an offline match ends up at -1.
    NetTransmitter* transmitter = mode && mode->IsNetworkClient() ? GetMatchTransmitter() : nullptr;
    return transmitter ? transmitter->GetHostPing() : -1;
}

void DrawAscii(CFont* font, const char* text, float x, float y, int flags)
{
    char16_t wide[256];
    int n = 0;
    // Stops at 255 characters to leave room for the terminator. The cast through unsigned char
    // keeps bytes above 127 from being sign-extended into wrong characters.
    for (; text[n] != 0 && n < 255; ++n)
        wide[n] = char16_t(static_cast<unsigned char>(text[n]));
    wide[n] = 0;
    font->DrawString(wide, x, y, flags);
}
} // namespace tank_hud_render_detail

float ScopeOverlayOffset(float angleDifference, float margin)
{
    using namespace tank_hud_render_detail;
    // On a screen 1000 wide the margin is 25: no difference gives -25 (centred), 0.1 radian gives
    // 23.9 - 25 = -1.1, and from about 0.105 radian on the clamp holds the picture at 0.
    const float shifted = angleDifference / (2.0f * kPi) * kScopePixelsPerTurn - margin;
    return std::clamp(shifted, -2.0f * margin, 0.0f);
}

TankHudDebugText TankHudDebugLines(const char* build, float gear, float rpm, float metresPerSecond)
{
    TankHudDebugText text;
    std::snprintf(text.lines[0], sizeof(text.lines[0]), "%s", build ? build : "");
    std::snprintf(text.lines[1], sizeof(text.lines[1]), "gear %f", gear);
    std::snprintf(text.lines[2], sizeof(text.lines[2]), "rpm %f", rpm);
    // Metres per second times 3.6 is kilometres per hour: 10 is printed as 36.
    std::snprintf(text.lines[3], sizeof(text.lines[3]), "%f(km/h)", metresPerSecond * 3.6f);
    return text;
}

PingDisplay PingDisplayFor(int pingMs)
{
    PingDisplay shown;
    // A ping of 0 is a valid reading and is shown. At 300 there is the number alone, at 301 the
    // warning too, at -1 neither.
    shown.number = pingMs >= 0;
    shown.lagWarning = pingMs > tank_hud_render_detail::kLagWarningPing;
    return shown;
}

void TankHUD::Render()
{
    using namespace tank_hud_render_detail;
    if (!enabled || !renderEnabled || !root)
        return;
    // Tests the fade and not the zoomed flag, so the picture goes on being drawn while it fades
    // out.
    if (scopeFade != 0.0f)
        DrawScopeOverlay();

    // The film grain while a script keeps the screen effect up; its texture goes while it is off.
    Scene* scene = GetScene();
    const float intensity = scene ? scene->world.screenEffectLevel : 0.0f;
    // A redirected render buffer counts as the effect being off, so the branch below releases the
    // texture in that case as well.
    if (scene && intensity > kGrainThreshold && !RedirectRenderBuffer)
    {
        CSprite* grain = GetSprite(kGrainSprite, false, false);
        const int frames = grain ? grain->GetFrameCount() : 0;
        // A sheet without frames has nothing to draw (and the clock nothing to wrap by).
        if (frames > 0)
        {
            // Clamped before the cast, since a float outside the byte's range has no defined
            // conversion. An intensity of 0.5 gives 127 in all four channels.
            const uint8_t c = uint8_t(std::clamp(255.0f * intensity, 0.0f, 255.0f));
            const uint8_t rgba[4] = {c, c, c, c};
            grain->SetColor(rgba);
            g_grainClock += kGrainFramesPerSecond * FrameTime;
            // Subtracting keeps the fraction, so the pace stays even: with 12 frames, 12.05
            // becomes 0.05. The loop also copes with a long step, or a clock left high by a sheet
            // with more frames.
            while (g_grainClock >= float(frames))
                g_grainClock -= float(frames);
            const int frame = std::clamp(int(g_grainClock), 0, frames - 1);
            float fw = 0.0f, fh = 0.0f;
            grain->GetFrameSizeF(frame, &fw, &fh);
            if (fw > 0.0f && fh > 0.0f)
            {
                grain->scaleX = float(ScreenWidth) / fw;
                grain->scaleY = float(ScreenHeight) / fh;
                grain->DrawFrame(0.0f, 0.0f, frame, 0.0f, 0, true, false, false);
            }
            // Scale and colour stay on the sprite, so both are put back for whatever draws with it
            // next.
            grain->scaleX = grain->scaleY = 1.0f;
            const uint8_t white[4] = {255, 255, 255, 255};
            grain->SetColor(white);
        }
    }
    else if (IsSpriteLoaded(kGrainSprite))
        ReleaseSpriteTexture(kGrainSprite);

    // Drawn after the scope and the grain, so the widgets lie over both; the texts below come
    // last.
    GameHUD::Render();

    if (!font)
        return;
    if (GetDebugInfo())
        DrawDebugInfo();
    const int ping = GuestPing();
    const PingDisplay shown = PingDisplayFor(ping);
    if (shown.number && miniMap)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%dms", ping);
        // The right edge of the minimap less a small inset; the text is right-aligned, so it grows
        // leftward from here.
        const float x = float(miniMap->rectX) + miniMap->absX + float(miniMap->rectW) - 5.0f * SpriteScale;
        const float y = miniMap->absY - float(miniMap->rectH) / 2.0f + 8.0f * SpriteScale;
        DrawAscii(font, text, x, y, TEXT_RIGHT);
    }
    if (shown.lagWarning)
    {
        const uint8_t red[4] = {255, 0, 0, 255};
        font->SetColor(red);
        font->DrawString(StrMgr::GetTextByIndex(kLagWarningString), 0.5f * float(ScreenWidth), kLagWarningY * UIScaleX,
                         TEXT_CENTER_X);
        const uint8_t white[4] = {255, 255, 255, 255};
        font->SetColor(white);
    }
}

void TankHUD::DrawDebugInfo()
{
    using namespace tank_hud_render_detail;
    TankObject* tank = owner ? owner->AsTank() : nullptr;
    if (!tank || !font)
        return;
    const PhysicsTank* body = tank->physicsTank;
    const TankHudDebugText text = TankHudDebugLines(tank->GetConfigName(), body ? body->GetGear() : 0.0f,
                                                    body ? body->GetRpm() : 0.0f, body ? body->GetForwardSpeed() : 0.0f);
    // Bottom line on the screen's foot, the others stacked above it, a margin from the left edge.
    const float line = std::max(1.0f, font->GetLineHeight());
    const float x = 10.0f * UIScaleX;
    // With a height of 720, a scale of 1 and lines of 20 the text starts at 630, and the fourth
    // line ends at 710.
    float y = float(ScreenHeight) - 10.0f * UIScaleX - 4.0f * line;
    for (const char* l : text.lines)
    {
        DrawAscii(font, l, x, y, 0);
        y += line;
    }
}

void TankHUD::DrawScopeOverlay()
{
    using namespace tank_hud_render_detail;
    TankObject* tank = owner ? owner->AsTank() : nullptr;
    if (!tank)
        return;
    CSprite* scope = GetSprite(kScopeSprite, false, false);
    if (!scope || kScopeFrame >= scope->GetFrameCount())
        return;
    float fw = 0.0f, fh = 0.0f;
    scope->GetFrameSizeF(kScopeFrame, &fw, &fh);
    // A frame of no size cannot be scaled to the screen.
    if (fw <= 0.0f || fh <= 0.0f)
        return;
    const uint8_t g = uint8_t(std::clamp(255.0f * scopeFade, 0.0f, 255.0f));
    const uint8_t rgba[4] = {g, g, g, g};
    scope->SetColor(rgba);
    const float w = float(ScreenWidth), h = float(ScreenHeight);
    scope->scaleX = kScopeCover * w / fw;
    scope->scaleY = kScopeCover * h / fh;
    const float mx = 0.5f * (kScopeCover - 1.0f) * w, my = 0.5f * (kScopeCover - 1.0f) * h;
    float tx = 0.0f, ty = 0.0f, tz = -1.0f;
    if (tank->physicsTank)
    {
        const Matrix& t = tank->physicsTank->GetTurretMatrix();
        // The turret's forward is the negated third axis of its matrix, in keeping with the
        // default of -z above.
        tx = -t.m[8], ty = -t.m[9], tz = -t.m[10];
    }
    GameMode* mode = GetCurrentGameMode();
    const GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    // Without a camera the turret is compared with itself; both differences are 0 and the picture
    // stays centred.
    const Vector3 view = camera ? camera->forward : Vector3{tx, ty, tz};
    const float dy = Wrap(Pitch(tx, ty, tz) - Pitch(view.x, view.y, view.z));
    // Wrapping matters where the heading jumps at pi: 3.1 against -3.1 differs by 6.2, which
    // becomes -0.08, a small shift instead of one thrown to the opposite limit.
    const float dx = Wrap(Yaw(tx, tz) - Yaw(view.x, view.z));
    scope->DrawFrame(ScopeOverlayOffset(dx, mx), ScopeOverlayOffset(dy, my), kScopeFrame, 0.0f, 0, true, false, false);
    scope->scaleX = scope->scaleY = 1.0f;
    const uint8_t white[4] = {255, 255, 255, 255};
    scope->SetColor(white);
}

void TankHUD::RenderOverlay()
{
    if (!enabled || !renderEnabled)
        return;
    if (damageIndicator)
        damageIndicator->DrawOverlay();
    if (directionHelper)
        directionHelper->DrawOverlay();
}

namespace
{
void Describe(const HudObject* o, int depth, std::string& out)
{
    char line[192];
    // The width argument pads an empty string to two spaces a level. A nameless object prints "-",
    // so each line keeps the same number of fields.
    std::snprintf(line, sizeof(line), "%*s%s %d %d %d %d %08x %d %d\n", depth * 2, "", o->GetName()[0] ? o->GetName() : "-",
                  int(o->absX) + o->rectX, int(o->absY) + o->rectY, o->rectW, o->rectH, o->visibilityMask,
                  o->shown ? 1 : 0, o->visible ? 1 : 0);
    out += line;
    for (int i = 0; i < o->GetChildCount(); ++i)
        Describe(o->GetChild(i), depth + 1, out);
}
} // namespace

void TankHUD::DescribeTree(std::string& out) const
{
    // Appends to the caller's text; before Build there is no root and the text is left as it was.
    if (root)
        Describe(root, 0, out);
}
