#pragma once
// StackCfg: a tank build (its cards, paint and part tree). So far only the record class, so that lists
// naming it can be read; its fields and operations join with the stacks.
#include "SDK/serializer/Serializable.h"

class StackCfg : public Serializable
{
public:
    void DescribeFields(SValueList& list) override { (void)list; }
    const char* GetClassName() override { return "StackCfg"; }
    Serializable* CreateInstance() override { return new StackCfg(); }
};
