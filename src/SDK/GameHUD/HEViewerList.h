#pragma once
// HEViewerList: the viewers of one HUD, addressed in order. The game mode's object enable and disable
// messages add and remove markers in every viewer through it, and objectives and missions broadcast their
// marks through it. The list array is owned; the viewers belong to the HUD's tree.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HEViewer.h"
#include "SDK/GameHUD/HudEntity.h"

#include <cstdint>

class GameHUD;
class IHudEntity;

class HEViewerList
{
public:
    explicit HEViewerList(GameHUD* owner = nullptr) : m_owner(owner) {}

    // Adds a viewer unless it is already listed (null ignored).
    void AddViewer(HEViewer* viewer);
    // The first occurrence, order kept.
    void RemoveViewer(HEViewer* viewer);
    bool Contains(HEViewer* viewer) const { return m_viewers.Contains(viewer); }
    void Clear() { m_viewers.Clear(); }
    int GetViewerCount() const { return m_viewers.Length(); }
    HEViewer* GetViewer(int index) const
    {
        return index >= 0 && index < m_viewers.Length() ? m_viewers[index] : nullptr;
    }
    GameHUD* GetOwner() const { return m_owner; }

    // Each of these runs on every viewer in order.
    void AddEntity(IHudEntity* target);
    void RemoveEntity(IHudEntity* target);
    // SetObjectiveMark.
    void BroadcastEvent(IHudEntity* target, bool marked, uint8_t markA, uint8_t markB);
    void SetDisplayFlag1(IHudEntity* target, bool value);
    void SetDisplayFlag2(IHudEntity* target, bool value);
    void SetDisplayFlag3(IHudEntity* target, bool value);
    void ClearEntities();

private:
    GameHUD* m_owner = nullptr; // not owned
    Array<HEViewer*> m_viewers;
};
