#pragma once
// The registry of reflected classes. The process-wide instance is made by the first GetInstance call (the
// start-up registrations) and lives for the run. Tests may build their own instances.
// Single-threaded: registrations happen at start-up, look-ups on the main thread.
#include "SDK/DataStructures/Array.h"
#include "SDK/Reflection/RClassDef.h"

#include <cstdint>

constexpr int MAX_CLASSES = 512;

class RClassManager
{
public:
    RClassManager();
    ~RClassManager();
    RClassManager(const RClassManager&) = delete;
    RClassManager& operator=(const RClassManager&) = delete;

    static RClassManager* GetInstance();
    // Deletes the process-wide registry. Records handed out before become invalid.
    static void Destroy();

    // Registers a class under name with up to seven direct base names (the rest null). A base that is not
    // registered yet is remembered and linked when it arrives. Returns the record, or null when the name is
    // null or MAX_CLASSES classes are already registered (the matrix has no room for more).
    RClassDef* RegisterClass(const char* name, RClassFactory factory, const char* base0 = nullptr,
                             const char* base1 = nullptr, const char* base2 = nullptr,
                             const char* base3 = nullptr, const char* base4 = nullptr,
                             const char* base5 = nullptr, const char* base6 = nullptr);

    RClassDef* FindClass(const char* name) const;
    RObject* CreateInstance(const char* name) const;

    // True when a is b or inherits from it through any chain. One bit test.
    bool IsKindOf(const RClassDef* a, const RClassDef* b) const;

    // Empties out, then appends every other registered class that is a kind of base, in id order.
    void GetDerivedClasses(const RClassDef* base, Array<RClassDef*>& out) const;
    void GetDerivedClasses(const char* baseName, Array<RClassDef*>& out) const;

    int GetClassCount() const { return m_classes.Length(); }
    RClassDef* GetClass(int id) const;

private:
    static constexpr int MATRIX_BITS = MAX_CLASSES * MAX_CLASSES;
    static constexpr int MATRIX_WORDS = MATRIX_BITS / 32;

    bool GetBit(int derived, int base) const;
    void SetBit(int derived, int base);
    void SetInheritance(RClassDef* derived, RClassDef* base);

    Array<RClassDef*> m_classes; // index i holds the class with iClassID i
    uint32_t* m_matrix = nullptr;  // bit derived * MAX_CLASSES + base
};
