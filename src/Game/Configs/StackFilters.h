#pragma once
// Filters that steer stack generation toward some cards: by level, quality, tank class or name, and And/Or
// combinations of up to four others. And/Or filters do not own their sub-filters; a StackFilterList owns
// its filters and accepts a card when any of them does (an empty list accepts nothing).
#include "SDK/DataStructures/Array.h"

class CardCfg;

namespace StackFilters
{
class Filter
{
public:
    virtual ~Filter() = default;
    virtual bool Accepts(const CardCfg* card) const = 0;
};
} // namespace StackFilters

class StackFilterLevel : public StackFilters::Filter
{
public:
    StackFilterLevel(int minimum, int maximum) : min(minimum), max(maximum) {}
    bool Accepts(const CardCfg* card) const override;
    int min, max;
};

class StackFilterQuality : public StackFilters::Filter
{
public:
    StackFilterQuality(int minimum, int maximum) : min(minimum), max(maximum) {}
    bool Accepts(const CardCfg* card) const override;
    int min, max;
};

// A CLASS card of that tank-class subtype.
class StackFilterClass : public StackFilters::Filter
{
public:
    explicit StackFilterClass(int tankClass) : cls(tankClass) {}
    bool Accepts(const CardCfg* card) const override;
    int cls;
};

// The card definition's name begins with (prefix) or contains the pattern, case-sensitively.
class StackFilterName : public StackFilters::Filter
{
public:
    static constexpr int kMaxPattern = 127;
    StackFilterName(const char* text, bool prefixOnly);
    bool Accepts(const CardCfg* card) const override;
    char pattern[kMaxPattern + 1] = {};
    int length = 0;
    bool prefix = false;
};

// Every non-null sub-filter accepts (so four nulls accept everything).
class StackFilterAnd : public StackFilters::Filter
{
public:
    StackFilterAnd(Filter* a, Filter* b, Filter* c, Filter* d) : sub{a, b, c, d} {}
    bool Accepts(const CardCfg* card) const override;
    Filter* sub[4];
};

// Some non-null sub-filter accepts (so four nulls accept nothing).
class StackFilterOr : public StackFilters::Filter
{
public:
    StackFilterOr(Filter* a, Filter* b, Filter* c, Filter* d) : sub{a, b, c, d} {}
    bool Accepts(const CardCfg* card) const override;
    Filter* sub[4];
};

class StackFilterList : public Array<StackFilters::Filter*>
{
public:
    StackFilterList() = default;
    StackFilterList(const StackFilterList&) = delete;
    StackFilterList& operator=(const StackFilterList&) = delete;
    ~StackFilterList() override;
    bool AnyAccepts(const CardCfg* card) const;
};

StackFilters::Filter* NewStackFilterLevel(int minimum, int maximum);
StackFilters::Filter* NewStackFilterQuality(int minimum, int maximum);
StackFilters::Filter* NewStackFilterClass(int tankClass);
StackFilters::Filter* NewStackFilterName(const char* pattern);
StackFilters::Filter* NewStackFilterAnd(StackFilters::Filter* a, StackFilters::Filter* b, StackFilters::Filter* c,
                                        StackFilters::Filter* d);
StackFilters::Filter* NewStackFilterOr(StackFilters::Filter* a, StackFilters::Filter* b, StackFilters::Filter* c,
                                       StackFilters::Filter* d);
