#include "Game/GameHUD/HEScreen.h"
#include "SDK/utils/Clock.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/IHudEntity.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Vector2.h"
#include "SDK/sprite/Font.h"

#include <cstdio>

HudEntity* HEScreen::NewEntity(IHudEntity* /*target*/) { return new HEScreenEntity(); }

void HEScreen::PlaceDamage(float markerX, float markerY, float dirX, float dirY, float ratio, float hudScale,
                           float* x, float* y, float* alpha)
{
    const float travel = DAMAGE_RISE * hudScale * (1.0f - ratio);
    *x = markerX + dirX * travel;
    *y = markerY + dirY * travel;
    float a = ratio < 0.5f ? ratio / 0.5f : 1.0f;
    *alpha = a < 0.0f ? 0.0f : a;
}

void HEScreenEntity::Draw()
{
    GameObject* object = target ? target->AsGameObject() : nullptr;
    ObjectHitsInformation* hits = object ? object->GetHitsInformation() : nullptr;
    const Scene* scene = GetScene();
    if (!hits || !font || !scene)
        return;
    const int count = hits->GetDamageInfoCount();
    if (count <= 0)
        return;
    Vector2 ndc;
    if (scene->frustum.ProjectPoint(target->GetPosition(), ndc) >= 0.0f)
        return; // at or behind the camera plane
    const float sx = (ndc.x + 1.0f) * 0.5f * ScreenWidth;
    const float sy = (ndc.y + 1.0f) * 0.5f * ScreenHeight;
    for (int i = 0; i < count; ++i)
    {
        float dx = 0, dy = 0, ratio = 0;
        int amount = 0;
        const GameObject* source = nullptr;
        if (!hits->GetDamageDrawInfo(i, dx, dy, amount, ratio, source))
            continue;
        float x, y, alpha;
        HEScreen::PlaceDamage(sx, sy, dx, dy, ratio, SpriteScale, &x, &y, &alpha);
        if (alpha <= 0.0f)
            continue;
        char text[24];
        std::snprintf(text, sizeof(text), "-%d", amount);
        char16_t wide[24] = {};
        for (int k = 0; text[k] && k < 23; ++k)
            wide[k] = static_cast<unsigned char>(text[k]);
        font->PushAttributes();
        const uint8_t rgba[4] = {255, 60, 40, static_cast<uint8_t>(alpha * 255.0f)};
        font->SetColor(rgba);
        font->DrawString(wide, x, y, 5);
        font->PopAttributes();
    }
}

void HEScreen::MarkHit(IHudEntity* object)
{
    if (HudEntity* marker = object ? FindEntity(object) : nullptr)
        marker->hitTime = GetTimeSeconds();
}
