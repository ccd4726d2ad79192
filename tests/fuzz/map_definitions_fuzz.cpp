// Reads the input three ways: as the property text of every definition class the map reader can make (every
// registered kind of ScriptDef with a factory, those the prototype catalogue leaves out too; a definition that
// reads it well must print text that reads back, and whose print then stays the same), as a map's definitions
// section (a section read well is written again and must read back to the same bytes), and as object links
// resolved against a small table.
#include "FuzzSupport.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/ScriptDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/Reflection/RClassDef.h"
#include "SDK/Reflection/RClassManager.h"
#include "SDK/utils/DataBuffer.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string Print(ScriptDef& def)
{
    std::unique_ptr<char[]> text(new char[32768]);
    ScriptWriter writer(text.get(), 32768);
    return def.WriteProperties(writer) ? std::string(text.get()) : std::string("\x01");
}

// The names of the classes a map file may name: every registered definition class with a factory.
const std::vector<std::string>& DefinitionClassNames()
{
    static std::vector<std::string> names;
    if (names.empty())
    {
        Array<RClassDef*> classes;
        RClassManager::GetInstance()->GetDerivedClasses(ScriptDef::StaticClassDef(), classes);
        for (RClassDef* classDef : classes)
            if (classDef->factory && classDef->name)
                names.emplace_back(classDef->name);
    }
    return names;
}

void FuzzPropertyText(const std::string& text)
{
    static ScriptReader reader;
    for (const std::string& name : DefinitionClassNames())
    {
        const char* className = name.c_str();
        std::unique_ptr<ScriptDef> def(CreateDefinitionByClassName(className));
        if (!def)
            continue;
        reader.Reset();
        reader.SetText(className, text.c_str());
        const bool read = def->ParseProperties(reader);
        LinkPool::Reset();
        if (!read)
            continue;
        const std::string printed = Print(*def);
        if (printed == "\x01")
            continue;
        // A printed text always reads back. A class may declare one key twice (the path mover's own "mass"):
        // a text sets the first of them only, so the print settles after one read back and then stays.
        std::string settled = printed;
        for (int round = 0; round < 2; ++round)
        {
            std::unique_ptr<ScriptDef> again(CreateDefinitionByClassName(className));
            reader.Reset();
            reader.SetText(className, settled.c_str());
            const bool readBack = again->ParseProperties(reader);
            LinkPool::Reset();
            if (!readBack)
                abort();
            const std::string next = Print(*again);
            if (round == 1 && next != settled)
                abort();
            settled = next;
        }
    }
}

void FuzzSection(const uint8_t* data, size_t size)
{
    MapEditor registry;
    DataBuffer in(data, static_cast<int>(size));
    if (!registry.Load(in))
        return;
    std::vector<uint8_t> first(1 << 20);
    DataBuffer out(first.data(), static_cast<int>(first.size()));
    if (!registry.Save(out))
        return;
    MapEditor again;
    DataBuffer back(first.data(), out.GetPos());
    if (!again.Load(back))
        abort();
    std::vector<uint8_t> second(1 << 20);
    DataBuffer out2(second.data(), static_cast<int>(second.size()));
    if (!again.Save(out2) || out2.GetPos() != out.GetPos() || memcmp(first.data(), second.data(), out.GetPos()) != 0)
        abort();
}

void FuzzLinks(const uint8_t* data, size_t size)
{
    ObjectLinker::Reset();
    GameObject* slots[64] = {};
    DataBuffer in(data, static_cast<int>(size));
    for (int i = 0; i < 64 && !in.Failed(); ++i)
        ObjectLinker::ReadObjectRef(&slots[i], in);
    ObjectLinker::ResolveLinks();
    for (GameObject* slot : slots)
        if (slot)
            abort(); // the table holds only none
    ObjectLinker::Reset();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    FuzzPropertyText(std::string(reinterpret_cast<const char*>(data), size).c_str());
    FuzzSection(data, size);
    FuzzLinks(data, size);
    return 0;
}
