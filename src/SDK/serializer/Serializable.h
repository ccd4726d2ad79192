#pragma once
// Serializable: the base of every configuration, save and network-described record. It describes its
// persistent fields into an SValueList (see SValueList.h); the text serializer reads and writes it
// through that description and CopyFrom copies like-named, like-typed fields.
//
// Prototypes: one default instance of each class that may appear as an element of a TYPE_ARRAY field in
// a text file, so the reader can create elements from their class names. Registered at initialisation.
#include "SDK/serializer/SValueList.h"

class Serializable
{
public:
    virtual void DescribeFields(SValueList& list) = 0;
    // The name written before the object's block in the text form.
    virtual const char* GetClassName() = 0;
    // A new default object of the same class.
    virtual Serializable* CreateInstance() = 0;
    // Called after a text load from a file with its result.
    virtual void OnLoaded(bool success) { (void)success; }
    // Copies every field whose key and type code agree with one of other's. False only when an array
    // element's copy fails (fields copied before stay copied).
    virtual bool CopyFrom(const Serializable& other);
    // Records are deleted through base pointers (array elements, prototypes).
    virtual ~Serializable() = default;
};

// Appends to the prototype list (no duplicate check; the list does not own the object).
void RegisterSerializablePrototype(Serializable* prototype);
// CreateInstance of the first prototype whose class name equals className exactly, or null.
Serializable* CreateSerializable(const char* className);
inline Serializable* CreateSerializableByName(const char* className) { return CreateSerializable(className); }
// The registered prototypes in registration order (null outside the list).
int GetSerializablePrototypeCount();
Serializable* GetSerializablePrototype(int index);
// Empties the prototype list (tests).
void ResetSerializablePrototypes();
