#pragma once
// NamePools: localized crew names by country, one pool per country code ("DE", "JP", "RU", "US", "GB"),
// each entry a text of the main string table and a used mark. Draws prefer names not yet used in the
// match, so a pool of n names gives n different names before any repeats. Drawn texts stay valid until
// the next Fill, Reset or Clear. Main thread only.
#include <cstdint>

class NamePools
{
public:
    static constexpr int kPoolCount = 5;

    // Fills the pools from their text ranges (after the language is chosen); every mark cleared.
    static void Fill();
    // Refills with every mark cleared (a match loads).
    static void Reset();
    // Empties the pools (tests).
    static void Clear();
    // From a random start in the pool (global Random), the first unused name, marked; when all are used,
    // the name at the start, unmarked. "DUMMY" for an index outside the pools or an empty pool.
    static const char16_t* Draw(int pool);
    // The pool of the exact code, a random pool for any other code or none.
    static const char16_t* DrawForCountry(const char* code);
    // The given pool, a random one for a negative index.
    static const char16_t* DrawFromPool(int pool);

    // The pool of a code, -1 when none.
    static int FindPool(const char* code);
    static int GetPoolSize(int pool);
    // The country code of pool i and its text index range, both ends included.
    static const char* GetCountryCode(int pool);
    static void GetTextRange(int pool, int& first, int& last);
};
