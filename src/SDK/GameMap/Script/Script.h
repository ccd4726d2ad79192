#pragma once
// Script: the ordered list of actions a trigger runs a little each frame while it is enabled.
//
// Text form: actions one after another, each a keyword and, when the action has parameters, "(" then
// key = value pairs each optionally followed by ";" then ")". Blanks and comments may stand anywhere.
//
// The runner has no block structure of its own. Three counters steer it: the done count (actions counted
// as completed since the start; the next run resumes there), the level and the depth. An action executes
// only while level equals depth; the conditional actions move the counters through EnterBlock, FlipBranch
// and LeaveBlock, which they call from Execute and AdjustBlock while the script is the running one.
//
// Saved state (little-endian): done count (u32), level (i32), depth (i32), then every action's own state
// in list order. Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class DataBuffer;
class MapEditor;
class ScriptAction;
class ScriptReader;
class ScriptWriter;
class TriggerDef;

class Script
{
public:
    Script() = default;
    // Deletes the actions.
    virtual ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Reads actions until the text ends. False at the first unknown keyword or bad parameter text (the
    // reader reports it); the actions read before stay in the script.
    bool Parse(ScriptReader& reader);
    // Checks a script text against the prototypes without keeping anything: each prototype parses its
    // parameters and is reset afterwards.
    static bool Validate(ScriptReader& reader);
    // "<keyword>(\n", the parameters, ")\n\n" per action (a parameterless action: "<keyword>\n\n").
    // False when the writer ran out of room.
    bool Write(ScriptWriter& writer);
    // Reads a text like Parse, but asks each keyword's prototype for ParseWithStrings, appends every
    // non-zero answer to out and resets the prototype. Answers how many were appended (0 at an unknown
    // keyword, reported as Unknown action "<keyword>").
    static int CollectStrings(ScriptReader& reader, Array<int>& out);

    // Adds the action at the end (owned from here).
    void Append(ScriptAction* action);
    // Deletes every action.
    void Clear();
    // Done count 0, Init of every action in order, level and depth 0.
    void Init();
    void ResolveLinks(MapEditor* registry);
    // One run for the trigger: true when the script has ended.
    bool Run(TriggerDef* trigger);

    // A condition opens a block: level and depth grow by one, then the level is negated when the condition
    // is false (its branch is skipped).
    void EnterBlock(bool condition);
    // An else: at the innermost open block (|level| = depth) the branch flips.
    void FlipBranch();
    // An end of block: at the innermost open block the level becomes |level| - 1 and the depth is kept, so
    // no later action of the script executes until Init.
    void LeaveBlock();

    // With running set (the trigger saves from inside its own run) and a non-latent action at the done
    // count, done count + 1 is written, so a load does not run that action again.
    virtual bool SaveState(DataBuffer& buffer, bool running);
    // Refuses a done count past the actions and counters no run can reach (negative depth, a level outside
    // -depth - 1 .. depth); false also at the first action that fails.
    virtual bool LoadState(DataBuffer& buffer);

    // The script whose Run is executing now, or none: the block actions steer its counters.
    static Script* GetRunning();

    ScriptAction* GetActions() const { return m_actions; }
    int GetActionCount() const;
    // None outside the list.
    ScriptAction* GetAction(int index) const;
    uint32_t GetDoneCount() const { return m_doneCount; }
    int32_t GetLevel() const { return m_level; }
    int32_t GetDepth() const { return m_depth; }

private:
    ScriptAction* m_actions = nullptr;
    uint32_t m_doneCount = 0;
    int32_t m_level = 0;
    int32_t m_depth = 0;
};
