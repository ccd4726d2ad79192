/*
 * Keeps the registry of reflected classes and answers is-a questions from a bit matrix with one
 * row per derived class and one column per base. RegisterClass gives each class an id, links it to
 * the bases already known and records the names of the others, which are resolved when those
 * classes register. SetInheritance spreads each new link to ancestors and descendants at that
 * moment, so IsKindOf needs just one bit test. Ids double as indexes into m_classes and the
 * matrix, so records must stay in registration order.
 */
#include "SDK/Reflection/RClassManager.h"

#include "SDK/Reflection/RObject.h"
#include "SDK/utils/Debug.h"

#include <cstdlib>
#include <cstring>

namespace
{
RClassManager* g_rclassManager = nullptr;

char* RClassCopyName(const char* name)
{
    const size_t len = strlen(name);
    char* copy = static_cast<char*>(malloc(len + 1));
    memcpy(copy, name, len + 1);
    return copy;
}
}

// Characters count as signed: "ab" gives 97 + 98 = 195, while a byte of 0xE9 adds -23. Null and
// the empty string both give 0.
int32_t RClassNameSum(const char* name)
{
    if (!name)
        return 0;
    int32_t sum = 0;
    for (const char* p = name; *p; ++p)
        sum += static_cast<int8_t>(*p);
    return sum;
}

RObject* RClassDef::CreateInstance(const RClassDef* def)
{
    if (!def || !def->factory)
        return nullptr;
    return def->factory();
}

RClassManager::RClassManager()
{
    m_matrix = static_cast<uint32_t*>(calloc(MATRIX_WORDS, sizeof(uint32_t)));
}

RClassManager::~RClassManager()
{
    for (int i = 0; i < m_classes.Length(); ++i)
    {
        RClassDef* cd = m_classes[i];
        free(cd->name);
        // Names still waiting for a base that never registered are owned by the record and end
        // here.
        for (char* pending : cd->pendingNames)
            free(pending);
        delete cd;
    }
    m_classes.Free();
    free(m_matrix);
    m_matrix = nullptr;
}

RClassManager* RClassManager::GetInstance()
{
    if (!g_rclassManager)
    {
        g_rclassManager = new RClassManager();
        // The registry is made during static registration, before the log file exists.
        DebugLogDeferred("\nRClassManager Inheritance Matrix set to %d!", MATRIX_WORDS);
    }
    return g_rclassManager;
}

void RClassManager::Destroy()
{
    delete g_rclassManager;
    g_rclassManager = nullptr;
}

bool RClassManager::GetBit(int derived, int base) const
{
    if (derived < 0 || base < 0 || derived >= MAX_CLASSES || base >= MAX_CLASSES)
        return false;
    // The matrix is one run of bits packed in 32-bit words: bit 70 is in word 70 >> 5 = 2, at
    // position 70 & 31 = 6.
    const int bit = derived * MAX_CLASSES + base;
    return (m_matrix[bit >> 5] >> (bit & 31)) & 1u;
}

void RClassManager::SetBit(int derived, int base)
{
    if (derived < 0 || base < 0 || derived >= MAX_CLASSES || base >= MAX_CLASSES)
        return;
    const int bit = derived * MAX_CLASSES + base;
    m_matrix[bit >> 5] |= 1u << (bit & 31);
}

RClassDef* RClassManager::RegisterClass(const char* name, RClassFactory factory, const char* base0,
                                        const char* base1, const char* base2, const char* base3,
                                        const char* base4, const char* base5, const char* base6)
{
    KV_ASSERT_MSG(name != nullptr, "Expression: name != nullptr");
    if (!name)
        return nullptr;
    // Ids index the matrix: a class beyond its room would make every is-a answer about it wrong.
    if (m_classes.Length() >= MAX_CLASSES)
    {
        KV_ASSERT_MSG(false, "Expression: cd->iClassID < MAX_CLASSES");
        DebugLog("\nRClassManager: class %s refused, %d classes are registered already", name, MAX_CLASSES);
        return nullptr;
    }

    RClassDef* cd = new RClassDef();
    cd->name = RClassCopyName(name);
    cd->nameSum = static_cast<uint16_t>(RClassNameSum(name));
    cd->factory = factory;
    // The id is the index the record will get from the Add at the end, so nothing may be added to
    // m_classes in between.
    cd->iClassID = static_cast<int16_t>(m_classes.Length());
    // Makes every class a kind of itself.
    SetBit(cd->iClassID, cd->iClassID);

    const char* bases[RCLASS_MAX_BASES] = {base0, base1, base2, base3, base4, base5, base6};
    // Stops at the first null, so a base given after a gap is ignored.
    for (int i = 0; i < RCLASS_MAX_BASES && bases[i]; ++i)
    {
        if (RClassDef* base = FindClass(bases[i]))
        {
            cd->baseIds[i] = base->iClassID;
            SetInheritance(cd, base);
        }
        else
        {
            // The name keeps the same slot number as the base it stands for, so the id can later
            // be put in baseIds at that index.
            cd->pendingNames[i] = RClassCopyName(bases[i]);
            ++cd->pendingCount;
        }
    }

    // Earlier classes that named this one as a base before it existed.
    for (int c = 0; c < m_classes.Length(); ++c)
    {
        RClassDef* waiting = m_classes[c];
        for (int slot = 0; slot < RCLASS_BASE_SLOTS && waiting->pendingCount > 0; ++slot)
        {
            if (waiting->pendingNames[slot] && strcmp(waiting->pendingNames[slot], name) == 0)
            {
                free(waiting->pendingNames[slot]);
                waiting->pendingNames[slot] = nullptr;
                // If B registered first with id 0 and named A, then A arriving with id 1 writes 1
                // into B's slot and sets bit (0, 1). The id is stored before SetInheritance runs,
                // since that walks baseIds.
                waiting->baseIds[slot] = cd->iClassID;
                --waiting->pendingCount;
                SetInheritance(waiting, cd);
            }
        }
    }

    m_classes.Add(cd);
    return cd;
}

// Sets (derived, base) and keeps the matrix transitive whatever order classes register in: derived also
// becomes a kind of every ancestor of base, and every class deriving from derived a kind of base.
void RClassManager::SetInheritance(RClassDef* derived, RClassDef* base)
{
    KV_ASSERT_MSG(derived->iClassID < MAX_CLASSES, "Expression: cd->iClassID < MAX_CLASSES");
    KV_ASSERT_MSG(base->iClassID < MAX_CLASSES, "Expression: base->iClassID < MAX_CLASSES");
    // A set bit has already been propagated; stopping here also ends cycles of bases naming each other.
    if (GetBit(derived->iClassID, base->iClassID))
        return;
    SetBit(derived->iClassID, base->iClassID);

    // Upward step: each direct base of base is linked to derived, and the recursion climbs on from
    // there.
    for (int16_t baseOfBase : base->baseIds)
    {
        if (baseOfBase >= 0)
            if (RClassDef* ancestor = GetClass(baseOfBase))
                SetInheritance(derived, ancestor);
    }
    // Downward step, needed when bases register late. Say C (0) names B (1) and B names A (2),
    // registered in that order: linking B to A sets (1, 2), then C is found through its base id 1
    // and (0, 2) is set.
    for (int c = 0; c < m_classes.Length(); ++c)
    {
        RClassDef* other = m_classes[c];
        for (int16_t id : other->baseIds)
        {
            if (id == derived->iClassID)
            {
                SetInheritance(other, base);
                break;
            }
        }
    }
}

RClassDef* RClassManager::FindClass(const char* name) const
{
    const int32_t sum = RClassNameSum(name);
    // Searches in registration order, so if a name was registered twice the earlier record is
    // returned.
    for (int i = 0; i < m_classes.Length(); ++i)
    {
        RClassDef* cd = m_classes[i];
        if (static_cast<int32_t>(cd->nameSum) != sum)
            continue;
        // RegisterClass refuses null names, so looking up null finds no record.
        if (!cd->name || !name)
        {
            if (!cd->name && !name)
                return cd;
            continue;
        }
        if (strcmp(cd->name, name) == 0)
            return cd;
    }
    return nullptr;
}

// Gives null for an unknown name as well as for a class without a factory.
RObject* RClassManager::CreateInstance(const char* name) const
{
    return RClassDef::CreateInstance(FindClass(name));
}

RClassDef* RClassManager::GetClass(int id) const
{
    if (id < 0 || id >= m_classes.Length())
        return nullptr;
    return m_classes[id];
}

bool RClassManager::IsKindOf(const RClassDef* a, const RClassDef* b) const
{
    if (!a || !b)
        return false;
    return GetBit(a->iClassID, b->iClassID);
}

// Includes indirect descendants, because the matrix holds the whole ancestry, and lists them in
// registration order. The output is emptied first, so a null base leaves it empty.
void RClassManager::GetDerivedClasses(const RClassDef* base, Array<RClassDef*>& out) const
{
    out.Clear();
    if (!base)
        return;
    for (int i = 0; i < m_classes.Length(); ++i)
    {
        RClassDef* cd = m_classes[i];
        // The base is a kind of itself and has to be left out explicitly.
        if (cd != base && IsKindOf(cd, base))
            out.Add(cd);
    }
}

// An unknown name becomes a null base and gives an empty result.
void RClassManager::GetDerivedClasses(const char* baseName, Array<RClassDef*>& out) const
{
    GetDerivedClasses(FindClass(baseName), out);
}
