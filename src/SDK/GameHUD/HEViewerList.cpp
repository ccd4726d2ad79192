/*
 * Repeats each marker operation on every listed viewer, in the order the viewers were added. Each
 * viewer keeps its own marker for a target, so one AddEntity here can make several.
 */
#include "SDK/GameHUD/HEViewerList.h"

void HEViewerList::AddViewer(HEViewer* viewer)
{
    // A viewer listed twice would receive every call twice.
    if (viewer && !m_viewers.Contains(viewer))
        m_viewers.Add(viewer);
}

// Markers the viewer already holds stay in it; it only stops receiving later changes from this
// list.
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

void HEViewerList::SetDisplayFlag1(IHudEntity* target, bool value)
{
    for (HEViewer* viewer : m_viewers)
        viewer->SetDisplayFlag1(target, value);
}

void HEViewerList::SetDisplayFlag2(IHudEntity* target, bool value)
{
    for (HEViewer* viewer : m_viewers)
        viewer->SetDisplayFlag2(target, value);
}

void HEViewerList::SetDisplayFlag3(IHudEntity* target, bool value)
{
    for (HEViewer* viewer : m_viewers)
        viewer->SetDisplayFlag3(target, value);
}

void HEViewerList::ClearEntities()
{
    for (HEViewer* viewer : m_viewers)
        viewer->ClearEntities();
}
