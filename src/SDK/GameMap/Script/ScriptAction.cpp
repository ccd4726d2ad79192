/*
 * Keeps the registry of action prototypes and carries an action's parameters between script text
 * and the object's members. A keyword leads to a prototype, whose New makes the actions a script
 * owns. Parse and Write both rebuild the property list first, then work through its records, each
 * bound to a member. That list lives in a pool shared by every action, so it must be rebuilt
 * before each use and not kept across another action's declaration.
 */
#include "SDK/GameMap/Script/ScriptAction.h"

#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/Debug.h"

#include <cstring>

namespace
{
ScriptAction* g_actionPrototypes[ScriptAction::MAX_ACTIONS] = {};
int g_actionPrototypeCount = 0;
}

bool ScriptAction::RegisterPrototype(ScriptAction* prototype)
{
    if (!prototype)
        return false;
    const int st_aCount = g_actionPrototypeCount;
    // The local's name forms part of the reported expression, so renaming it changes the message.
    // The test below still refuses the prototype if execution goes on after the report: at count
    // 1023 the last slot is filled, at 1024 nothing is stored.
    KV_ASSERT(st_aCount < MAX_ACTIONS);
    if (st_aCount >= MAX_ACTIONS)
    {
        delete prototype;
        return false;
    }
    g_actionPrototypes[g_actionPrototypeCount++] = prototype;
    return true;
}

ScriptAction* ScriptAction::FindPrototype(const char* keyword)
{
    if (!keyword)
        return nullptr;
    for (int i = 0; i < g_actionPrototypeCount; ++i)
    {
        const char* own = g_actionPrototypes[i]->GetKeyword();
        // The first match wins, so a second prototype registered under the same keyword is kept
        // but not found by keyword.
        if (own && strcmp(own, keyword) == 0)
            return g_actionPrototypes[i];
    }
    return nullptr;
}

ScriptAction* ScriptAction::Create(const char* keyword)
{
    ScriptAction* prototype = FindPrototype(keyword);
    KV_ERROR_MSG(prototype, "UNKNOWN ACTION!");
    return prototype ? prototype->New() : nullptr;
}

int ScriptAction::GetPrototypeCount() { return g_actionPrototypeCount; }

ScriptAction* ScriptAction::GetPrototype(int index)
{
    return index >= 0 && index < g_actionPrototypeCount ? g_actionPrototypes[index] : nullptr;
}

void ScriptAction::ResetPrototypes()
{
    for (int i = 0; i < g_actionPrototypeCount; ++i)
    {
        delete g_actionPrototypes[i];
        g_actionPrototypes[i] = nullptr;
    }
    g_actionPrototypeCount = 0;
}

void ScriptAction::RebuildProperties()
{
    ResetScriptValuePool();
    // Both pointers still refer to records of the pool just reset, so they are dropped before
    // DeclareProperties appends new ones.
    m_properties = nullptr;
    m_lastProperty = nullptr;
    DeclareProperties();
}

ScriptValue* ScriptAction::AddProperty(int kind, void* member, const char* key)
{
    return AppendScriptProperty(m_properties, m_lastProperty, this, kind, member, key);
}

ScriptValue* ScriptAction::FindProperty(const char* key) const
{
    return FindScriptProperty(m_properties, key);
}

bool ScriptAction::Write(ScriptWriter& writer)
{
    RebuildProperties();
    for (ScriptValue* value = m_properties; value; value = value->next)
    {
        writer.Printf("%s = ", value->key);
        if (!value->Write(writer))
            return false;
        writer.Printf(";\n");
    }
    return !writer.Failed();
}

bool ScriptAction::WriteHead(ScriptWriter& writer) const
{
    writer.Printf("%s", GetKeyword());
    return !writer.Failed();
}

bool ScriptAction::Parse(ScriptReader& reader)
{
    // Such an action is written as its keyword alone: a "(" after it is read as the next keyword.
    if (!HasParameters())
        return true;
    RebuildProperties();
    if (!reader.Expect("("))
        return false;
    for (;;)
    {
        // Running out of text also leaves the loop, so an unclosed list ends in the "Expecting
        // ')'" report below. An empty "()" passes and leaves the members as they were.
        if (reader.AtEnd() || reader.Peek(")"))
            break;
        char key[ScriptReader::kNameCapacity];
        if (!reader.ReadIdentifier(key, sizeof(key)))
            return false;
        ScriptValue* v = FindProperty(key);
        if (!v)
        {
            KV_ASSERT(v);
            reader.Error("Unknown value name \"%s\"", key);
            return false;
        }
        if (!reader.Peek("="))
        {
            reader.Error("Expecting '='");
            return false;
        }
        reader.GetChar();
        if (!v->Parse(reader))
        {
            reader.Error("Can't load value for %s", key);
            return false;
        }
        if (reader.Peek(";"))
            reader.GetChar();
    }
    if (!reader.Peek(")"))
    {
        reader.Error("Expecting ')'");
        return false;
    }
    reader.GetChar();
    return true;
}

int ScriptAction::ParseWithStrings(ScriptReader& reader)
{
    Parse(reader);
    // Zero makes Script::CollectStrings append nothing for this action.
    return 0;
}
