#pragma once
// The catalogue of definition classes: one prototype instance per class, built once at start-up after the
// script actions, in a fixed order. It turns class names into class ids (FindPrototypeByClassName, then
// GetClassId) and keeps the wreck prototype apart. Map reading does not use it: definitions are made by
// their class factories from the class names in the map file. Main thread only.
class ScriptDef;

// Number of rows of the building order (classes not registered in this build are skipped).
constexpr int kDefinitionPrototypeRows = 42;
// The class names in building order.
extern const char* const kDefinitionPrototypeClasses[kDefinitionPrototypeRows];

// Builds every registered class of the table (an earlier list is deleted first): construct, ResetClassSettings,
// InitClass, append. The WreckObjectDef prototype is also kept as the wreck prototype.
void BuildDefinitionPrototypes();
// Deletes the prototypes and empties the list.
void DestroyDefinitionPrototypes();
// The first prototype whose class name is exactly name; none without.
ScriptDef* FindPrototypeByClassName(const char* name);
int GetPrototypeCount();
// None outside the list.
ScriptDef* GetPrototype(int index);
// Appends (owned from here), giving its class the next class id.
void AddPrototype(ScriptDef* def);
ScriptDef* GetWreckPrototype();
// A new definition of the registered class (owned by the caller); none when the name is no definition
// class with a factory.
ScriptDef* CreateDefinitionByClassName(const char* name);
