#pragma once
// ScriptAction: one step of a trigger's script. An action class has a keyword, parameters declared as
// property records (ScriptValue, from the shared pool: the list is valid only until the next declaration
// anywhere) and an Execute that reports whether it is done, waits, restarts or ends the script.
//
// The engine knows no action by itself: the game registers one prototype per action class at start-up
// (before the definition prototypes), and scripts make their actions from the prototype found by keyword.
// The registry holds at most MAX_ACTIONS prototypes, owns them, and is searched in registration order.
// Main thread only; the registry is filled before the main loop and only read afterwards.
#include <cstdint>

class DataBuffer;
class MapEditor;
class ScriptReader;
class ScriptValue;
class ScriptWriter;
class TriggerDef;

// What Execute reports to the script runner.
enum class ActionResult : int32_t
{
    CONTINUE = 0, // done: the runner counts it and goes on with the next action
    RESTART = 1,  // the script is left and starts again from its first action on the next run
    STOP = 2,     // the script is left and reports itself finished (its trigger disables itself)
    WAIT = 3,     // the script stops here and executes this action again on the next run
};

class ScriptAction
{
public:
    static constexpr int MAX_ACTIONS = 1024;

    ScriptAction() = default;
    virtual ~ScriptAction() = default;
    ScriptAction(const ScriptAction&) = delete;
    ScriptAction& operator=(const ScriptAction&) = delete;

    // The keyword as written in scripts.
    virtual const char* GetKeyword() const = 0;
    // A new instance of the same class with default parameters (owned by the caller).
    virtual ScriptAction* New() const = 0;
    // Parameters back to their defaults.
    virtual void Reset() = 0;
    // Appends the parameter records (AddProperty) and sets the description.
    virtual void DeclareProperties() = 0;
    // Run state back to its start, before the script starts.
    virtual void Init() = 0;
    // Runs the action for the trigger whose script is running (none when run outside a trigger).
    virtual ActionResult Execute(TriggerDef* trigger) = 0;
    // Called for every action a run passes, executed or not (block actions keep the counters here).
    virtual void AdjustBlock(TriggerDef* /*trigger*/) {}
    // True while the action holds its script across runs (a save then resumes at this action).
    virtual bool IsLatent() const { return false; }
    // Called once after the map is read and its links are resolved.
    virtual void ResolveLinks(MapEditor* /*registry*/) {}
    // Reads the parameters: "(" key = value [;] ... ")"; nothing at all when HasParameters is false.
    virtual bool Parse(ScriptReader& reader);
    virtual bool HasParameters() const { return true; }
    // The action's run state; nothing in the base.
    virtual bool SaveState(DataBuffer& /*buffer*/) { return true; }
    virtual bool LoadState(DataBuffer& /*buffer*/) { return true; }
    // Parse, also telling where texts stand in the script; the base parses and answers 0.
    virtual int ParseWithStrings(ScriptReader& reader);
    // Writes what stands before the parameters: the keyword, and whatever prefixes the class reads back.
    virtual bool WriteHead(ScriptWriter& writer) const;

    // Appends the prototype (owned from here). With MAX_ACTIONS registered it reports
    // "Expression: st_aCount < MAX_ACTIONS", deletes the prototype and answers false.
    static bool RegisterPrototype(ScriptAction* prototype);
    // The first prototype whose keyword equals keyword exactly (case-sensitive); none without.
    static ScriptAction* FindPrototype(const char* keyword);
    // New of the found prototype; a keyword without one reports "UNKNOWN ACTION!" and gives none.
    static ScriptAction* Create(const char* keyword);
    static int GetPrototypeCount();
    // None outside the registry.
    static ScriptAction* GetPrototype(int index);
    // Deletes every prototype (tests and a fresh start).
    static void ResetPrototypes();

    // The pool reset, the list emptied, then DeclareProperties.
    void RebuildProperties();
    // A pool record bound to the member, appended to the list; none when the pool is used up.
    ScriptValue* AddProperty(int kind, void* member, const char* key);
    ScriptValue* FindProperty(const char* key) const;
    ScriptValue* GetProperties() const { return m_properties; }
    // Rebuilds the list and writes every record as "key = value;" lines; false when the writer ran out.
    bool Write(ScriptWriter& writer);

    ScriptAction* next = nullptr;        // the following action of its script
    const char* description = nullptr;   // help text, set by DeclareProperties

protected:
    ScriptValue* m_properties = nullptr;
    ScriptValue* m_lastProperty = nullptr;
};
