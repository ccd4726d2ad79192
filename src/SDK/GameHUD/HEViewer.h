#pragma once
// HEViewer: a HUD object that keeps one HudEntity marker for each object it shows (owned, deleted with the
// viewer). Markers are addressed by their target object; a target without a marker is ignored by every
// setter. The game layer's on-screen marker viewer and the HUD map derive from it.
#include "SDK/GameHUD/HudEntity.h"
#include "SDK/GameHUD/HudObject.h"

#include <cstdint>

class IHudEntity;

class HEViewer : public HudObject
{
public:
    // Starts disabled for touches.
    HEViewer(CSprite* sprite, CFont* font);
    // Deletes its markers.
    ~HEViewer() override;

    // While shown, every marker's Update.
    void Update() override;
    // With a sprite sheet and shown: every marker's Draw in order, then the debug panel.
    void Draw() override;
    void DrawOverlay() override;
    // The plain rectangle test (a viewer has no children to ask).
    bool HitTest(float x, float y) override { return HudObject::HitTest(x, y); }

    // On the target's marker: the objective flag (through its setter) and the two mark bytes.
    virtual void SetObjectiveMark(IHudEntity* target, bool marked, uint8_t markA, uint8_t markB);
    virtual void SetDisplayFlag3(IHudEntity* target, bool value);
    virtual void SetDisplayFlag1(IHudEntity* target, bool value);
    virtual void SetDisplayFlag2(IHudEntity* target, bool value);
    // A new marker for the target (not yet in the array).
    virtual HudEntity* NewEntity(IHudEntity* /*target*/) { return new HudEntity(); }
    // The first marker of the target, or none.
    virtual HudEntity* FindEntity(IHudEntity* target) const;
    // The target's marker, made (NewEntity) and appended when it has none; it takes the viewer's sprite
    // sheet and font.
    virtual HudEntity* AddEntity(IHudEntity* target);
    // Removes (order kept) and deletes the target's marker.
    virtual void RemoveEntity(IHudEntity* target);
    // Deletes every marker, last first.
    virtual void ClearEntities();

    int GetEntityCount() const { return m_entities.Length(); }
    HudEntity* GetEntity(int index) const
    {
        return index >= 0 && index < m_entities.Length() ? m_entities[index] : nullptr;
    }

protected:
    Array<HudEntity*> m_entities;
};
