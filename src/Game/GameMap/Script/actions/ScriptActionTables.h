#pragma once
// What every game script action shares: the keyword-and-New macro of an action class, the name tables of the
// script language (count modes, comparison operators, teams, difficulties), the unset marker of optional
// numbers, the comparisons, and the target list through which an action reaches the map definitions it names.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

// Keyword and New of an action class.
#define KV_SCRIPT_ACTION_CLASS(Class, keyword)                                                            \
    const char* GetKeyword() const override { return keyword; }                                          \
    ScriptAction* New() const override { return new Class(); }

class BaseDef;
class GameObject;
class ObjectDef;

// Count modes; a count of 0 or more asks for exactly that many.
enum ScriptCountMode : int32_t
{
    COUNT_ALL = -1,
    COUNT_ANY = -2,
    COUNT_INTERVAL = -3, // if_alive and if_dead only: min <= n <= max
};

// Comparison operators; the measured value stands on the left.
enum ScriptCompareOp : int32_t
{
    COMPARE_LT = 0,
    COMPARE_LTE = 1,
    COMPARE_GT = 2,
    COMPARE_GTE = 3,
    COMPARE_EQ = 4,
    COMPARE_NEQ = 5,
};

constexpr int32_t SCRIPT_TEAM_NEUTRAL = 126;

// Optional numbers default to this (the float nearest 1e37); a value within 1.0 of it counts as not given.
constexpr float SCRIPT_UNSET = 1e37f;
bool IsScriptValueSet(float value);

// Numbers a script wrote that are not finite (positions, offsets, speeds, times) count as not given; the first
// such value of each keyword and parameter is reported. Given: set and finite.
bool IsScriptNumberGiven(float value, const char* keyword, const char* parameter);
// A vector is given when its first component is set and all three are finite.
bool IsScriptVectorGiven(const Vector3& value, const char* keyword, const char* parameter);
// The value, or the fallback when it is not finite (reported as above).
float FiniteScriptNumber(float value, float fallback, const char* keyword, const char* parameter);
Vector3 FiniteScriptVector(const Vector3& value, const Vector3& fallback, const char* keyword, const char* parameter);
// How many non-finite values were reported since the last reset (tests).
int GetScriptNonFiniteReportCount();
void ResetScriptNonFiniteReports();
// A sound, music or particle file name from a script: refused (and reported) when it holds ".." or starts
// with "/" or "\\"; an empty or missing name is refused silently.
bool IsScriptFileNameSafe(const char* name, const char* keyword);

extern const ScriptEnumName kScriptCountAllAny[];         // ALL, ANY
extern const ScriptEnumName kScriptCountAllAnyInterval[]; // ALL, ANY, INTERVAL
extern const ScriptEnumName kScriptCompareOps[];          // LT .. NEQ
extern const ScriptEnumName kScriptTeams[];               // TEAM1 .. TEAM32 (0 .. 31), TEAM_NEUTRAL (126)
extern const ScriptEnumName kScriptDifficulties[];        // EASY, MEDIUM, HARD

// The measured value against the given one; any other operator code compares false.
bool CompareScriptInt(int32_t measured, int32_t op, int32_t given);
// The same for numbers: values closer than 0.0001 are equal for EQ and NEQ.
bool CompareScriptFloat(float measured, int32_t op, float given);
// Whether n of total passing entries meet the count mode.
bool IsScriptCountMet(int32_t mode, int n, int total, int32_t minimum, int32_t maximum);

// A definition-list parameter. The parsed names are resolved into the link pool's list slots when the map
// is read; the action takes its entries into its own array on ResolveLinks (or on first use), so later
// maps reusing the slots do not change them. Entries may be none (a name that resolved to nothing).
class ScriptTargetList
{
public:
    ScriptTargetList() = default;
    ScriptTargetList(const ScriptTargetList&) = delete;
    ScriptTargetList& operator=(const ScriptTargetList&) = delete;

    void Clear();
    // Copies the resolved entries out of the link pool (nothing when already held).
    void Take();
    // Appends a definition (not owned) to a list that code builds.
    void Add(BaseDef* def);
    int Count() const { return links.count; }
    BaseDef* Get(int i);
    // The entry when it is an object definition; none otherwise.
    ObjectDef* GetObjectDef(int i);
    // The object definition's current game object; none without.
    GameObject* GetObject(int i);

    ScriptLinkList links; // the record's member
private:
    Array<BaseDef*> m_held;
};
