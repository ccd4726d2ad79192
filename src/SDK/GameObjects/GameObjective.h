#pragma once
// A mission objective: a name the mission script finds it by, a display text, a state and type, and the map
// definitions of its targets. While an objective naming a definition is ACTIVE, the game object made from
// that definition carries the objective mark, and the HUD's viewers are told how to draw its marker.
// Success and failure are decided by the scripts; the objective only keeps what they set.
//
// Each target definition lists the objectives that name it (ObjectDef::objectives): an objective enters
// those lists when it takes a target and leaves them when it drops one or is destroyed.
//
// Snapshot (little-endian): marker 78 56 34 12, name and text as zero-terminated strings, text id (int32),
// primary (bool), state (16 bits), the targets as registry indices (ObjectLinker::WriteRefList), type
// (16 bits), visible (bool). Use stealth, use symbol and the list index are not saved.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class BaseDef;
class DataBuffer;
class ObjectDef;

enum GameObjectiveState : int32_t
{
    OBJECTIVE_HIDDEN = 0,
    OBJECTIVE_ACTIVE = 1,
    OBJECTIVE_COMPLETED = 2,
    OBJECTIVE_FAILED = 3,
};

enum GameObjectiveType : int32_t
{
    OBJECTIVE_FOLLOW = 0,
    OBJECTIVE_KILL = 1,
    OBJECTIVE_PROTECT = 2,
    OBJECTIVE_SPY = 3,
    OBJECTIVE_GO = 4,
};

// The longest name or text a snapshot gives back (characters); longer ones are cut.
constexpr int OBJECTIVE_MAX_TEXT = 511;

class GameObjective
{
public:
    GameObjective() = default;
    // Frees name and text and leaves the objective lists of its targets (the definitions are not deleted).
    virtual ~GameObjective();
    GameObjective(const GameObjective&) = delete;
    GameObjective& operator=(const GameObjective&) = delete;

    // Owned copies; none stays none.
    void SetName(const char* name);
    void SetText(const char* text, int32_t textId);
    // The object definitions among the entries become the targets (other entries are skipped).
    void SetTargets(const Array<BaseDef*>& entries);
    // The definition, when it is an object definition, becomes the only target; none clears the targets.
    void SetTarget(BaseDef* def);
    void SetState(int32_t state);
    void SetType(int32_t type);
    // For every target whose object exists: the object's mark follows whether any objective naming the
    // definition is ACTIVE, and the HUD's viewers get the mark with use stealth and use symbol.
    void UpdateTargetMarks();
    // The definition is going away: it leaves the targets without touching its list.
    void ForgetTarget(ObjectDef* def) { m_targets.Remove(def); }

    const char* GetName() const { return m_name; }
    const char* GetText() const { return m_text; }
    int32_t GetTextId() const { return m_textId; }
    bool IsPrimary() const { return m_primary != 0; }
    void SetPrimary(bool on) { m_primary = on ? 1 : 0; }
    int32_t GetState() const { return m_state; }
    int32_t GetType() const { return m_type; }
    const Array<ObjectDef*>& GetTargets() const { return m_targets; }
    bool IsVisible() const { return m_visible != 0; }
    void SetVisible(bool on) { m_visible = on ? 1 : 0; }
    bool GetUseStealth() const { return m_useStealth != 0; }
    void SetUseStealth(bool on) { m_useStealth = on ? 1 : 0; }
    bool GetUseSymbol() const { return m_useSymbol != 0; }
    void SetUseSymbol(bool on) { m_useSymbol = on ? 1 : 0; }
    // The medal the mission scripts count on this objective (an end of mission may award it); 0 at first,
    // not part of the snapshot.
    int32_t GetMedal() const { return m_medal; }
    void SetMedal(int32_t medal) { m_medal = medal; }
    int32_t GetListIndex() const { return m_listIndex; }
    void SetListIndex(int32_t index) { m_listIndex = index; }

    virtual bool WriteState(DataBuffer& buffer);
    // Leaves the lists of its current targets, then reads the snapshot; names and texts are cut at
    // OBJECTIVE_MAX_TEXT and indices the registry does not hold are skipped. False for a short buffer.
    virtual bool ReadState(DataBuffer& buffer);
    // Enters the objective into each target's list (once), then UpdateTargetMarks.
    virtual bool RelinkAfterRead();

private:
    // Out of every target's list, marks recomputed, targets emptied.
    void DropTargets();

    char* m_name = nullptr;
    char* m_text = nullptr;
    int32_t m_textId = 0;
    uint8_t m_primary = 0;
    int32_t m_state = OBJECTIVE_HIDDEN;
    Array<ObjectDef*> m_targets; // not owned
    int32_t m_type = OBJECTIVE_FOLLOW;
    uint8_t m_visible = 0;
    uint8_t m_useStealth = 0;
    int32_t m_listIndex = -1;
    uint8_t m_useSymbol = 1;
    int32_t m_medal = 0;
};
