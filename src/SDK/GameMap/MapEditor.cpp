/*
 * Owns the definitions of a map and carries them between a buffer and memory. Load reads objects,
 * triggers and others in that order, and the links found in their texts wait in the shared
 * LinkPool until all three lists are complete. Only then are names turned into pointers and the
 * scripts started. Save writes the lists in the same order, so the two must be changed together.
 * The update, match and state methods walk the same lists, whose order also gives the indices used
 * by the object references.
 */
#include "SDK/GameMap/MapEditor.h"

#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr int kTextCapacity = 32768;

template <typename T> T* FindByName(const Array<T*>& list, const char* name)
{
    if (!name)
        return nullptr;
    for (T* def : list)
        if (def->GetName() && strcmp(def->GetName(), name) == 0)
            return def;
    return nullptr;
}

// The name of def is compared without a null check, so the caller must have made sure that it has
// one.
template <typename T> bool OtherHasName(const Array<T*>& list, const BaseDef* def)
{
    for (T* other : list)
        if (other != def && other->GetName() && strcmp(other->GetName(), def->GetName()) == 0)
            return true;
    return false;
}

// An instance of the named class when it is a registered definition class of the wanted kind with a
// factory; none otherwise. The kind is checked on the class before anything is made.
BaseDef* CreateDefinition(const char* className, const RClassDef* kind, bool wantObject)
{
    RClassManager* classes = RClassManager::GetInstance();
    const RClassDef* classDef = className ? classes->FindClass(className) : nullptr;
    // A class without a factory is refused here, before CreateInstance is asked for an object.
    if (!classDef || !classDef->factory || !classes->IsKindOf(classDef, kind))
        return nullptr;
    // The list of other definitions is read with BaseDef as its kind, which object classes meet as
    // well, so they are turned away separately.
    if (!wantObject && classes->IsKindOf(classDef, ObjectDef::StaticClassDef()))
        return nullptr;
    RObject* made = RClassDef::CreateInstance(classDef);
    BaseDef* def = made ? RCast<BaseDef>(made) : nullptr;
    // Triggers are kept out of the other list by asking the new instance. Callers that pass
    // wantObject as true skip this test and rely on the kind alone.
    if (!def || (!wantObject && def->IsTrigger()))
    {
        // The instance is deleted through made, since def is null when the cast failed.
        delete made;
        return nullptr;
    }
    return def;
}

// A count of records of at least minBytes each that the bytes left can hold.
bool CountFits(const DataBuffer& buffer, uint32_t count, int minBytes)
{
    // A negative Remaining means that no limit is known, and then any count passes. Otherwise 10
    // bytes left with records of at least 3 bytes allow a count of 3 but not 4. This stops a
    // damaged count before the loop begins.
    const int left = buffer.Remaining();
    return !buffer.Failed() && (left < 0 || count <= static_cast<uint32_t>(left / minBytes));
}

// Reads the list of definitions of one kind; each is a class name and a property text.
template <typename T>
bool LoadList(DataBuffer& buffer, Array<T*>& list, ScriptReader& reader, bool objects)
{
    const uint32_t count = buffer.ReadUInt32();
    // Two bytes is the smallest record: an empty class name and an empty property text, each just
    // a terminator.
    if (!CountFits(buffer, count, 2))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* className = buffer.ReadStringInPlace();
        BaseDef* def = CreateDefinition(className, objects ? ObjectDef::StaticClassDef() : BaseDef::StaticClassDef(),
                                         objects);
        KV_ASSERT_MSG(def, "Expression: obj");
        // The buffer may have failed although a definition was made. It is in no list yet, so it
        // has to be deleted here.
        if (!def || buffer.Failed())
        {
            delete def;
            return false;
        }
        // The definition joins the list before its properties are parsed. If the parse fails, the
        // registry already owns it and DeleteAll will free it. The cast relies on the kind check
        // in CreateDefinition.
        list.Add(static_cast<T*>(def));
        const char* text = buffer.ReadStringInPlace();
        // One reader serves every definition, so it is reset before each new text.
        reader.Reset();
        const bool parsed = !buffer.Failed() && reader.SetText("", text) && def->ParseProperties(reader);
        KV_ERROR_MSG(parsed, "Error while loading ObjectDef");
        if (!parsed)
            return false;
    }
    return true;
}

// The text argument is scratch space of kTextCapacity characters that each definition overwrites,
// so its content goes into the buffer before the next one is written. A false return leaves the
// count and the earlier records in the buffer.
template <typename T> bool SaveList(DataBuffer& buffer, const Array<T*>& list, char* text)
{
    buffer.WriteUInt32(static_cast<uint32_t>(list.Length()));
    for (T* def : list)
    {
        buffer.WriteString(def->GetClassName());
        ScriptWriter writer(text, kTextCapacity);
        if (!def->WriteProperties(writer))
            return false;
        buffer.WriteString(text);
        // The duplicate check has no say in the result: the definition is already written and the
        // loop goes on.
        def->CheckDuplicateName();
    }
    return !buffer.Failed();
}
} // namespace

MapEditor::~MapEditor() { DeleteAll(); }

void MapEditor::DeleteAll()
{
    // Taken out of the lists first, so a definition's destructor that asks the registry sees none of them.
    Array<ObjectDef*> objects = m_objectDefs;
    Array<TriggerDef*> triggers = m_triggerDefs;
    Array<BaseDef*> others = m_otherDefs;
    m_objectDefs.Clear();
    m_triggerDefs.Clear();
    m_otherDefs.Clear();
    for (ObjectDef* def : objects)
        delete def;
    for (TriggerDef* def : triggers)
        delete def;
    for (BaseDef* def : others)
        delete def;
}

// The object test comes first, then the trigger test, and whatever answers neither goes to the
// other list. A null definition is ignored.
void MapEditor::AddDef(BaseDef* def)
{
    if (!def)
        return;
    if (ObjectDef* objectDef = def->AsObjectDef())
    {
        if (!m_objectDefs.Contains(objectDef))
            m_objectDefs.Add(objectDef);
    }
    else if (TriggerDef* trigger = def->AsTriggerDef())
    {
        if (!m_triggerDefs.Contains(trigger))
            m_triggerDefs.Add(trigger);
    }
    else if (!m_otherDefs.Contains(def))
        m_otherDefs.Add(def);
}

// Picks the list by the same tests in the same order as AddDef, so it looks where the definition
// was put. The caller has to delete the definition or keep it.
void MapEditor::RemoveDef(BaseDef* def)
{
    if (!def)
        return;
    if (ObjectDef* objectDef = def->AsObjectDef())
        m_objectDefs.Remove(objectDef);
    else if (TriggerDef* trigger = def->AsTriggerDef())
        m_triggerDefs.Remove(trigger);
    else
        m_otherDefs.Remove(def);
}

ObjectDef* MapEditor::FindObjectDef(const char* name) const { return FindByName(m_objectDefs, name); }
BaseDef* MapEditor::FindOtherDef(const char* name) const { return FindByName(m_otherDefs, name); }
TriggerDef* MapEditor::FindTriggerDef(const char* name) const { return FindByName(m_triggerDefs, name); }

BaseDef* MapEditor::FindDef(const char* name) const
{
    // The order decides which definition wins a shared name: an object hides a trigger of the same
    // name, both for callers and for the links filled by ResolveLinks.
    if (BaseDef* def = FindObjectDef(name))
        return def;
    if (BaseDef* def = FindOtherDef(name))
        return def;
    return FindTriggerDef(name);
}

bool MapEditor::HasDuplicateName(const BaseDef* def) const
{
    // A definition without a name is no duplicate, and OtherHasName needs the name to be there.
    if (!def || !def->GetName())
        return false;
    return OtherHasName(m_objectDefs, def) || OtherHasName(m_triggerDefs, def) || OtherHasName(m_otherDefs, def);
}

void MapEditor::MakeUniqueName(const char* base, char* out, int capacity) const
{
    if (!out || capacity <= 0)
        return;
    char stem[128];
    snprintf(stem, sizeof(stem), "%s", base ? base : "");
    int end = static_cast<int>(strlen(stem));
    // For "door_007" the digits go first and then one underscore, leaving "door", so the first
    // candidate is "door_001". A base of digits alone, such as "123", leaves an empty stem and
    // gives "_001".
    while (end > 0 && stem[end - 1] >= '0' && stem[end - 1] <= '9')
        --end;
    if (end > 0 && stem[end - 1] == '_')
        --end;
    stem[end] = 0;
    for (int n = 1;; ++n)
    {
        // Three digits is a minimum width: after "door_999" comes "door_1000". When the name no
        // longer fits, the caller gets an empty string.
        const int written = snprintf(out, capacity, "%s_%03d", stem, n);
        // A name that does not fit would be cut into one that may already exist.
        if (written < 0 || written >= capacity)
        {
            out[0] = 0;
            return;
        }
        if (!FindDef(out))
            return;
    }
}

bool MapEditor::Load(DataBuffer& buffer)
{
    // The old map goes before anything is read, so a refused load does not bring it back.
    DeleteAll();
    // The pending links are this read's alone: links another text left unresolved name nothing here, and a
    // refused read drops its own before its definitions go.
    LinkPool::Reset();
    // The destructor runs on every way out of Load, which covers the early returns. After a full
    // load ResolveLinks has emptied the pool already and the second reset changes nothing.
    struct DropPendingLinks
    {
        ~DropPendingLinks() { LinkPool::Reset(); }
    } dropPendingLinks;
    std::unique_ptr<ScriptReader> reader(new ScriptReader());
    if (!LoadList(buffer, m_objectDefs, *reader, true))
        return false;
    if (!LoadTriggers(buffer, *reader))
        return false;
    if (!LoadList(buffer, m_otherDefs, *reader, false))
        return false;
    // Links wait until here because a definition may name one from a list that is read later, such
    // as an object naming a trigger.
    ResolveLinks();
    // Linked lists move into their definitions now: the shared slots are reused by the next read.
    for (ObjectDef* def : m_objectDefs)
        def->TakeLinks();
    for (BaseDef* def : m_otherDefs)
        def->TakeLinks();
    // Script links are looked up in this registry, so all the lists have to be filled first.
    for (TriggerDef* trigger : m_triggerDefs)
        trigger->GetScript()->ResolveLinks(this);
    GameMode* mode = GetCurrentGameMode();
    const int checkpoint = mode ? mode->GetCheckpoint() : 0;
    for (TriggerDef* trigger : m_triggerDefs)
    {
        // Without a game mode the current checkpoint counts as 0. At checkpoint 2, triggers with
        // id -1 or 2 keep their enabled state and one with id 3 is disabled. A disabled trigger's
        // script does not get its Init here.
        if (trigger->checkpointId >= 0 && trigger->checkpointId != checkpoint)
            trigger->SetEnabled(false);
        if (trigger->IsEnabled())
            trigger->GetScript()->Init();
    }
    return true;
}

bool MapEditor::LoadTriggers(DataBuffer& buffer, ScriptReader& reader)
{
    const uint32_t count = buffer.ReadUInt32();
    // Three strings per trigger, each at least a terminator, make 3 bytes the smallest record.
    if (!CountFits(buffer, count, 3))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const char* className = buffer.ReadStringInPlace();
        // Passing true turns off the tests that keep objects and triggers out of the other list;
        // the second one would refuse every trigger.
        BaseDef* def = CreateDefinition(className, TriggerDef::StaticClassDef(), true);
        TriggerDef* trigger = def ? def->AsTriggerDef() : nullptr;
        KV_ASSERT_MSG(trigger, "Expression: trig");
        if (!trigger || buffer.Failed())
        {
            // This deletes def rather than trigger, because trigger is null when the instance
            // turns out to be of another type.
            delete def;
            return false;
        }
        // As in LoadList, the registry owns the trigger before its texts are parsed, so a failure
        // below needs no delete.
        m_triggerDefs.Add(trigger);
        const char* properties = buffer.ReadStringInPlace();
        reader.Reset();
        const bool parsed = !buffer.Failed() && reader.SetText("", properties) && trigger->ParseProperties(reader);
        KV_ERROR_MSG(parsed, "Error while loading TriggerDef");
        if (!parsed)
            return false;
        // The script text comes after the properties in the record, and by then ParseProperties
        // has run, so the name passed to the reader is the one the trigger has after it.
        const char* scriptText = buffer.ReadStringInPlace();
        reader.Reset();
        bool scriptRead = !buffer.Failed() && reader.SetText(trigger->GetName() ? trigger->GetName() : "", scriptText);
        // The text stays with the trigger so that saving the map writes it back unchanged.
        if (scriptRead)
        {
            trigger->SetScriptText(scriptText);
            scriptRead = trigger->GetScript()->Parse(reader);
        }
        KV_ERROR_MSG(scriptRead, "Error while loading script");
        if (!scriptRead)
            return false;
    }
    return true;
}

bool MapEditor::Save(DataBuffer& buffer)
{
    // One scratch text serves all three lists and is freed on each return.
    std::unique_ptr<char[]> text(new char[kTextCapacity]);
    if (!SaveList(buffer, m_objectDefs, text.get()))
        return false;
    buffer.WriteUInt32(static_cast<uint32_t>(m_triggerDefs.Length()));
    std::unique_ptr<ScriptReader> reader(new ScriptReader());
    for (TriggerDef* def : m_triggerDefs)
    {
        buffer.WriteString(def->GetClassName());
        ScriptWriter writer(text.get(), kTextCapacity);
        if (!def->WriteProperties(writer))
            return false;
        buffer.WriteString(text.get());
        buffer.WriteString(def->GetScriptText());
        // Problems in the script text are reported; the map is written all the same.
        reader->Reset();
        // A trigger without script text is not validated. The result of Validate is not used, so
        // it cannot stop the save.
        if (def->GetScriptText() && reader->SetText(def->GetName() ? def->GetName() : "", def->GetScriptText()))
            Script::Validate(*reader);
        def->CheckDuplicateName();
    }
    // The trigger loop does not ask whether its writes succeeded; the buffer's Failed state is
    // asked at the end of this call, after the last write.
    return SaveList(buffer, m_otherDefs, text.get());
}

// Each entry pairs a name with the address of the pointer to fill, so those addresses must stay
// valid from parsing until this call. An unknown name still writes its slot, with null, so no
// earlier pointer stays in it.
void MapEditor::ResolveLinks()
{
    for (int i = 0; i < LinkPool::GetCount(); ++i)
    {
        const LinkPool::Entry& link = LinkPool::GetEntry(i);
        BaseDef* def = FindDef(link.name);
        if (!def)
            DebugPrint(DEBUG_PRINT_ERROR, "Name not found: %s", link.name);
        *link.slot = def;
    }
    // The entries and their names belong to the pool, so it is emptied only after the last lookup.
    LinkPool::Reset();
}

void MapEditor::StartMatch()
{
    for (TriggerDef* def : m_triggerDefs)
        def->OnMatchStart();
    for (ObjectDef* def : m_objectDefs)
        def->OnMatchStart();
    for (BaseDef* def : m_otherDefs)
        def->OnMatchStart();
    // Transforms are updated in a second round, after every definition has had its OnMatchStart,
    // so they can build on what any of those calls changed.
    for (ObjectDef* def : m_objectDefs)
        def->UpdateTransform();
    for (TriggerDef* def : m_triggerDefs)
        def->UpdateTransform();
    for (BaseDef* def : m_otherDefs)
        def->UpdateTransform();
}

void MapEditor::UpdateDefs()
{
    // The length is read again on each turn, so the index stays within the list when an Update
    // adds or removes definitions. An object added at the end gets its first Update in this same
    // pass.
    for (int i = 0; i < m_objectDefs.Length(); ++i)
        m_objectDefs[i]->Update();
}

void MapEditor::UpdateOthers()
{
    for (int i = 0; i < m_otherDefs.Length(); ++i)
        m_otherDefs[i]->Update();
}

void MapEditor::UpdateTriggers()
{
    for (int i = 0; i < m_triggerDefs.Length(); ++i)
        m_triggerDefs[i]->Update();
}

void MapEditor::RenderTriggers(int pass)
{
    if (pass != 0 && pass != 1)
        return;
    Graphics* device = Graphics::GetInstance();
    Scene* scene = GetScene();
    if (device && scene)
    {
        // The matrices are set before drawTriggers is looked at, so the device receives them even
        // when no trigger is drawn. Without a camera the device keeps its previous view matrix.
        device->SetProjectionMatrix(scene->projection);
        if (scene->camera)
            device->SetViewMatrix(scene->camera->view);
    }
    if (!drawTriggers)
        return;
    for (int i = 0; i < m_triggerDefs.Length(); ++i)
        m_triggerDefs[i]->RenderEditor(pass);
}

bool MapEditor::SaveStates(DataBuffer& buffer)
{
    // No count or name is added here, so the state must be restored into a registry with the same
    // definitions in the same order. LoadStates uses the same walk for that reason.
    return EveryDefinition([&](BaseDef* def) { return def->SaveState(buffer); });
}

bool MapEditor::LoadStates(DataBuffer& buffer)
{
    // A false answer stops the walk, and the definitions before it keep the state they have just
    // loaded.
    return EveryDefinition([&](BaseDef* def) { return def->LoadState(buffer); });
}

bool MapEditor::AreStatesReady()
{
    return EveryDefinition([](BaseDef* def) { return def->IsStateReady(); });
}

void MapEditor::WriteObjectDefRefs(const Array<ObjectDef*>& defs, DataBuffer& buffer) const
{
    // The count travels as signed 16 bits: a longer list is written up to what a reader can take.
    const int count = defs.Length() < 32767 ? defs.Length() : 32767;
    buffer.WriteInt16(static_cast<int16_t>(count));
    for (int i = 0; i < count; ++i)
        buffer.WriteInt16(static_cast<int16_t>(IndexOfObjectDef(defs[i])));
}

void MapEditor::ReadObjectDefRefs(Array<ObjectDef*>& out, DataBuffer& buffer) const
{
    out.Clear();
    // A count of 0 or less, or one that the remaining bytes cannot hold at 2 bytes per index,
    // leaves out empty.
    const int count = buffer.ReadInt16();
    if (count <= 0 || !CountFits(buffer, static_cast<uint32_t>(count), 2))
        return;
    // An index of -1 becomes a null entry instead of being dropped, so the positions match the
    // written list and callers must expect nulls.
    for (int i = 0; i < count; ++i)
        out.Add(GetObjectDef(buffer.ReadInt16()));
}

ObjectDef* MapEditor::GetObjectDef(int index) const
{
    return index >= 0 && index < m_objectDefs.Length() ? m_objectDefs[index] : nullptr;
}

int MapEditor::IndexOfObjectDef(const ObjectDef* def) const
{
    for (int i = 0; i < m_objectDefs.Length(); ++i)
        if (m_objectDefs[i] == def)
            return i;
    return -1;
}
