#pragma once
// HudSpriteDrawer: a list of short-lived sprite items drawn over the whole screen. Each item ages by the
// step time and is deleted once its age reaches its lifetime. Base items draw nothing; derived kinds
// (the game layer's) draw through their own Draw.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/math/Vector2.h"

class HudSpriteDrawer : public HudObject
{
  public:
    class HudSpriteItem
    {
      public:
        HudSpriteItem(CSprite* spriteSheet, int frameNumber, float lifetimeSeconds, const Vector2& at)
            : sprite(spriteSheet), frame(frameNumber), lifetime(lifetimeSeconds), position(at)
        {
        }
        virtual ~HudSpriteItem() = default;
        virtual void Draw() {}
        // age += step time.
        virtual void Update();

        CSprite* sprite; // not owned
        int32_t frame;
        float age = 0.0f; // seconds
        float lifetime;   // seconds
        Vector2 position;
    };

    // An item that draws its frame centred at a position in screen space -1..1 (0, 0 the middle, 1, 1 the
    // bottom-right corner). A frame the sheet does not hold draws nothing.
    class HudSpriteFrameItem : public HudSpriteItem
    {
      public:
        using HudSpriteItem::HudSpriteItem;
        void Draw() override;
    };

    HudSpriteDrawer() : HudObject(nullptr, nullptr) {}
    ~HudSpriteDrawer() override;

    void Update() override;
    void Draw() override;
    // Deletes every item, last first.
    virtual void ClearItems();
    // A new item with the sheet of that sprite id, age 0.
    virtual void AddItem(int spriteId, int frame, float lifetime, const Vector2& position);
    // Takes an item of a derived kind (owned from now on).
    void AddItem(HudSpriteItem* item);

    int GetItemCount() const { return m_items.Length(); }
    HudSpriteItem* GetItem(int index) const { return m_items[index]; }

  private:
    Array<HudSpriteItem*> m_items; // owned
};
