/*
 * Binds the animation names in loaded configs to a model's clips and answers playback queries by
 * state id and entry number. RegisterStateAnimationClasses has to come before the list is read,
 * and LoadStateAnimationConfigs sees to that. ApplyStateAnimations then turns state names into
 * ids, finds or loads the clips and fills stateTable, which the getters read through Slot, falling
 * back to defaults where there is no slot. The slots point at entries held by statePacks, so the
 * table must not be used once the packs are cleared.
 */
#include "SDK/Graphics/Model/StateAnimationCfg.h"

#include <cstdio>
#include <cstring>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Misc.h"

PanimStateEntry::PanimStateEntry()
{
    // On the heap because the destructor uses delete[]; a string that replaces it must come from
    // new[] as well. The name's 19 characters and terminator fill the 20 bytes exactly.
    m_animation = new char[20];
    std::snprintf(m_animation, 20, "%s", "moose_eat_cycle.gla");
}

PanimStateEntry::~PanimStateEntry()
{
    delete[] m_animation;
}

void PanimStateEntry::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &m_animation, "m_animation");
    list.Add(TYPE_FLOAT, &m_speed, "m_speed");
    list.Add(TYPE_BOOL, &m_repeatable, "m_repeatable");
    list.Add(TYPE_FLOAT, &m_feedback, "m_feedback");
    list.Add(TYPE_FLOAT, &m_intervalStart, "m_intervalStart");
    list.Add(TYPE_FLOAT, &m_intervalEnd, "m_intervalEnd");
    list.Add(TYPE_BOOL, &m_periodicRepeat, "m_periodicRepeat");
    list.Add(TYPE_FLOAT, &m_animationSpeedRate, "m_animationSpeedRate");
}

PAnimStatePack::~PAnimStatePack()
{
    delete[] state;
}

void PAnimStatePack::DescribeFields(SValueList& list)
{
    // stateId is left out of the fields: ApplyStateAnimations works it out from the state's name.
    list.Add(TYPE_STRING, &state, "state");
    list.Add(TYPE_ARRAY, &animations, "animations");
}

StateAnimationCfg::~StateAnimationCfg()
{
    // A virtual call would stop at this class here anyway; the qualified name says so. The base
    // destructor can no longer reach this Clear.
    StateAnimationCfg::Clear();
}

void StateAnimationCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &name, "name");
    list.Add(TYPE_INT_S32, &id, "id");
    list.Add(TYPE_STRING, &m_model, "m_model");
    list.Add(TYPE_STRING, &m_folderPath, "m_folderPath");
    list.Add(TYPE_ARRAY, &statePacks, "statePacks");
}

void StateAnimationCfg::FreeTable()
{
    // Works without a table too: rowCount is then 0 and delete[] on null does nothing. Rows that
    // no pack filled have null slots.
    for (int r = 0; r < rowCount; ++r)
        delete[] stateTable[r].slots;
    delete[] stateTable;
    stateTable = nullptr;
    rowCount = 0;
}

void StateAnimationCfg::Clear()
{
    BasicCfg::Clear();
    delete[] m_model;
    delete[] m_folderPath;
    m_model = m_folderPath = nullptr;
    statePacks.Clear();
    FreeTable();
    // Makes the next ApplyStateAnimations build the table again, even for a model that still
    // carries this id.
    applied = 0;
}

void StateAnimationCfg::ApplyStateAnimations(Model* model, const StateNameEntry* stateNames)
{
    if (!model)
        return;
    // Both must hold to skip the work: this config has built a table and the model was last given
    // this config's id.
    if (applied && model->stateAnimationId == id)
        return;
    if (!stateNames || !stateNames[0].name)
        return;
    // The highest id sets the row count, so ids 0, 3 and 7 give 8 rows. A negative id turns into a
    // huge unsigned value, -1 into 4294967295, and the limit below then refuses the whole list.
    uint32_t maxId = 0;
    for (const StateNameEntry* e = stateNames; e->name; ++e)
        if (uint32_t(e->id) > maxId)
            maxId = uint32_t(e->id);
    // State ids index the table: an absurd id is not allowed to size it.
    if (maxId > 4096)
        return;
    // The refusals are all above this line, so a refused call leaves the earlier table in place.
    FreeTable();
    rowCount = int32_t(maxId) + 1;
    stateTable = new StateAnimRow[rowCount];
    applied = 0;
    for (int p = 0; p < statePacks.Length(); ++p)
    {
        PAnimStatePack* pack = statePacks.items[p];
        // A skipped pack leaves its row with 0 entries, and the getters answer with their
        // defaults.
        if (pack->animations.IsEmpty() || !pack->state)
            continue;
        const StateNameEntry* match = nullptr;
        for (const StateNameEntry* e = stateNames; e->name && !match; ++e)
            if (std::strcmp(e->name, pack->state) == 0)
                match = e;
        if (!match || match->id < 0)
            continue;
        pack->stateId = match->id;
        StateAnimRow& row = stateTable[match->id];
        // When two packs name the same state, the later one replaces the earlier one's row.
        delete[] row.slots;
        row.entryCount = pack->animations.Length();
        row.slots = new StateAnimSlot[row.entryCount];
        for (int k = 0; k < row.entryCount; ++k)
        {
            PanimStateEntry* entry = pack->animations.items[k];
            StateAnimSlot& slot = row.slots[k];
            // Set before the name is checked, so an entry with no name or with "glm" still
            // supplies its speed and other values, with clipIndex left at 0.
            slot.entry = entry;
            if (!entry->m_animation || std::strcmp(entry->m_animation, "glm") == 0)
                continue;
            char path[256];
            if (m_folderPath)
                std::snprintf(path, sizeof(path), "%s/%s", m_folderPath, entry->m_animation);
            else
                std::snprintf(path, sizeof(path), "data/models/anims/%s", entry->m_animation);
            AnimClip* clip = model->FindClip(entry->m_animation);
            if (!clip)
                clip = model->LoadClip(path); // the file system refuses names that leave the data folders
            if (clip)
            {
                // Named by the bare animation name, the key given to FindClip above, and not by
                // the path.
                clip->SetName(entry->m_animation);
                slot.clipIndex = clip->index;
            }
        }
    }
    // Runs after the loop, when the clips of all packs are in the model.
    model->LinkClipTracks();
    model->stateAnimationId = id;
    applied = 1;
}

const StateAnimSlot* StateAnimationCfg::Slot(int state, int k) const
{
    if (!stateTable || state < 0 || state >= rowCount || k < 0 || k >= stateTable[state].entryCount)
        return nullptr;
    return &stateTable[state].slots[k];
}

int32_t StateAnimationCfg::GetEntryCount(int state) const
{
    return stateTable && state >= 0 && state < rowCount ? stateTable[state].entryCount : 0;
}

int32_t StateAnimationCfg::GetClipIndex(int state, int k) const
{
    // 0 is also what a slot keeps when its clip was not loaded, so the result does not tell the
    // two cases apart.
    const StateAnimSlot* s = Slot(state, k);
    return s ? s->clipIndex : 0;
}

PanimStateEntry* StateAnimationCfg::GetEntry(int state, int k) const
{
    if (const StateAnimSlot* s = Slot(state, k))
        return s->entry;
    // Unlike the other getters, this one falls back to the first entry of state 0, and to null if
    // there is none.
    const StateAnimSlot* first = Slot(0, 0);
    return first ? first->entry : nullptr;
}

float StateAnimationCfg::GetSpeed(int state, int k) const
{
    const StateAnimSlot* s = Slot(state, k);
    return s && s->entry ? s->entry->m_speed : 1.0f;
}

float StateAnimationCfg::GetAnimationSpeedRate(int state, int k) const
{
    const StateAnimSlot* s = Slot(state, k);
    return s && s->entry ? s->entry->m_animationSpeedRate : 1.0f;
}

float StateAnimationCfg::GetFeedback(int state, int k) const
{
    // The 1.0 for a missing slot differs from the 0.3 a new entry starts with; GetRepeatable
    // likewise gives false where a new entry has true.
    const StateAnimSlot* s = Slot(state, k);
    return s && s->entry ? s->entry->m_feedback : 1.0f;
}

bool StateAnimationCfg::GetRepeatable(int state, int k) const
{
    const StateAnimSlot* s = Slot(state, k);
    return s && s->entry ? s->entry->m_repeatable : false;
}

BasicCfg* StateAnimationsMgr::CreateConfig()
{
    return new StateAnimationCfg();
}

StateAnimationsMgr& GetStateAnimationsMgr()
{
    // Built on the first call and not deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static StateAnimationsMgr* s_mgr = [] {
        StateAnimationsMgr* m = new StateAnimationsMgr();
        m->SetCounts(1, 1);
        return m;
    }();
    return *s_mgr;
}

void RegisterStateAnimationClasses()
{
    // Being able to create an entry by name shows that the classes are registered already; the
    // probe is a new object and has to be deleted.
    if (Serializable* probe = CreateSerializable("PanimStateEntry"))
    {
        delete probe;
        return;
    }
    // Static because the registry is handed their addresses.
    static PanimStateEntry s_entry;
    static PAnimStatePack s_pack;
    RegisterSerializablePrototype(&s_entry);
    RegisterSerializablePrototype(&s_pack);
}

bool LoadStateAnimationConfigs()
{
    RegisterStateAnimationClasses();
    GetStateAnimationsMgr().LoadFromList("data/configs/animations/animations.lst", "data/configs/animations/");
    // Success means that the manager holds at least one config, not that every listed file was
    // read.
    return GetStateAnimationsMgr().GetCount() > 0;
}

StateAnimationCfg* FindStateAnimationConfig(const char* name)
{
    if (!name)
        return nullptr;
    StateAnimationsMgr& mgr = GetStateAnimationsMgr();
    for (int i = 0; i < mgr.GetCount(); ++i)
    {
        BasicCfg* c = mgr.GetConfig(i);
        // The match is exact, case included, and the first one wins. The cast holds because
        // CreateConfig makes only StateAnimationCfg objects.
        if (c->name && std::strcmp(c->name, name) == 0)
            return static_cast<StateAnimationCfg*>(c);
    }
    return nullptr;
}

StateAnimationCfg* FindStateAnimationConfigById(int id)
{
    StateAnimationsMgr& mgr = GetStateAnimationsMgr();
    for (int i = 0; i < mgr.GetCount(); ++i)
        if (mgr.GetConfig(i)->id == id)
            return static_cast<StateAnimationCfg*>(mgr.GetConfig(i));
    return nullptr;
}

StateAnimationCfg* GetDefaultStateAnimationConfig()
{
    // The default is simply the config at index 0, so the order of loading decides it.
    return static_cast<StateAnimationCfg*>(GetStateAnimationsMgr().GetConfig(0));
}
