/*
 * Converts an aim direction to a screen point and draws the frame there. Update chooses the
 * direction, combines projection and view, and has ProjectAim write screenX and screenY; Draw uses
 * these instead of the layout position, so it shows the result of the last Update. Without a scene
 * or camera the previous point stays.
 */
#include "SDK/GameHUD/HudCrosshair.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Matrix.h"
#include "SDK/sprite/Sprite.h"

#include <cmath>

HudCrosshair::HudCrosshair(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    // Keeps the crosshair from taking touches.
    enabled = false;
}

Vector3 HudCrosshair::GetAimVector() const
{
    if (aimSource)
        return aimSource->GetAimDirection();
    if (owningHud && owningHud->GetOwner())
        return owningHud->GetOwner()->GetAimDirection();
    return Vector3(0.0f, 0.0f, 1.0f);
}

void HudCrosshair::ProjectAim(const float vp[16], const float view[16], float ax, float ay, float az, int width,
                              int height, float& outX, float& outY)
{
    // Directions only: the translation column (12..14) does not enter.
    const float ux = -ax, uy = -ay, uz = -az;
    // The matrices are stored by columns: row i of column c is at m[4 * c + i].
    auto row = [&](const float* m, int i) { return m[i] * ux + m[4 + i] * uy + m[8 + i] * uz; };
    float x = row(vp, 0);
    // Negated because projected y points up while screen y grows downward.
    float y = -row(vp, 1);
    const float w = row(vp, 3);
    if (w != 0.0f)
    {
        x /= w;
        y /= w;
    }
    // A negative view z lies in front of the camera. Behind it, the division by w would mirror the
    // point onto the screen, so x goes off screen instead and outY keeps its value.
    if (row(view, 2) < 0.0f)
    {
        // Maps -1..1 to pixels: x = 0.5 on a width of 800 gives 1.5 * 400 = 600.
        outX = (x + 1.0f) * static_cast<float>(width / 2);
        outY = (y + 1.0f) * static_cast<float>(height / 2);
    }
    else
        outX = OFF_SCREEN_X;
}

void HudCrosshair::Update()
{
    HudObject::Update();
    Scene* scene = GetScene();
    if (!scene || !scene->camera)
        return;
    const Vector3 aim = GetAimVector();
    const Matrix vp = Matrix::Multiply(scene->projection, scene->camera->view);
    int width = ScreenWidth, height = ScreenHeight;
    // While a render buffer is active its size replaces the screen's, so the point fits the target
    // being drawn to.
    if (RenderBuffer* target = GetActiveRenderBuffer())
    {
        width = target->GetWidth();
        height = target->GetHeight();
    }
    ProjectAim(vp.m, scene->camera->view.m, aim.x, aim.y, aim.z, width, height, screenX, screenY);
}

void HudCrosshair::Draw()
{
    if (!sprite || currentFrame <= 0 || !shown)
        return;
    const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    sprite->SetColor(rgba);
    sprite->DrawFrame(screenX, screenY, currentFrame, 0.0f, 0, true, true, true);
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
    if (debugPanel)
        DrawPanel();
}

void HudCrosshair::SetLabel(const char16_t* text, GameObject* object)
{
    labelObject = object;
    if (!text || !text[0])
        labelText[0] = 0;
    else
        WStrCopyN(labelText, text, TEXT_UNITS);
}

void HudCrosshair::UpdateCounterText()
{
    // The sum is rounded, not each count: 1.5 and 2.5 show 4, where rounding each down first would
    // show 3.
    WStringFormatV(counterText, TEXT_UNITS, "%d", static_cast<int>(std::floor(ammo.counts[0] + ammo.counts[1])));
}

void HudCrosshair::ForgetObject(GameObject* object)
{
    // Only the pointers are compared; the object itself is not read.
    if (lockedObject == object)
        lockedObject = nullptr;
}
