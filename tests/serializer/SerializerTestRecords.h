/*
 * Provides Serializable records that bind text names to their members in DescribeFields, so one
 * list serves every field of a record. TestRecord covers scalars, enums, strings, vectors, a
 * nested part and an array of parts, while OnLoaded records how a load ended. FillTestRecord gives
 * a fresh record values that differ from the defaults.
 */
#pragma once
// Small described records used by the serializer tests.
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"
#include "SDK/utils/Misc.h"

#include <cstring>

enum TestFlags
{
    TF_NONE = 0,
    TF_FAST = 1,
    TF_ARMORED = 2,
    TF_FLYING = 4,
};

// The null name marks the end, not the value: 0 is also the number of "Light".
inline const SValueEnum kTestKindTable[] = {{0, "Light"}, {1, "Medium"}, {2, "Heavy"}, {0, nullptr}};
inline const SValueEnum kTestFlagTable[] = {
    {TF_NONE, "None"}, {TF_FAST, "Fast"}, {TF_ARMORED, "Armored"}, {TF_FLYING, "Flying"}, {0, nullptr}};

class TestPart : public Serializable
{
public:
    void DescribeFields(SValueList& list) override
    {
        list.Add(TYPE_STRING, &label, "label");
        list.Add(TYPE_INT_S32, &count, "count");
    }
    const char* GetClassName() override { return "TestPart"; }
    Serializable* CreateInstance() override { return new TestPart(); }
    // label is released with delete[], so it must hold null or an array the record owns.
    ~TestPart() override { delete[] label; }

    char* label = nullptr;
    int count = 0;
};

class TestOtherPart : public Serializable
{
public:
    void DescribeFields(SValueList& list) override { list.Add(TYPE_INT_S32, &x, "x"); }
    const char* GetClassName() override { return "TestOtherPart"; }
    Serializable* CreateInstance() override { return new TestOtherPart(); }
    int x = 0;
};

class TestRecord : public Serializable
{
public:
    void DescribeFields(SValueList& list) override
    {
        list.Add(TYPE_BOOL, &enabled, "enabled");
        list.Add(TYPE_INT_S32, &count, "count");
        list.Add(TYPE_INT_S32, &kind, "kind")->SetEnum(kTestKindTable, false);
        // Flags combine bits, unlike kind: fast and flying give 1 | 4 = 5, which has no row of its
        // own in the table.
        list.Add(TYPE_INT_S32, &flags, "flags")->SetEnum(kTestFlagTable, true);
        list.Add(TYPE_INT_U32, &mask, "mask");
        list.Add(TYPE_FLOAT, &speed, "speed");
        list.Add(TYPE_STRING, &name, "name");
        list.Add(TYPE_VECTOR3, pos, "pos");
        list.Add(TYPE_VECTOR4, rot, "rot");
        list.Add(TYPE_COLOR, color, "color");
        list.Add(TYPE_OBJECT, &part, "part");
        list.Add(TYPE_ARRAY, &parts, "parts");
        // Described but marked as not written, so a test can tell it from the ordinary fields.
        list.Add(TYPE_INT_S32, &hidden, "hidden")->SetNoWrite(true);
    }
    const char* GetClassName() override { return "TestRecord"; }
    Serializable* CreateInstance() override { return new TestRecord(); }
    void OnLoaded(bool success) override
    {
        ++loadedCalls;
        lastLoaded = success;
    }
    ~TestRecord() override { delete[] name; }

    bool enabled = false;
    int count = 0;
    int kind = 0;
    int flags = 0;
    uint32_t mask = 0;
    float speed = 0.0f;
    char* name = nullptr;
    float pos[3] = {};
    float rot[4] = {};
    unsigned char color[4] = {};
    TestPart part;
    SArray<TestPart> parts;
    int hidden = 0;
    int loadedCalls = 0;
    bool lastLoaded = false;
};

// Call it once on a new record: name and label are overwritten without being freed, and parts
// gains two more items on each call.
inline void FillTestRecord(TestRecord& r)
{
    r.enabled = true;
    r.count = -42;
    r.kind = 2;
    r.flags = TF_FAST | TF_FLYING;
    // Above 2147483647, so treating the field as signed would show.
    r.mask = 4000000000u;
    r.speed = 12.5f;
    // Quotes, a tab, a byte above 127 and a backslash exercise the escaping of text.
    r.name = StrDup("T-34 \"Tiger\"\t\xe9\\");
    r.pos[0] = 1.0f;
    r.pos[1] = -2.5f;
    r.pos[2] = 3.25f;
    r.rot[3] = 1.0f;
    r.color[0] = 10;
    r.color[1] = 20;
    r.color[2] = 30;
    r.color[3] = 40;
    r.part.label = StrDup("turret");
    r.part.count = 1;
    for (int i = 0; i < 2; ++i)
    {
        // The parts become "left" with 5 and "right" with 6, so a swapped order is noticed.
        TestPart* p = new TestPart();
        p->label = StrDup(i ? "right" : "left");
        p->count = i + 5;
        r.parts.PushItem(p);
    }
    r.hidden = 99;
}
