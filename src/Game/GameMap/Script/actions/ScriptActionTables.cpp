/*
 * Shared support for the script actions: name tables for enum properties, tests for optional
 * numbers, file name checks, comparisons and the target list. Actions validate their numbers here
 * before using them, and non-finite ones are logged through one common record. The target list
 * copies its entries out of the link pool once and serves lookups from then on, going from
 * definition to object definition to live object.
 */
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"

#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string>

// Each table ends at the null name, not at the value 0, which is a valid value in several of them.
const ScriptEnumName kScriptCountAllAny[] = {{COUNT_ALL, "ALL"}, {COUNT_ANY, "ANY"}, {0, nullptr}};
const ScriptEnumName kScriptCountAllAnyInterval[] = {
    {COUNT_ALL, "ALL"}, {COUNT_ANY, "ANY"}, {COUNT_INTERVAL, "INTERVAL"}, {0, nullptr}};
const ScriptEnumName kScriptCompareOps[] = {{COMPARE_LT, "LT"},   {COMPARE_LTE, "LTE"}, {COMPARE_GT, "GT"},
                                            {COMPARE_GTE, "GTE"}, {COMPARE_EQ, "EQ"},   {COMPARE_NEQ, "NEQ"},
                                            {0, nullptr}};
const ScriptEnumName kScriptTeams[] = {
    {0, "TEAM1"},   {1, "TEAM2"},   {2, "TEAM3"},   {3, "TEAM4"},   {4, "TEAM5"},   {5, "TEAM6"},
    {6, "TEAM7"},   {7, "TEAM8"},   {8, "TEAM9"},   {9, "TEAM10"},  {10, "TEAM11"}, {11, "TEAM12"},
    {12, "TEAM13"}, {13, "TEAM14"}, {14, "TEAM15"}, {15, "TEAM16"}, {16, "TEAM17"}, {17, "TEAM18"},
    {18, "TEAM19"}, {19, "TEAM20"}, {20, "TEAM21"}, {21, "TEAM22"}, {22, "TEAM23"}, {23, "TEAM24"},
    {24, "TEAM25"}, {25, "TEAM26"}, {26, "TEAM27"}, {27, "TEAM28"}, {28, "TEAM29"}, {29, "TEAM30"},
    {30, "TEAM31"}, {31, "TEAM32"}, {SCRIPT_TEAM_NEUTRAL, "TEAM_NEUTRAL"}, {0, nullptr}};
static_assert(sizeof(kScriptTeams) / sizeof(kScriptTeams[0]) == 34, "32 teams, neutral, terminator");
const ScriptEnumName kScriptDifficulties[] = {{0, "EASY"}, {1, "MEDIUM"}, {2, "HARD"}, {0, nullptr}};

// Floats near 1e37 lie about 6e29 apart, so in effect only the marker itself matches. NaN and
// infinity come out as set, so callers need a separate finite test.
bool IsScriptValueSet(float value) { return !(std::fabs(value - SCRIPT_UNSET) <= 1.0f); }

namespace
{
std::set<std::string>& NonFiniteReported()
{
    static std::set<std::string> reported;
    return reported;
}
int g_nonFiniteReports = 0;

// Logs and counts each keyword and parameter pair once, under a key such as "trainposition.acc". A
// repeat returns before the counter, which keeps the count equal to the number of stored keys.
void ReportNonFinite(const char* keyword, const char* parameter)
{
    std::string key = std::string(keyword ? keyword : "") + "." + (parameter ? parameter : "");
    if (!NonFiniteReported().insert(key).second)
        return;
    ++g_nonFiniteReports;
    DebugLog("\n%s: \"%s\" is not a finite number; it counts as not given", keyword ? keyword : "?",
             parameter ? parameter : "?");
}

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

bool IsScriptNumberGiven(float value, const char* keyword, const char* parameter)
{
    if (!std::isfinite(value))
    {
        ReportNonFinite(keyword, parameter);
        return false;
    }
    return IsScriptValueSet(value);
}

bool IsScriptVectorGiven(const Vector3& value, const char* keyword, const char* parameter)
{
    if (!IsFinite(value))
    {
        ReportNonFinite(keyword, parameter);
        return false;
    }
    // Only x is compared with the marker; y and z may hold any finite value.
    return IsScriptValueSet(value.x);
}

float FiniteScriptNumber(float value, float fallback, const char* keyword, const char* parameter)
{
    if (std::isfinite(value))
        return value;
    ReportNonFinite(keyword, parameter);
    return fallback;
}

Vector3 FiniteScriptVector(const Vector3& value, const Vector3& fallback, const char* keyword, const char* parameter)
{
    if (IsFinite(value))
        return value;
    ReportNonFinite(keyword, parameter);
    return fallback;
}

int GetScriptNonFiniteReportCount() { return g_nonFiniteReports; }

// Clears the keys along with the count, so a pair reported earlier can be logged again.
void ResetScriptNonFiniteReports()
{
    NonFiniteReported().clear();
    g_nonFiniteReports = 0;
}

bool IsScriptFileNameSafe(const char* name, const char* keyword)
{
    if (!name || !name[0])
        return false;
    // The ".." test looks at the whole name, so "a..b.wav" is refused too. Subfolders such as
    // "boss/roar.wav" pass.
    if (name[0] == '/' || name[0] == '\\' || std::strstr(name, ".."))
    {
        DebugLog("\n%s: the file name \"%s\" is refused (no \"..\" and no leading \"/\")", keyword ? keyword : "?",
                 name);
        return false;
    }
    return true;
}

bool CompareScriptInt(int32_t measured, int32_t op, int32_t given)
{
    switch (op)
    {
    case COMPARE_LT: return measured < given;
    case COMPARE_LTE: return measured <= given;
    case COMPARE_GT: return measured > given;
    case COMPARE_GTE: return measured >= given;
    case COMPARE_EQ: return measured == given;
    case COMPARE_NEQ: return measured != given;
    default: return false;
    }
}

bool CompareScriptFloat(float measured, int32_t op, float given)
{
    // The tolerance serves EQ and NEQ only. For 1.00005 against 1.0, both EQ and GT are true.
    const bool equal = std::fabs(measured - given) < 0.0001f;
    switch (op)
    {
    case COMPARE_LT: return measured < given;
    case COMPARE_LTE: return measured <= given;
    case COMPARE_GT: return measured > given;
    case COMPARE_GTE: return measured >= given;
    case COMPARE_EQ: return equal;
    case COMPARE_NEQ: return !equal;
    default: return false;
    }
}

// A mode of 0 or more is itself the wanted count: mode 3 needs n to be exactly 3. With an empty
// list, ALL is met (0 == 0) and ANY is not.
bool IsScriptCountMet(int32_t mode, int n, int total, int32_t minimum, int32_t maximum)
{
    switch (mode)
    {
    case COUNT_ALL: return n == total;
    case COUNT_ANY: return n > 0;
    case COUNT_INTERVAL: return minimum <= n && n <= maximum;
    default: return n == mode;
    }
}

void ScriptTargetList::Clear()
{
    // links.held may point into m_held, so the links are replaced before the array is emptied.
    links = ScriptLinkList();
    m_held.Clear();
}

// Runs its copy once: a set held pointer means the entries are already owned, and an empty list
// has nothing to copy.
void ScriptTargetList::Take()
{
    if (links.held || links.count <= 0)
        return;
    m_held.Clear();
    for (int i = 0; i < links.count; ++i)
        m_held.Add(LinkPool::GetListItem(links, i));
    // Set only after the loop, because adding entries may move the array's storage.
    links.held = m_held.begin();
}

// Takes the pool entries first so they are kept: a list of two resolved names becomes three
// entries. The held pointer and count are then refreshed, as the array may have moved.
void ScriptTargetList::Add(BaseDef* def)
{
    Take();
    if (!links.held)
        m_held.Clear();
    m_held.Add(def);
    links.first = -1;
    links.count = m_held.Length();
    links.held = m_held.begin();
}

// Taking here covers lists whose ResolveLinks was not called. The result may be null for a name
// that resolved to nothing, which the two lookups below pass on as null.
BaseDef* ScriptTargetList::Get(int i)
{
    Take();
    return LinkPool::GetListItem(links, i);
}

ObjectDef* ScriptTargetList::GetObjectDef(int i)
{
    BaseDef* def = Get(i);
    return def ? def->AsObjectDef() : nullptr;
}

GameObject* ScriptTargetList::GetObject(int i)
{
    ObjectDef* def = GetObjectDef(i);
    return def ? def->GetObject() : nullptr;
}
