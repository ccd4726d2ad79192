#pragma once
// ScriptDef: root of every map definition. A definition does not keep its property records: each print,
// parse or edit rebuilds the list from the class's DeclareProperties out of the one shared record pool
// (ScriptValue), so only one definition's list is valid at a time. The text form is lines of
// key = value; with undeclared keys skipped.
#include "SDK/Reflection/RObject.h"

class ScriptReader;
class ScriptValue;
class ScriptWriter;

class ScriptDef : public RObject
{
    KV_RCLASS_DECLARE(ScriptDef, RObject)

    ScriptDef() = default;
    ~ScriptDef() override;
    ScriptDef(const ScriptDef&) = delete;
    ScriptDef& operator=(const ScriptDef&) = delete;

    // A new definition of the same class through its registered factory, given this one's values by
    // CopyTo; none for a class without a factory.
    virtual ScriptDef* Clone();
    virtual void CopyTo(ScriptDef* target);
    // Every member back to its default.
    virtual void Clear() = 0;
    virtual void ResetClassSettings() {}
    virtual void InitClass() {}
    virtual void DeclareProperties() {}
    virtual void DeclareClassSettings() {}
    virtual bool IsTrigger() const = 0;
    virtual const char* GetKeyword() const = 0;

    // The pool reset, the list emptied, then DeclareProperties (or DeclareClassSettings).
    void RebuildProperties();
    void RebuildClassSettings();
    // A record from the pool bound to the member, appended to the list; none when the pool is used up (the
    // declaration then stops).
    ScriptValue* AddProperty(int kind, void* member, const char* key);
    ScriptValue* FindProperty(const char* key) const;
    ScriptValue* FindPropertyByMember(const void* member) const;
    ScriptValue* GetProperties() const { return m_properties; }

    // One "key = value;" line per saved record. False when the writer ran out of room.
    bool WriteProperties(ScriptWriter& writer);
    // Reads the text form; OnPropertiesLoaded (none, true) once the text ends. False at the first error
    // (members read so far keep their values).
    bool ParseProperties(ScriptReader& reader);
    virtual void OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) {}

    // The class id the prototype building gave this definition's class (ids taken from the reflection
    // counter in building order); 0 for a class without a prototype.
    int GetClassId() const;

    void SetScriptText(const char* text);
    const char* GetScriptText() const { return m_scriptText; }

protected:
    ScriptValue* m_properties = nullptr;
    ScriptValue* m_lastProperty = nullptr;
    char* m_scriptText = nullptr;
};

// A new[] copy of text (none for none).
char* DupScriptText(const char* text);
