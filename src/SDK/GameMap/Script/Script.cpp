#include "SDK/GameMap/Script/Script.h"

#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"

#include <cstdlib>

namespace
{
Script* g_runningScript = nullptr;

// Restores the previous running script when a run leaves, whichever way it leaves.
class RunningScriptScope
{
public:
    explicit RunningScriptScope(Script* script) : m_previous(g_runningScript) { g_runningScript = script; }
    ~RunningScriptScope() { g_runningScript = m_previous; }
    RunningScriptScope(const RunningScriptScope&) = delete;
    RunningScriptScope& operator=(const RunningScriptScope&) = delete;

private:
    Script* m_previous;
};

// Reads the next keyword of a script text and finds its prototype; reports an unknown one. Sets atEnd
// when only blanks and comments are left.
ScriptAction* ReadScriptKeyword(ScriptReader& reader, bool& atEnd)
{
    atEnd = reader.AtEnd();
    if (atEnd)
        return nullptr;
    char keyword[ScriptReader::kNameCapacity];
    if (!reader.ReadIdentifier(keyword, sizeof(keyword)))
        return nullptr;
    ScriptAction* prototype = ScriptAction::FindPrototype(keyword);
    if (!prototype)
    {
        KV_ERROR_MSG(false, "UNKNOWN ACTION!");
        reader.Error("Unknown action \"%s\"", keyword);
    }
    return prototype;
}
}

Script* Script::GetRunning() { return g_runningScript; }

Script::~Script() { Clear(); }

void Script::Append(ScriptAction* action)
{
    if (!action)
        return;
    action->next = nullptr;
    if (!m_actions)
    {
        m_actions = action;
        return;
    }
    ScriptAction* last = m_actions;
    while (last->next)
        last = last->next;
    last->next = action;
}

void Script::Clear()
{
    while (m_actions)
    {
        ScriptAction* next = m_actions->next;
        delete m_actions;
        m_actions = next;
    }
}

int Script::GetActionCount() const
{
    int count = 0;
    for (ScriptAction* a = m_actions; a; a = a->next)
        ++count;
    return count;
}

ScriptAction* Script::GetAction(int index) const
{
    if (index < 0)
        return nullptr;
    ScriptAction* a = m_actions;
    for (int i = 0; a && i < index; ++i)
        a = a->next;
    return a;
}

bool Script::Parse(ScriptReader& reader)
{
    for (;;)
    {
        bool atEnd = false;
        ScriptAction* prototype = ReadScriptKeyword(reader, atEnd);
        if (atEnd)
            return true;
        if (!prototype)
            return false;
        ScriptAction* action = prototype->New();
        if (!action)
        {
            reader.Error("Unknown action \"%s\"", prototype->GetKeyword());
            return false;
        }
        Append(action);
        if (!action->Parse(reader))
            return false;
    }
}

bool Script::Validate(ScriptReader& reader)
{
    for (;;)
    {
        bool atEnd = false;
        ScriptAction* prototype = ReadScriptKeyword(reader, atEnd);
        if (atEnd)
            return true;
        if (!prototype)
            return false;
        const bool read = prototype->Parse(reader);
        prototype->Reset();
        if (!read)
            return false;
    }
}

int Script::CollectStrings(ScriptReader& reader, Array<int>& out)
{
    int added = 0;
    for (;;)
    {
        bool atEnd = false;
        ScriptAction* prototype = ReadScriptKeyword(reader, atEnd);
        if (atEnd)
            return added;
        if (!prototype)
            return 0;
        const int found = prototype->ParseWithStrings(reader);
        if (found != 0)
        {
            out.Add(found);
            ++added;
        }
        prototype->Reset();
    }
}

bool Script::Write(ScriptWriter& writer)
{
    for (ScriptAction* a = m_actions; a; a = a->next)
    {
        if (!a->WriteHead(writer))
            return false;
        // A parameterless action reads back only when written without parentheses.
        if (!a->HasParameters())
        {
            writer.Printf("\n\n");
            continue;
        }
        writer.Printf("(\n");
        if (!a->Write(writer))
            return false;
        writer.Printf(")\n\n");
    }
    return !writer.Failed();
}

void Script::Init()
{
    m_doneCount = 0;
    for (ScriptAction* a = m_actions; a; a = a->next)
        a->Init();
    m_level = 0;
    m_depth = 0;
}

void Script::ResolveLinks(MapEditor* registry)
{
    for (ScriptAction* a = m_actions; a; a = a->next)
        a->ResolveLinks(registry);
}

bool Script::Run(TriggerDef* trigger)
{
    RunningScriptScope scope(this);
    ScriptAction* a = m_actions;
    for (uint32_t i = 0; i < m_doneCount; ++i)
    {
        if (!a)
            return true;
        a->AdjustBlock(trigger);
        a = a->next;
    }
    for (; a; a = a->next)
    {
        a->AdjustBlock(trigger);
        if (m_level != m_depth)
            continue;
        switch (a->Execute(trigger))
        {
        case ActionResult::CONTINUE: ++m_doneCount; break;
        case ActionResult::RESTART: m_doneCount = 0; return false;
        case ActionResult::STOP: m_doneCount = 0; return true;
        case ActionResult::WAIT: return false;
        }
    }
    return true;
}

void Script::EnterBlock(bool condition)
{
    ++m_level;
    ++m_depth;
    if (!condition)
        m_level = -m_level;
}

void Script::FlipBranch()
{
    if (std::abs(m_level) == m_depth)
        m_level = -m_level;
}

void Script::LeaveBlock()
{
    if (std::abs(m_level) == m_depth)
        m_level = std::abs(m_level) - 1;
}

bool Script::SaveState(DataBuffer& buffer, bool running)
{
    uint32_t done = m_doneCount;
    if (running)
    {
        // The action executing now is counted only after it returns: saved from inside it, it would run
        // again after a load. A latent one must run again, to go on waiting.
        ScriptAction* current = GetAction(static_cast<int>(m_doneCount));
        if (current && !current->IsLatent())
            ++done;
    }
    buffer.WriteUInt32(done);
    buffer.WriteInt32(m_level);
    buffer.WriteInt32(m_depth);
    if (buffer.Failed())
        return false;
    for (ScriptAction* a = m_actions; a; a = a->next)
        if (!a->SaveState(buffer))
            return false;
    return true;
}

bool Script::LoadState(DataBuffer& buffer)
{
    const uint32_t done = buffer.ReadUInt32();
    const int32_t level = buffer.ReadInt32();
    const int32_t depth = buffer.ReadInt32();
    if (buffer.Failed())
        return false;
    // A saved state comes from outside: counters no run can produce are refused, not resumed. A run keeps
    // |level| <= depth, except that an end of block with no block open leaves level -1 at depth 0. The depth
    // itself has no bound in the action count: a condition before a "repeat" opens a block on every run.
    const uint32_t count = static_cast<uint32_t>(GetActionCount());
    if (done > count || depth < 0 || level > depth || level < -depth - 1)
    {
        DebugLog("\nScript state refused: done count %u of %u actions, level %d, depth %d", done, count, level,
                 depth);
        return false;
    }
    m_doneCount = done;
    m_level = level;
    m_depth = depth;
    for (ScriptAction* a = m_actions; a; a = a->next)
        if (!a->LoadState(buffer))
            return false;
    return true;
}
