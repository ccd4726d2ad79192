/*
 * Hands out random crew names from pools copied out of the string table. The pools are shared
 * static state: Fill rebuilds them, Draw marks entries as used, and the other two draw methods
 * only choose a pool and pass it to Draw. Fill has to run before names can be drawn.
 */
#include "Game/Configs/NamePools.h"

#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/StringTable.h"
#include "SDK/math/Random.h"

#include <cstring>
#include <string>
#include <vector>

namespace name_pools
{
struct PoolRange
{
    const char* code;
    int first, last; // text indices, both included
};
// The row number is the pool index. Both ends count, so "DE" has 994 - 977 + 1 = 18 names and "US"
// 27.
constexpr PoolRange kRanges[NamePools::kPoolCount] = {
    {"DE", 977, 994}, {"JP", 997, 1017}, {"RU", 1020, 1037}, {"US", 948, 974}, {"GB", 1040, 1061},
};

struct Entry
{
    std::u16string text;
    bool used = false;
};
std::vector<Entry> s_pools[NamePools::kPoolCount];
} // namespace name_pools

void NamePools::Fill()
{
    using namespace name_pools;
    StringTable* table = StrMgr::GetStringsTable();
    for (int p = 0; p < kPoolCount; ++p)
    {
        s_pools[p].clear();
        for (int i = kRanges[p].first; i <= kRanges[p].last; ++i)
        {
            const char16_t* text = table ? table->GetText(i) : nullptr;
            // A missing text still takes its place as "DUMMY", so the pool size matches its range
            // even without a string table.
            s_pools[p].push_back(Entry{text ? std::u16string(text) : std::u16string(u"DUMMY"), false});
        }
    }
}

void NamePools::Reset() { Fill(); }

void NamePools::Clear()
{
    for (auto& pool : name_pools::s_pools)
        pool.clear();
}

const char16_t* NamePools::Draw(int pool)
{
    using namespace name_pools;
    if (pool < 0 || pool >= kPoolCount || s_pools[pool].empty())
        return u"DUMMY";
    std::vector<Entry>& entries = s_pools[pool];
    const size_t size = entries.size();
    const size_t start = GlobalRandom().NextU32() % size;
    // The walk wraps round: with 18 names and start 16 it tries 16, 17, 0, 1 and so on until one
    // is unused.
    for (size_t step = 0; step < size; ++step)
    {
        Entry& entry = entries[(start + step) % size];
        if (!entry.used)
        {
            entry.used = true;
            // The pointer leads into the stored entry. Draws change only the mark and never add
            // entries, so later draws do not move the text.
            return entry.text.c_str();
        }
    }
    return entries[start].text.c_str();
}

const char16_t* NamePools::DrawForCountry(const char* code)
{
    const int pool = FindPool(code);
    return Draw(pool >= 0 ? pool : static_cast<int>(GlobalRandom().NextU32() % kPoolCount));
}

const char16_t* NamePools::DrawFromPool(int pool)
{
    return Draw(pool >= 0 ? pool : static_cast<int>(GlobalRandom().NextU32() % kPoolCount));
}

int NamePools::FindPool(const char* code)
{
    if (!code)
        return -1;
    // The comparison is exact, so "de" does not find "DE".
    for (int p = 0; p < kPoolCount; ++p)
        if (strcmp(name_pools::kRanges[p].code, code) == 0)
            return p;
    return -1;
}

int NamePools::GetPoolSize(int pool)
{
    return pool >= 0 && pool < kPoolCount ? static_cast<int>(name_pools::s_pools[pool].size()) : 0;
}

const char* NamePools::GetCountryCode(int pool)
{
    return pool >= 0 && pool < kPoolCount ? name_pools::kRanges[pool].code : nullptr;
}

void NamePools::GetTextRange(int pool, int& first, int& last)
{
    first = last = -1;
    if (pool < 0 || pool >= kPoolCount)
        return;
    first = name_pools::kRanges[pool].first;
    last = name_pools::kRanges[pool].last;
}
