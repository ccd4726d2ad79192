/*
 * Keeps a list of owned sprite items, ages them in Update and draws the remaining ones in list
 * order, so later additions land on top. Items leave the list when their lifetime runs out or when
 * ClearItems deletes them.
 */
#include "SDK/GameHUD/HudSpriteDrawer.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <cmath>

void HudSpriteDrawer::HudSpriteItem::Update()
{
    age += FrameTime;
}

void HudSpriteDrawer::HudSpriteFrameItem::Draw()
{
    if (!sprite || !sprite->IsLoaded() || frame < 0 || frame >= sprite->GetFrameCount())
        return;
    // Maps -1..1 to pixels: on an 800 pixel wide screen, 0.5 becomes 1.5 * 0.5 * 800 = 600.
    const float x = (position.x + 1.0f) * 0.5f * static_cast<float>(ScreenWidth);
    const float y = (position.y + 1.0f) * 0.5f * static_cast<float>(ScreenHeight);
    sprite->DrawFrame(x, y, frame, 0.0f, 0, true, true, true);
}

HudSpriteDrawer::~HudSpriteDrawer()
{
    ClearItems();
}

void HudSpriteDrawer::ClearItems()
{
    while (m_items.Length() > 0)
    {
        delete m_items[m_items.Length() - 1];
        m_items.RemoveAt(m_items.Length() - 1);
    }
}

void HudSpriteDrawer::AddItem(int spriteId, int frame, float lifetime, const Vector2& position)
{
    // This overload creates a base item, which ages and expires but has an empty Draw.
    AddItem(new HudSpriteItem(GetSprite(spriteId, false, false), frame, lifetime, position));
}

void HudSpriteDrawer::AddItem(HudSpriteItem* item)
{
    if (item)
        m_items.Add(item);
}

void HudSpriteDrawer::Update()
{
    HudObject::Update();
    for (int i = 0; i < m_items.Length(); ++i)
        m_items[i]->Update();
    for (int i = 0; i < m_items.Length();)
    {
        // The index stays put after a removal because the next item moves into the freed slot. An
        // item with a lifetime of 0 goes at the first update.
        if (m_items[i]->age >= m_items[i]->lifetime)
        {
            delete m_items[i];
            m_items.RemoveAt(i);
        }
        else
            ++i;
    }
}

void HudSpriteDrawer::Draw()
{
    if (m_items.Length() == 0)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (lib)
    {
        // The clip is widened to the full screen for the items, and the matching pop below
        // restores the caller's clip.
        lib->PushClip();
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        lib->SetClipRect(0.0f, 0.0f, std::fabs(static_cast<float>(ScreenWidth)),
                         std::fabs(static_cast<float>(ScreenHeight)));
    }
    for (int i = 0; i < m_items.Length(); ++i)
        m_items[i]->Draw();
    if (lib)
        lib->PopClip();
}
