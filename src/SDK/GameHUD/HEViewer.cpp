/*
 * Keeps one marker per target and passes update and draw calls to the markers in the order they
 * were added. The per-target setters go through FindEntity, so an unknown target changes nothing.
 * AddEntity refuses duplicates, which lets RemoveEntity delete just the first match.
 */
#include "SDK/GameHUD/HEViewer.h"

HEViewer::HEViewer(CSprite* sprite_, CFont* font_) : HudObject(sprite_, font_) { enabled = false; }

// A virtual call in a destructor runs this class's version, so a derived viewer's ClearEntities
// override is not used here.
HEViewer::~HEViewer() { ClearEntities(); }

void HEViewer::Update()
{
    if (!shown)
        return;
    for (HudEntity* entity : m_entities)
        entity->Update();
}

void HEViewer::Draw()
{
    if (!sprite || !shown)
        return;
    for (HudEntity* entity : m_entities)
        entity->Draw();
    if (debugPanel)
        DrawPanel();
}

void HEViewer::DrawOverlay()
{
    if (!shown)
        return;
    for (HudEntity* entity : m_entities)
        entity->DrawOverlay();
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

void HEViewer::SetDisplayFlag3(IHudEntity* target, bool value)
{
    if (HudEntity* entity = FindEntity(target))
        entity->SetDisplayFlag3(value);
}

void HEViewer::SetDisplayFlag1(IHudEntity* target, bool value)
{
    if (HudEntity* entity = FindEntity(target))
        entity->SetDisplayFlag1(value);
}

void HEViewer::SetDisplayFlag2(IHudEntity* target, bool value)
{
    if (HudEntity* entity = FindEntity(target))
        entity->SetDisplayFlag2(value);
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
    // An object added twice keeps its first marker, along with the flags already set on it.
    if (HudEntity* found = FindEntity(target))
        return found;
    HudEntity* entity = NewEntity(target);
    if (!entity)
        return nullptr;
    // Set after NewEntity returns, so these assignments replace whatever an override put in the
    // same fields.
    entity->target = target;
    m_entities.Add(entity);
    entity->viewer = this;
    entity->sprite = sprite;
    entity->font = font;
    return entity;
}

void HEViewer::RemoveEntity(IHudEntity* target)
{
    HudEntity* entity = FindEntity(target);
    if (!entity)
        return;
    // Taken out of the array before the delete, so the array does not hold a dangling pointer.
    m_entities.Remove(entity);
    delete entity;
}

void HEViewer::ClearEntities()
{
    // Taking the last entry shifts no others, and the length is read again on each round.
    while (m_entities.Length() > 0)
    {
        HudEntity* last = m_entities[m_entities.Length() - 1];
        m_entities.RemoveAt(m_entities.Length() - 1);
        delete last;
    }
}
