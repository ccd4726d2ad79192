/*
 * Sets up the detection, radar, path and card-stack actions: their default values, the script
 * names bound to their fields, and the name lists for card filters. The name lists are converted
 * from the card configuration tables on first request and then shared by every later declaration.
 * Properties hold the addresses of the fields, so each declared value type has to match its
 * member's type.
 */
#include "Game/GameMap/Script/actions/DetectionActions.h"

#include "Game/Configs/CardDataCfg.h"

#include <vector>

namespace
{
// Turns a table that ends at an entry without a name into the form SetEnum takes. A table of two
// cards gives four entries: ANY, the two cards and the terminator; a null table gives just ANY and
// the terminator. The name pointers are shared with the table, which must therefore outlive the
// result.
std::vector<ScriptEnumName> BuildCardNames(const SValueEnum* table)
{
    std::vector<ScriptEnumName> names{{-1, "ANY"}};
    for (const SValueEnum* entry = table; entry && entry->name; ++entry)
        names.push_back({entry->value, entry->name});
    // Callers receive a bare pointer without a length, so this null name marks the end.
    names.push_back({0, nullptr});
    return names;
}
} // namespace

const ScriptEnumName* GetCardTypeNames()
{
    // Static storage keeps the returned pointer valid after the call; a local vector would leave
    // the property with a dangling list.
    static const std::vector<ScriptEnumName> names = BuildCardNames(kCardTypeTable);
    return names.data();
}

const ScriptEnumName* GetCardSubtypeNames()
{
    static const std::vector<ScriptEnumName> names = BuildCardNames(kCardSubtypeTable);
    return names.data();
}

void SARegenPath::Reset()
{
    obj.Clear();
}

void SARegenPath::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
}

void SARadarSweep::Reset()
{
    sources.Clear();
    targets.Clear();
    radius = 0.0f;
    value = 0.0f;
}

void SARadarSweep::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &sources.links, "sources");
    AddProperty(SVT_DEFLINKLIST, &targets.links, "targets");
    AddProperty(SVT_FLOAT, &radius, "radius");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &value, "value"))
        v->SetHelp("For how long the target will be visible if detected by the sweep, in seconds.");
}

void SAModDetection::Reset()
{
    objects.Clear();
    canDetect = true;
    isDetectable = true;
}

void SAModDetection::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &objects.links, "objects");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &canDetect, "canDetect"))
        v->SetHelp("Objects will no longer be able to detect enemies.");
    AddProperty(SVT_BOOL, &isDetectable, "isDetectable");
}

// The destructor calls this too, so it must free the owned string and leave the pointer null for
// any further call.
void SAAddCard::Reset()
{
    tanks.Clear();
    delete[] card;
    card = nullptr;
    replace = false;
    level = -1;
    quality = 0;
    removeCount = 0;
    // -1 is the value of the ANY entry in both name lists, so by default neither filter names a
    // particular type or subtype.
    removeType = -1;
    removeSubType = -1;
    respawn = false;
}

void SAAddCard::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &tanks.links, "tanks");
    if (ScriptValue* v = AddProperty(SVT_STRING, &card, "card"))
        v->SetHelp("The card name to be added. use the name from cards configs");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &replace, "replace"))
        v->SetHelp("If it finds a card with the same type it replaces it");
    if (ScriptValue* v = AddProperty(SVT_INT8, &level, "level"))
        v->SetHelp("set the card level. -1 will put the stacks level as card level");
    AddProperty(SVT_INT8, &quality, "quality");
    if (ScriptValue* v = AddProperty(SVT_INT32, &removeCount, "removeCount"))
        v->SetHelp("if set to > 0 then it removes all cards matching the filter: card, removeType, removeSubType. when "
                   "doing a remove be carefull that the stack remains valid. if you want to do a complex stack "
                   "manipulation do removes with respawn false, then add with respawn false until the stack is valid "
                   "for sure. then you can do a respawn= true");
    if (ScriptValue* v = AddProperty(SVT_INT32, &removeType, "removeType"))
        v->SetEnum(GetCardTypeNames());
    if (ScriptValue* v = AddProperty(SVT_INT32, &removeSubType, "removeSubType"))
        v->SetEnum(GetCardSubtypeNames());
    AddProperty(SVT_BOOL, &respawn, "respawn");
}
