#pragma once
// HUD entity viewers: an HEViewer keeps one HudEntity marker per object it shows; the HUD keeps its viewers
// in one HEViewerList, through which objectives and missions broadcast their marks. So far the least the
// objectives need: markers with their objective flag and two mark bytes, adding and finding markers, and the
// broadcast. Drawing, blinking, colours and the map viewer grow here.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class IHudEntity;
class HEViewer;

// One marker of a viewer, for one target.
class HudEntity
{
public:
    virtual ~HudEntity() = default;

    virtual bool IsObjective() const { return objective != 0; }
    virtual void SetObjective(bool on) { objective = on ? 1 : 0; }

    IHudEntity* target = nullptr; // not owned
    HEViewer* viewer = nullptr;
    uint8_t objective = 0;
    uint8_t markA = 0; // the objective's "use stealth" byte
    uint8_t markB = 1; // the objective's "use symbol" byte
};

class HEViewer
{
public:
    HEViewer() = default;
    // Deletes its markers.
    virtual ~HEViewer();
    HEViewer(const HEViewer&) = delete;
    HEViewer& operator=(const HEViewer&) = delete;

    // On the target's marker: the objective flag (through its setter) and the two mark bytes. A target
    // without a marker is ignored.
    virtual void SetObjectiveMark(IHudEntity* target, bool marked, uint8_t markA, uint8_t markB);
    virtual HudEntity* NewEntity(IHudEntity* /*target*/) { return new HudEntity(); }
    // The first marker of the target, or none.
    virtual HudEntity* FindEntity(IHudEntity* target) const;
    // The target's marker, made (NewEntity) and appended when it has none.
    virtual HudEntity* AddEntity(IHudEntity* target);
    virtual void RemoveEntity(IHudEntity* target);

    int GetEntityCount() const { return m_entities.Length(); }

protected:
    Array<HudEntity*> m_entities;
};

// The viewers of one HUD (not owned: they belong to the HUD's tree), addressed in order.
class HEViewerList
{
public:
    void AddViewer(HEViewer* viewer);
    void RemoveViewer(HEViewer* viewer);
    bool Contains(HEViewer* viewer) const { return m_viewers.Contains(viewer); }
    void Clear() { m_viewers.Clear(); }
    void AddEntity(IHudEntity* target);
    void RemoveEntity(IHudEntity* target);
    // SetObjectiveMark on every viewer.
    void BroadcastEvent(IHudEntity* target, bool marked, uint8_t markA, uint8_t markB);

private:
    Array<HEViewer*> m_viewers;
};
