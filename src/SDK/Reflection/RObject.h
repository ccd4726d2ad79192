#pragma once
// Base of reflected objects. A reflected class puts KV_RCLASS_DECLARE(Class, Base) in its body and
// KV_RCLASS_IMPLEMENT(Class, Base) (or KV_RCLASS_IMPLEMENT_ABSTRACT) in one .cpp file: that gives it its
// class record, type id and name hash, the six overrides, and its registration before main runs.
#include "SDK/Reflection/RClassDef.h"
#include "SDK/Reflection/RClassManager.h"

#include <cstring>

class RObject
{
public:
    virtual RClassDef* GetClassDef() const { return s_classDef; }
    virtual const char* GetClassName() const;
    // True when typeId is the type id of this class or of an ancestor (RObject's is 0).
    virtual bool IsKindOfTypeId(int typeId) const { return typeId == s_typeId; }
    // Exact, case-sensitive compare with the names of this class and its ancestors.
    virtual bool IsKindOfName(const char* name) const { return name && strcmp(name, "RObject") == 0; }
    virtual int GetTypeId() const { return s_typeId; }
    virtual int GetNameHash() const { return s_nameHash; }
    // This object when its class is a kind of target (one matrix bit), else null.
    virtual RObject* DynamicCast(const RClassDef* target);
    virtual ~RObject() = default;

    static RClassDef* StaticClassDef() { return s_classDef; }
    // Type ids of derived classes come from one counter that starts at 1, in start-up order.
    static int NextTypeId();

    static RClassDef* s_classDef;
    static const int s_typeId;
    static const int s_nameHash;
};

template <typename T> RObject* RClassCreate() { return new T(); }

// Down-cast through the class matrix: null when obj is null or not a kind of T.
template <typename T> T* RCast(RObject* obj)
{
    return obj ? static_cast<T*>(obj->DynamicCast(T::StaticClassDef())) : nullptr;
}

// Leaves the access of the class body at public.
#define KV_RCLASS_DECLARE(ClassName, BaseName)                                                              \
public:                                                                                                     \
    static RClassDef* s_classDef;                                                                           \
    static const int s_typeId;                                                                              \
    static const int s_nameHash;                                                                            \
    static RClassDef* StaticClassDef() { return s_classDef; }                                               \
    RClassDef* GetClassDef() const override { return s_classDef; }                                          \
    const char* GetClassName() const override { return #ClassName; }                                        \
    bool IsKindOfTypeId(int typeId) const override                                                          \
    {                                                                                                       \
        return typeId == s_typeId || BaseName::IsKindOfTypeId(typeId);                                      \
    }                                                                                                       \
    bool IsKindOfName(const char* name) const override                                                      \
    {                                                                                                       \
        return (name && strcmp(name, #ClassName) == 0) || BaseName::IsKindOfName(name);                     \
    }                                                                                                       \
    int GetTypeId() const override { return s_typeId; }                                                     \
    int GetNameHash() const override { return s_nameHash; }

#define KV_RCLASS_REGISTER_(ClassName, BaseName, Factory)                                                   \
    RClassDef* ClassName::s_classDef = RClassManager::GetInstance()->RegisterClass(#ClassName, Factory, #BaseName); \
    const int ClassName::s_typeId = RObject::NextTypeId();                                                  \
    const int ClassName::s_nameHash = RClassNameSum(#ClassName);

#define KV_RCLASS_IMPLEMENT(ClassName, BaseName) KV_RCLASS_REGISTER_(ClassName, BaseName, &RClassCreate<ClassName>)
#define KV_RCLASS_IMPLEMENT_ABSTRACT(ClassName, BaseName) KV_RCLASS_REGISTER_(ClassName, BaseName, nullptr)
