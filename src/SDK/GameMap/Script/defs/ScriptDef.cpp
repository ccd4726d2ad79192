/*
 * Carries the shared machinery of map definitions: cloning, the owned script text, and reading and
 * writing members as key and value lines. Reading and writing first rebuild the property list,
 * whose records tie a key to a member's address, and then walk or search it. Those records come
 * from one pool shared by all definitions, so a list must be used before any other rebuild.
 */
#include "SDK/GameMap/Script/defs/ScriptDef.h"

#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

#include <cstring>

KV_RCLASS_IMPLEMENT_ABSTRACT(ScriptDef, RObject)

char* DupScriptText(const char* text)
{
    if (!text)
        return nullptr;
    const size_t length = strlen(text);
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    return copy;
}

ScriptDef::~ScriptDef() { delete[] m_scriptText; }

ScriptDef* ScriptDef::Clone()
{
    RObject* made = RClassDef::CreateInstance(GetClassDef());
    ScriptDef* copy = made ? RCast<ScriptDef>(made) : nullptr;
    if (!copy)
    {
        // Either nothing was made or the object is not a ScriptDef; deleting null does nothing.
        delete made;
        return nullptr;
    }
    // The call is virtual, so a derived class adds its own values to the copy.
    CopyTo(copy);
    return copy;
}

void ScriptDef::CopyTo(ScriptDef* target)
{
    if (target && target != this)
        target->SetScriptText(m_scriptText);
}

void ScriptDef::SetScriptText(const char* text)
{
    // Copied before the old text is freed, so the definition's own current text may be passed in.
    char* copy = DupScriptText(text);
    delete[] m_scriptText;
    m_scriptText = copy;
}

void ScriptDef::RebuildProperties()
{
    // The records belong to the pool, so the list is dropped by clearing its two ends, with no
    // record deleted. Both ends must be cleared, or new records would be appended to stale ones.
    ResetScriptValuePool();
    m_properties = nullptr;
    m_lastProperty = nullptr;
    DeclareProperties();
}

// Uses the same list as the properties, so the property records are gone afterwards.
void ScriptDef::RebuildClassSettings()
{
    ResetScriptValuePool();
    m_properties = nullptr;
    m_lastProperty = nullptr;
    DeclareClassSettings();
}

ScriptValue* ScriptDef::AddProperty(int kind, void* member, const char* key)
{
    return AppendScriptProperty(m_properties, m_lastProperty, this, kind, member, key);
}

ScriptValue* ScriptDef::FindProperty(const char* key) const
{
    return FindScriptProperty(m_properties, key);
}

ScriptValue* ScriptDef::FindPropertyByMember(const void* member) const
{
    for (ScriptValue* value = m_properties; value; value = value->next)
        if (value->member == member)
            return value;
    return nullptr;
}

bool ScriptDef::WriteProperties(ScriptWriter& writer)
{
    RebuildProperties();
    for (ScriptValue* value = m_properties; value; value = value->next)
    {
        if (!value->saved)
            continue;
        writer.Printf("%s = ", value->key);
        if (!value->Write(writer))
            return false;
        writer.Printf(";\n");
    }
    // The results of Printf are not checked along the way, so running out of room is caught here
    // at the latest.
    return !writer.Failed();
}

bool ScriptDef::ParseProperties(ScriptReader& reader)
{
    RebuildProperties();
    for (;;)
    {
        // The end is accepted only between entries: empty text succeeds at once, while text that
        // stops inside an entry goes on to the reads below.
        if (reader.AtEnd())
        {
            OnPropertiesLoaded(nullptr, true);
            return true;
        }
        char key[ScriptReader::kNameCapacity];
        if (!reader.ReadIdentifier(key, sizeof(key)))
            return false;
        ScriptValue* value = FindProperty(key);
        if (!reader.Expect("="))
            return false;
        // An undeclared key has its value skipped, but its entry must still close with a
        // semicolon.
        if (!value)
            reader.SkipValue();
        else if (!value->Parse(reader))
            return false;
        if (!reader.Expect(";"))
            return false;
    }
}
