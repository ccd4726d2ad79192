/*
 * Holds a config record whose fields are registered by type, address and name for the text loader.
 * The record owns its strings, and loading starts by clearing the old values.
 */
#include "SDK/serializer/BasicCfg.h"

#include "SDK/serializer/SerializatorTXT.h"

BasicCfg::BasicCfg() = default;

BasicCfg::~BasicCfg() { BasicCfg::Clear(); }

void BasicCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &name, "name");
    list.Add(TYPE_STRING, &fullname, "fullname");
    list.Add(TYPE_INT_S32, &id, "id");
    list.Add(TYPE_INT_S32, &tier, "tier");
    list.Add(TYPE_INT_S32, &faction, "faction");
    list.Add(TYPE_INT_S32, &variant, "variant");
    list.Add(TYPE_STRING, &file, "file");
    list.Add(TYPE_STRING, &texture, "texture");
    list.Add(TYPE_STRING, &gibs, "gibs");
    list.Add(TYPE_INT_S32, &usable, "usable");
    list.Add(TYPE_INT_S32, &nSkins, "nSkins");
    list.Add(TYPE_INT_S32, &skin, "skin");
}

void BasicCfg::Clear()
{
    for (char** text : {&name, &fullname, &info, &file, &texture, &gibs})
    {
        // The strings are owned arrays; nulling each pointer lets Clear run again, as it does on
        // reload and destruction.
        delete[] *text;
        *text = nullptr;
    }
    id = tier = faction = variant = nSkins = skin = 0;
    // Unlike the other numbers, usable starts at 1.
    usable = 1;
}

bool BasicCfg::LoadFrom(File* source)
{
    Clear();
    return LoadSerializableText(this, source, 1);
}
