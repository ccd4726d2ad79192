#include "SDK/GameHUD/HEViewerList.h"

HEViewer::~HEViewer()
{
    for (int i = m_entities.Length() - 1; i >= 0; --i)
        delete m_entities[i];
}

void HEViewer::SetObjectiveMark(IHudEntity* target, bool marked, uint8_t markA, uint8_t markB)
{
    HudEntity* entity = FindEntity(target);
    if (!entity)
        return;
    entity->SetObjective(marked);
    entity->markA = markA;
    entity->markB = markB;
}

HudEntity* HEViewer::FindEntity(IHudEntity* target) const
{
    for (HudEntity* entity : m_entities)
        if (entity->target == target)
            return entity;
    return nullptr;
}

HudEntity* HEViewer::AddEntity(IHudEntity* target)
{
    if (HudEntity* found = FindEntity(target))
        return found;
    HudEntity* entity = NewEntity(target);
    if (!entity)
        return nullptr;
    entity->target = target;
    entity->viewer = this;
    m_entities.Add(entity);
    return entity;
}

void HEViewer::RemoveEntity(IHudEntity* target)
{
    HudEntity* entity = FindEntity(target);
    if (!entity)
        return;
    m_entities.Remove(entity);
    delete entity;
}

void HEViewerList::AddViewer(HEViewer* viewer)
{
    if (viewer && !m_viewers.Contains(viewer))
        m_viewers.Add(viewer);
}

void HEViewerList::RemoveViewer(HEViewer* viewer) { m_viewers.Remove(viewer); }

void HEViewerList::AddEntity(IHudEntity* target)
{
    for (HEViewer* viewer : m_viewers)
        viewer->AddEntity(target);
}

void HEViewerList::RemoveEntity(IHudEntity* target)
{
    for (HEViewer* viewer : m_viewers)
        viewer->RemoveEntity(target);
}

void HEViewerList::BroadcastEvent(IHudEntity* target, bool marked, uint8_t markA, uint8_t markB)
{
    for (HEViewer* viewer : m_viewers)
        viewer->SetObjectiveMark(target, marked, markA, markB);
}
