/*
 * Tests a card against simple conditions and combines the answers. The leaf filters read the
 * card's own level and quality or its definition, and a null card fails each of them. And and Or
 * pass the card on to their sub-filters, so conditions can be nested, while a list treats its
 * filters as alternatives and deletes them when it is destroyed.
 */
#include "Game/Configs/StackFilters.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"

#include <cstdio>
#include <cstring>

// Both ends count: min 3 and max 5 accept levels 3, 4 and 5, and a min above max accepts nothing.
bool StackFilterLevel::Accepts(const CardCfg* card) const { return card && card->level >= min && card->level <= max; }

bool StackFilterQuality::Accepts(const CardCfg* card) const
{
    return card && card->quality >= min && card->quality <= max;
}

bool StackFilterClass::Accepts(const CardCfg* card) const
{
    return card && card->cardData && card->cardData->type == CARD_CLASS && card->cardData->subtype == cls;
}

StackFilterName::StackFilterName(const char* text, bool prefixOnly) : prefix(prefixOnly)
{
    // Longer text is cut to 127 characters, and length is measured on the cut copy so that the
    // prefix comparison covers exactly what is stored.
    snprintf(pattern, sizeof(pattern), "%s", text ? text : "");
    length = static_cast<int>(strlen(pattern));
}

bool StackFilterName::Accepts(const CardCfg* card) const
{
    const char* name = card && card->cardData ? card->cardData->name : nullptr;
    if (!name)
        return false;
    return prefix ? strncmp(name, pattern, static_cast<size_t>(length)) == 0 : strstr(name, pattern) != nullptr;
}

bool StackFilterAnd::Accepts(const CardCfg* card) const
{
    for (Filter* f : sub)
        if (f && !f->Accepts(card))
            return false;
    return true;
}

bool StackFilterOr::Accepts(const CardCfg* card) const
{
    for (Filter* f : sub)
        if (f && f->Accepts(card))
            return true;
    return false;
}

StackFilterList::~StackFilterList()
{
    // A filter must be in the list only once, or it would be deleted twice. Sub-filters of an And
    // or Or are not reached from here.
    for (StackFilters::Filter* f : *this)
        delete f;
}

bool StackFilterList::AnyAccepts(const CardCfg* card) const
{
    for (const StackFilters::Filter* f : *this)
        if (f && f->Accepts(card))
            return true;
    return false;
}

StackFilters::Filter* NewStackFilterLevel(int minimum, int maximum) { return new StackFilterLevel(minimum, maximum); }
StackFilters::Filter* NewStackFilterQuality(int minimum, int maximum)
{
    return new StackFilterQuality(minimum, maximum);
}
StackFilters::Filter* NewStackFilterClass(int tankClass) { return new StackFilterClass(tankClass); }
StackFilters::Filter* NewStackFilterName(const char* pattern) { return new StackFilterName(pattern, false); }
StackFilters::Filter* NewStackFilterAnd(StackFilters::Filter* a, StackFilters::Filter* b, StackFilters::Filter* c,
                                        StackFilters::Filter* d)
{
    return new StackFilterAnd(a, b, c, d);
}
StackFilters::Filter* NewStackFilterOr(StackFilters::Filter* a, StackFilters::Filter* b, StackFilters::Filter* c,
                                       StackFilters::Filter* d)
{
    return new StackFilterOr(a, b, c, d);
}
