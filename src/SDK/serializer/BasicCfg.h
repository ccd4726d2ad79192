#pragma once
// BasicCfg: the common configuration record of a content family (boats, cards, cars, planes, weapons,
// state animations): name, display name, id, tier, faction, variant, model file, texture, wreck file,
// usable flag and skin count. Families derive their own record from it.
//
// Text keys, in order: name, fullname, id, tier, faction, variant, file, texture, gibs, usable, nSkins, skin.
#include "SDK/serializer/Serializable.h"

class File;

class BasicCfg : public Serializable
{
public:
    BasicCfg();

    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "BasicCfg"; }
    Serializable* CreateInstance() override { return new BasicCfg(); }
    ~BasicCfg() override;
    // Frees the texts (null afterwards); numbers 0, usable 1.
    virtual void Clear();
    // Clear, then the text form from the file. True when it parsed completely.
    virtual bool LoadFrom(File* file);

    // Owned texts (new[]); null when unset.
    char* name = nullptr;
    char* fullname = nullptr;
    char* info = nullptr; // not described by the base; families describe it under their own key
    int id = 0;
    int tier = 0;
    int faction = 0;
    int variant = 0;
    int usable = 1;
    char* file = nullptr;
    char* texture = nullptr;
    char* gibs = nullptr;
    int nSkins = 0;
    int skin = 0;
};
