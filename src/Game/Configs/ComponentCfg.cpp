/*
 * Loads the components a tank is assembled from and decides which of them may be mounted where.
 * ComponentMgr owns the ComponentCfg objects; each carries slots, whose "accepts" text names the
 * component types they take, and accessories, which are optional meshes of its model. Slots and
 * accessories can be rebuilt from the model's mesh names. The Pick methods draw a random enabled
 * component that passes a test, using the random source of TankAsmGenerator. A PartCfg refers to
 * its component by name and stores the accessory meshes chosen for it, so the component list must
 * be loaded before parts are resolved.
 */
#include "Game/Configs/ComponentCfg.h"

#include "Game/Configs/TankAsmGenerator.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/serializer/ConfigMgr.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/PrivateFile.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

// The position in this table is also the index into the flag arrays of DecodeAccepts and
// EncodeAccepts, so the order here sets the order of names in a rewritten "accepts" text. The
// loops stop at COMPONENT_TYPE_COUNT, before the closing entry.
const SValueEnum kComponentTypeTable[COMPONENT_TYPE_COUNT + 1] = {
    {TRACK_TRACKS, "TRACK_TRACKS"}, {TRACK_WHEELS, "TRACK_WHEELS"}, {TRACK_SKIRT, "TRACK_SKIRT"},
    {BODY_TANK, "BODY_TANK"}, {BODY_DESTROY, "BODY_DESTROY"},
    {TURRET_SIMPLE, "TURRET_SIMPLE"}, {TURRET_FIXED, "TURRET_FIXED"}, {TURRET_ROCKET, "TURRET_ROCKET"},
    {PRIWPN_SINGLE, "PRIWPN_SINGLE"}, {PRIWPN_DOUBLE, "PRIWPN_DOUBLE"}, {PRIWPN_TRIPLE, "PRIWPN_TRIPLE"},
    {PRIWPN_ROCKET, "PRIWPN_ROCKET"}, {PRIWPN_ARTIL, "PRIWPN_ARTIL"},
    {SECWPN_MORTAR, "SECWPN_MORTAR"}, {SECWPN_MINES_T, "SECWPN_MINES_T"}, {SECWPN_MINES_L, "SECWPN_MINES_L"},
    {ACC_RADAR, "ACC_RADAR"}, {ACC_VISOR, "ACC_VISOR"}, {ACC_ANTENNA, "ACC_ANTENNA"}, {ACC_EXHAUST, "ACC_EXHAUST"},
    {ACC_RAM, "ACC_RAM"}, {ACC_GUN, "ACC_GUN"}, {ACC_ENGINE, "ACC_ENGINE"}, {ACC_LOADER, "ACC_LOADER"},
    {ACC_ARMOR, "ACC_ARMOR"}, {ACC_ELECTRO, "ACC_ELECTRO"}, {ACC_PROJECTILE, "ACC_PROJECTILE"},
    {DECO_FLAT, "DECO_FLAT"}, {DECO_SMALL, "DECO_SMALL"}, {DECO_MEDIUM, "DECO_MEDIUM"}, {DECO_LARGE, "DECO_LARGE"},
    {DECO_XLARGE, "DECO_XLARGE"},
    {CONSUMABLE_COIN, "CONSUMABLE_COIN"}, {CONSUMABLE_PAINT, "CONSUMABLE_PAINT"},
    {SPECIAL_CLASS, "SPECIAL_CLASS"},
    {HELPER_MODIFY, "HELPER_MODIFY"}, {HELPER_SETBONUS, "HELPER_SETBONUS"},
    {0, nullptr},
};

// A component's positions are a set of bits while a slot has one position number. FitsPosition
// links them by 1 << slot.pos, so the POS and SLOT values must stay in step.
const SValueEnum kComponentPosTable[] = {{POS_LEFT, "LEFT"}, {POS_RIGHT, "RIGHT"}, {POS_FRONT, "FRONT"},
                                         {POS_BACK, "BACK"}, {POS_TOP, "TOP"},     {POS_BOTTOM, "BOTTOM"},
                                         {0, nullptr}};
const SValueEnum kSlotPosTable[] = {{SLOT_LEFT, "LEFT"}, {SLOT_RIGHT, "RIGHT"}, {SLOT_FRONT, "FRONT"},
                                    {SLOT_BACK, "BACK"}, {SLOT_TOP, "TOP"},     {SLOT_BOTTOM, "BOTTOM"},
                                    {0, nullptr}};
const SValueEnum kSlotMountTable[] = {{MOUNT_BODY, "BODY"}, {MOUNT_TURRET, "TURRET"}, {0, nullptr}};
const SValueEnum kColTypeTable[] = {{COL_NONE, "NONE"}, {COL_BOX, "BOX"}, {COL_MESH, "MESH"}, {0, nullptr}};
const SValueEnum kAccVisTable[] = {{VIS_NEVER, "NEVER"}, {VIS_RANDOM, "RANDOM"}, {VIS_ALWAYS, "ALWAYS"},
                                   {0, nullptr}};

namespace
{
const char* const kComponentFolder = "data/configs/components/";
const char* const kComponentList = "data/configs/components/components.lst";

// Replaces an owned text with a copy of text (null for null).
void ReplaceText(char*& field, const char* text)
{
    // The buffer is reused when the old text is at least as long: "slot" fits over "armor". Room
    // is judged by the current text, so after that change a five-letter name allocates anew. In
    // both branches text must not point into field.
    if (field && text && strlen(field) >= strlen(text))
    {
        strcpy(field, text);
        return;
    }
    delete[] field;
    field = StrDup(text);
}

bool StartsWith(const char* s, const char* prefix) { return strncmp(s, prefix, strlen(prefix)) == 0; }

// Position matters for secondary weapons, accessories and decorations; other families fit wherever
// their type is accepted. A slot with pos 2 needs bit 4 in the component's flags, taken from
// posTurret or posBody by where the slot is mounted. The range check keeps an unset or unknown
// position out of the shift.
bool FitsPosition(const SlotCfg& slot, const ComponentCfg& component)
{
    int family = component.GetFamily();
    if (family != FAMILY_SECWPN && family != FAMILY_ACC && family != FAMILY_DECO)
        return true;
    if (slot.pos < 0 || slot.pos > SLOT_BOTTOM)
        return false;
    int flags = slot.type == MOUNT_TURRET ? component.posTurret : component.posBody;
    return (flags & (1 << slot.pos)) != 0;
}
} // namespace

const char* GetComponentTypeName(int type)
{
    int index = GetComponentTypeIndex(type);
    return index < 0 ? nullptr : kComponentTypeTable[index].name;
}

// The -1 for an unlisted type also serves as a filter: Pick leaves out components whose type is
// not in the table.
int GetComponentTypeIndex(int type)
{
    for (int i = 0; i < COMPONENT_TYPE_COUNT; ++i)
        if (kComponentTypeTable[i].value == type)
            return i;
    return -1;
}

// ---- SlotCfg

SlotCfg::~SlotCfg()
{
    delete[] name;
    delete[] accepts;
}

void SlotCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &name, "name");
    list.Add(TYPE_INT_S32, &pos, "pos")->SetEnum(kSlotPosTable, false);
    list.Add(TYPE_STRING, &accepts, "accepts");
    list.Add(TYPE_INT_S32, &type, "type")->SetEnum(kSlotMountTable, false);
}

bool SlotCfg::AcceptsName(const char* typeName) const
{
    if (!accepts || !accepts[0] || !typeName)
        return false;
    // Bars around both texts make the search match whole names: "|TRACK|" is not found in
    // "|TRACK_TRACKS|", though the bare word would be. An empty or null list accepts nothing.
    std::string all = std::string("|") + accepts + "|";
    std::string one = std::string("|") + typeName + "|";
    return all.find(one) != std::string::npos;
}

bool SlotCfg::AcceptsType(int componentType) const
{
    const char* typeName = GetComponentTypeName(componentType);
    return typeName && AcceptsName(typeName);
}

bool SlotCfg::Fits(const ComponentCfg* component) const
{
    return component && AcceptsType(component->type) && FitsPosition(*this, *component);
}

// One accepted type is enough: a slot that takes DECO_SMALL alone already accepts the decoration
// family.
bool SlotCfg::AcceptsFamily(int family) const
{
    for (int i = 0; i < COMPONENT_TYPE_COUNT; ++i)
        if (ComponentFamilyOf(kComponentTypeTable[i].value) == family && AcceptsName(kComponentTypeTable[i].name))
            return true;
    return false;
}

bool SlotCfg::AcceptsCorePart() const
{
    // Not every turret or primary weapon type is listed: a slot that accepts nothing but
    // TURRET_ROCKET gives false.
    static const int kCore[] = {BODY_TANK,     BODY_DESTROY,  TRACK_SKIRT,   TRACK_TRACKS, TRACK_WHEELS,
                                PRIWPN_SINGLE, PRIWPN_DOUBLE, PRIWPN_TRIPLE, TURRET_SIMPLE};
    for (int type : kCore)
        if (AcceptsType(type))
            return true;
    return false;
}

void SlotCfg::DecodeAccepts(bool flags[COMPONENT_TYPE_COUNT]) const
{
    for (int i = 0; i < COMPONENT_TYPE_COUNT; ++i)
        flags[i] = AcceptsName(kComponentTypeTable[i].name);
}

// With no flag set the result is an empty text rather than null; AcceptsName treats both alike.
void SlotCfg::EncodeAccepts(const bool flags[COMPONENT_TYPE_COUNT])
{
    std::string joined;
    for (int i = 0; i < COMPONENT_TYPE_COUNT; ++i)
        if (flags[i])
        {
            if (!joined.empty())
                joined += '|';
            joined += kComponentTypeTable[i].name;
        }
    SetAccepts(joined.c_str());
}

namespace
{
// Decodes a slot's accepts, sets or clears the entries for which the test holds, encodes again.
template <typename Test> void EditAccepts(SlotCfg& slot, bool value, Test test)
{
    // The text is rebuilt from flags, so names missing from the type table vanish, duplicates
    // merge and the order becomes the table's. Adding the mortar to "DECO_FLAT|FOO|ACC_GUN" gives
    // "SECWPN_MORTAR|ACC_GUN|DECO_FLAT".
    bool flags[COMPONENT_TYPE_COUNT];
    slot.DecodeAccepts(flags);
    for (int i = 0; i < COMPONENT_TYPE_COUNT; ++i)
        if (test(kComponentTypeTable[i].value))
            flags[i] = value;
    slot.EncodeAccepts(flags);
}
} // namespace

void SlotCfg::AddFamily(int family)
{
    EditAccepts(*this, true, [family](int t) { return ComponentFamilyOf(t) == family; });
}

void SlotCfg::AddMortar()
{
    EditAccepts(*this, true, [](int t) { return t == SECWPN_MORTAR; });
}

void SlotCfg::RemoveType(int componentType)
{
    EditAccepts(*this, false, [componentType](int t) { return t == componentType; });
}

void SlotCfg::RemoveFamily(int family)
{
    EditAccepts(*this, false, [family](int t) { return ComponentFamilyOf(t) == family; });
}

void SlotCfg::NormaliseAccepts()
{
    // The test never holds, so no flag changes; the decoding and encoding alone tidy the text.
    EditAccepts(*this, false, [](int) { return false; });
}

void SlotCfg::SetName(const char* text) { ReplaceText(name, text); }

// The turret, tracks and gun names must match exactly, while "slot_acc" is a prefix: "slot_acc_03"
// is KIND_ACC but "slot_gun_2" is KIND_NONE.
int SlotCfg::GetKind(const char* meshName)
{
    if (!meshName)
        return KIND_NONE;
    if (strcmp(meshName, "slot_turret") == 0)
        return KIND_TURRET;
    if (strcmp(meshName, "slot_tracks") == 0)
        return KIND_TRACKS;
    if (strcmp(meshName, "slot_gun") == 0)
        return KIND_GUN;
    if (StartsWith(meshName, "slot_acc"))
        return KIND_ACC;
    return KIND_NONE;
}
void SlotCfg::SetAccepts(const char* text) { ReplaceText(accepts, text); }

// ---- AccCfg

AccCfg::~AccCfg() { delete[] name; }

void AccCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &name, "name");
    list.Add(TYPE_INT_S32, &vis, "vis")->SetEnum(kAccVisTable, false);
}

// Prefixes are compared with case: "armor_left" gives VIS_NEVER, "Armor_left" falls through to
// VIS_RANDOM.
int AccCfg::VisFromName(const char* meshName)
{
    if (!meshName)
        return VIS_RANDOM;
    for (const char* prefix : {"base", "track", "wheel"})
        if (StartsWith(meshName, prefix))
            return VIS_ALWAYS;
    for (const char* prefix : {"armor", "skirt", "wire", "rocket"})
        if (StartsWith(meshName, prefix))
            return VIS_NEVER;
    return VIS_RANDOM;
}

// The first list is compared with the start of the name, the second is searched for anywhere in
// it. "antenna" passes, while "antenna_LOD1" and "box_collision" do not. The LOD, MOV and DMG
// marks appear in both cases because the search is case-sensitive.
bool IsAccessoryMeshName(const char* meshName)
{
    if (!meshName)
        return false;
    for (const char* prefix : {"slot", "ap_", "ph_", "base", "track", "wheel", "barrel"})
        if (StartsWith(meshName, prefix))
            return false;
    for (const char* part : {"_slot_", "_LOD", "_lod", "_MOV", "_mov", "_DMG", "_dmg", "collision"})
        if (strstr(meshName, part))
            return false;
    return true;
}

// This test is wider than GetKind: a mesh "ap_left" becomes a slot, but of KIND_NONE, so
// RebuildSlotsFrom gives it no accepted types.
bool IsSlotMeshName(const char* meshName)
{
    return meshName && (StartsWith(meshName, "slot") || StartsWith(meshName, "ap_"));
}

// ---- ComponentCfg

namespace
{
bool HasMeshNamed(Model* model, const char* meshName)
{
    return model && meshName && *meshName && model->FindMesh(meshName) != nullptr;
}

// Bubble sort, as the authoring tools always did: the lists are short and the order must be stable.
template <typename T, typename Less> void BubbleSort(SArray<T>& list, Less less)
{
    // Neighbours are swapped only when the right one is strictly less, which keeps equal entries
    // in order; a comparison that is true for equals would break that. After each pass the largest
    // remaining entry is in its final place, so the inner loop gets shorter by one.
    for (int pass = 0; pass + 1 < list.Length(); ++pass)
        for (int i = 0; i + 1 < list.Length() - pass; ++i)
            if (less(list.items[i + 1], list.items[i]))
                std::swap(list.items[i], list.items[i + 1]);
}

int CompareNames(const char* a, const char* b) { return strcmp(a ? a : "", b ? b : ""); }
} // namespace

void ComponentCfg::RebuildSlots()
{
    if (GetFamily() == FAMILY_SPECIAL)
        return;
    // A component without a model name passes null on, which empties its slots.
    RebuildSlotsFrom(model && *model ? LoadModel(model) : nullptr);
}

void ComponentCfg::RebuildAccs()
{
    if (GetFamily() == FAMILY_SPECIAL)
        return;
    RebuildAccsFrom(model && *model ? LoadModel(model) : nullptr);
}

// Brings the slots in line with the model without losing edits: a slot whose mesh still exists
// keeps its accepts and position, one whose mesh is gone is removed, and a new marker mesh gets
// default families by its name and size. Special components are left alone.
void ComponentCfg::RebuildSlotsFrom(Model* source)
{
    if (GetFamily() == FAMILY_SPECIAL)
        return;
    if (!source)
    {
        slots.Clear();
        return;
    }
    // Running backwards keeps the indices still to be visited valid after RemoveAt.
    for (int i = slots.Length() - 1; i >= 0; --i)
        if (!HasMeshNamed(source, slots.At(i)->name))
            slots.RemoveAt(i);
    for (uint32_t m = 0; m < source->meshCount; ++m)
    {
        const Mesh& mesh = source->meshes[m];
        if (!IsSlotMeshName(mesh.name))
            continue;
        bool listed = false;
        // Slots pushed earlier in this loop are searched too, so two meshes of the same name give
        // one slot.
        for (int i = 0; i < slots.Length() && !listed; ++i)
            listed = CompareNames(slots.At(i)->name, mesh.name) == 0;
        if (listed)
            continue;
        SlotCfg* slot = new SlotCfg();
        slot->SetName(mesh.name);
        switch (SlotCfg::GetKind(mesh.name))
        {
        case SlotCfg::KIND_TURRET: slot->AddFamily(FAMILY_TURRET); break;
        case SlotCfg::KIND_TRACKS: slot->AddFamily(FAMILY_TRACK); break;
        case SlotCfg::KIND_GUN: slot->AddFamily(FAMILY_PRIWPN); break;
        case SlotCfg::KIND_ACC:
            // The marker's size tells how much it may carry. A small one takes decorations alone;
            // a large one also takes accessories and, on a turret, secondary weapons.
            if (mesh.boundsRadius >= kLargeMarkerRadius)
            {
                if (GetFamily() == FAMILY_TURRET)
                    slot->AddFamily(FAMILY_SECWPN);
                slot->AddFamily(FAMILY_ACC);
            }
            slot->AddFamily(FAMILY_DECO);
            break;
        default: break;
        }
        slots.PushItem(slot);
    }
    auto sortKind = [](const SlotCfg* s) {
        int kind = SlotCfg::GetKind(s->name);
        // The high number sorts slots of no known kind behind the others.
        return kind == SlotCfg::KIND_NONE ? 9999 : kind;
    };
    BubbleSort(slots, [&](const SlotCfg* a, const SlotCfg* b) {
        int ka = sortKind(a), kb = sortKind(b);
        return ka != kb ? ka < kb : CompareNames(a->name, b->name) < 0;
    });
    // Applied to kept slots as well as new ones. FitsPosition reads this value to choose between a
    // component's body and turret positions.
    const int mount = GetFamily() == FAMILY_BODY ? MOUNT_BODY : MOUNT_TURRET;
    for (int i = 0; i < slots.Length(); ++i)
        slots.At(i)->type = mount;
}

// Works like RebuildSlotsFrom: accessories whose mesh still exists keep their visibility, and new
// ones get it from VisFromName. The list ends up in name order.
void ComponentCfg::RebuildAccsFrom(Model* source)
{
    if (GetFamily() == FAMILY_SPECIAL)
        return;
    if (!source)
    {
        accs.Clear();
        return;
    }
    // An entry also goes when its mesh exists but its name does not count as an accessory.
    for (int i = accs.Length() - 1; i >= 0; --i)
        if (!HasMeshNamed(source, accs.At(i)->name) || !IsAccessoryMeshName(accs.At(i)->name))
            accs.RemoveAt(i);
    for (uint32_t m = 0; m < source->meshCount; ++m)
    {
        const Mesh& mesh = source->meshes[m];
        if (!mesh.name || !*mesh.name || !IsAccessoryMeshName(mesh.name))
            continue;
        bool listed = false;
        for (int i = 0; i < accs.Length() && !listed; ++i)
            listed = CompareNames(accs.At(i)->name, mesh.name) == 0;
        if (listed)
            continue;
        AccCfg* acc = new AccCfg();
        ReplaceText(acc->name, mesh.name);
        acc->vis = AccCfg::VisFromName(mesh.name);
        accs.PushItem(acc);
    }
    BubbleSort(accs, [](const AccCfg* a, const AccCfg* b) { return CompareNames(a->name, b->name) < 0; });
}

ComponentCfg::~ComponentCfg()
{
    delete[] model;
    delete[] colMesh;
}

void ComponentCfg::DescribeFields(SValueList& list)
{
    // The component's own name is not among the fields: it comes from the file name, so
    // LoadComponent and Clone set it themselves.
    list.Add(TYPE_BOOL, &enabled, "enabled");
    list.Add(TYPE_STRING, &model, "model");
    list.Add(TYPE_INT_S32, &type, "type")->SetEnum(kComponentTypeTable, false);
    list.Add(TYPE_INT_S32, &posTurret, "pos_turret")->SetEnum(kComponentPosTable, true);
    list.Add(TYPE_INT_S32, &posBody, "pos_body")->SetEnum(kComponentPosTable, true);
    list.Add(TYPE_ARRAY, &slots, "slots");
    list.Add(TYPE_ARRAY, &accs, "accs");
    list.Add(TYPE_INT_S32, &colType, "colType")->SetEnum(kColTypeTable, false);
    list.Add(TYPE_STRING, &colMesh, "colMesh");
}

// Runs before a file is read, so a key missing from the file keeps a known value: without "type"
// the component is a BODY_TANK. Slots and accessories are not touched here.
void ComponentCfg::SetDefaults()
{
    delete[] model;
    model = nullptr;
    delete[] colMesh;
    colMesh = nullptr;
    type = BODY_TANK;
    enabled = true;
    posBody = POS_TOP;
    posTurret = POS_TOP;
    colType = COL_BOX;
}

bool ComponentCfg::Load(File* file)
{
    SetDefaults();
    bool ok = LoadSerializableText(this, file, 0);
    if (!ok)
        DebugLog("\nerror deserialize ComponentCfg %s", file && file->GetName() ? file->GetName() : "");
    // Runs after a failed read too, on whatever slots were read by then. It needs the type and the
    // slots, so it cannot come before the read.
    EnsureMortarSlot();
    return ok;
}

// Gives a turret or BODY_DESTROY component a place for a mortar when no top slot accepts one yet.
// The slot is chosen by the most valuable type it already accepts, and it must be at the top to be
// changed.
void ComponentCfg::EnsureMortarSlot()
{
    if (GetFamily() != FAMILY_TURRET && type != BODY_DESTROY)
        return;
    for (int i = 0; i < slots.Length(); ++i)
        if (slots.At(i)->pos == SLOT_TOP && slots.At(i)->AcceptsName("SECWPN_MORTAR"))
            return;
    static const struct
    {
        const char* name;
        int priority;
    } kPriorities[] = {{"ACC_GUN", 99},    {"ACC_RADAR", 98},  {"ACC_VISOR", 97},
                       {"ACC_ANTENNA", 96}, {"DECO_LARGE", 95}, {"DECO_MEDIUM", 94}};
    SlotCfg* chosen = nullptr;
    int best = 0;
    for (int i = 0; i < slots.Length(); ++i)
    {
        SlotCfg* slot = slots.At(i);
        // The table runs from high to low, so the first accepted entry is the slot's best and the
        // loop can stop there; new entries must keep that order. Of two slots accepting DECO_LARGE
        // (95) and ACC_GUN (99) the second is chosen, and on a tie the earlier slot stays.
        for (const auto& entry : kPriorities)
            if (entry.priority > best && slot->AcceptsName(entry.name))
            {
                chosen = slot;
                best = entry.priority;
                break;
            }
    }
    // The position is checked after the choice: when the best slot is not at the top, no other
    // slot is tried.
    if (chosen && chosen->pos == SLOT_TOP)
        chosen->AddMortar();
}

ComponentCfg* ComponentCfg::Clone()
{
    auto* copy = new ComponentCfg();
    copy->CopyFrom(*this);
    copy->SetName(name);
    return copy;
}

void ComponentCfg::SetName(const char* text)
{
    snprintf(name, sizeof(name), "%s", text ? text : "");
}

// ---- PartCfg

PartCfg::~PartCfg()
{
    delete[] name;
    delete[] config;
    delete[] accList;
    delete[] extraMeshes;
}

void PartCfg::DescribeFields(SValueList& list)
{
    // The component pointer and extraMeshes are not described as fields; SetConfig derives the
    // pointer from the config name.
    list.Add(TYPE_STRING, &name, "name");
    list.Add(TYPE_STRING, &config, "config");
    list.Add(TYPE_FLOAT, &scale, "scale");
    list.Add(TYPE_ARRAY, &parts, "parts");
    list.Add(TYPE_STRING, &accList, "accList");
}

void PartCfg::SetName(const char* text) { ReplaceText(name, text); }
void PartCfg::SetAccList(const char* text) { ReplaceText(accList, text); }
void PartCfg::SetAccessory(const char* text) { ReplaceText(extraMeshes, text); }

void PartCfg::SetConfig(const char* text)
{
    ReplaceText(config, text);
    // The part does not own the component. An unknown name leaves the pointer null.
    component = FindComponentCfg(config);
}

// Adds accessory names to accList: those always visible, then a random few of the VIS_RANDOM ones.
// With a null seed the random ones are left out. The seed is advanced in place, so the same
// starting value and lists give the same choice and the caller can go on with the new value.
void PartCfg::PickAccessories(uint32_t* seed)
{
    ComponentCfg* source = FindComponentCfg(config);
    if (!source)
        return;
    Array<AccCfg*> chosen;
    Array<AccCfg*> pool;
    for (int i = 0; i < source->accs.Length(); ++i)
    {
        AccCfg* acc = source->accs.At(i);
        if (acc->vis == VIS_ALWAYS)
            chosen.Add(acc);
        else if (acc->vis == VIS_RANDOM)
            pool.Add(acc);
    }
    if (seed)
    {
        // A quarter of the pool, rounded up, bounds the draw: 10 entries give (10 + 3) / 4 = 3, so
        // 0 to 2 are taken. An empty pool gives 0 and skips the block, which avoids a remainder by
        // zero. As k stays below the pool's size, the pool cannot run empty in the loop.
        uint32_t c = static_cast<uint32_t>(pool.Length() + 3) / 4;
        if (c > 0)
        {
            *seed = *seed * 1103515245u + 12345u;
            uint32_t k = *seed % c;
            for (uint32_t n = 0; n < k; ++n)
            {
                *seed = *seed * 1103515245u + 12345u;
                int j = static_cast<int>(*seed % static_cast<uint32_t>(pool.Length()));
                chosen.Add(pool[j]);
                // Taking the entry out of the pool prevents a second draw of it.
                pool.RemoveAt(j);
            }
        }
    }
    // The names already listed, then the chosen ones, none twice.
    std::string joined = accList ? accList : "";
    for (AccCfg* acc : chosen)
    {
        if (!acc->name || !acc->name[0])
            continue;
        // Compared with bars as in AcceptsName, so "fan" is still added when "fan2" is listed. A
        // list "fan" with "fan" and "box" chosen becomes "fan|box".
        std::string bars = "|" + joined + "|";
        if (bars.find(std::string("|") + acc->name + "|") != std::string::npos)
            continue;
        if (!joined.empty())
            joined += '|';
        joined += acc->name;
    }
    SetAccList(joined.c_str());
}

// ---- ComponentMgr

ComponentMgr& ComponentMgr::GetInstance()
{
    static ComponentMgr s_mgr;
    return s_mgr;
}

ComponentMgr::~ComponentMgr() { Clear(); }

void ComponentMgr::Clear()
{
    for (int i = components.Length() - 1; i >= 0; --i)
        delete components[i];
    components.Clear();
}

void ComponentMgr::LoadAll()
{
    // Part trees of an earlier load point into the old components: a reload is for tools and tests only.
    Clear();
    std::unique_ptr<File> list(FileSystem::Open(kComponentList));
    if (!list)
        return;
    char name[256];
    while (ConfigMgr::ReadListName(list.get(), name))
    {
        ComponentCfg* component = LoadComponent(name);
        KV_ASSERT_MSG(component, "Expression: cfg");
        if (component)
            components.Add(component);
    }
}

ComponentCfg* ComponentMgr::LoadComponent(const char* componentName)
{
    if (!componentName)
        return nullptr;
    char path[512];
    snprintf(path, sizeof(path), "%s%s.cfg", kComponentFolder, componentName);
    std::unique_ptr<File> file(FileSystem::Open(path));
    if (!file)
    {
        DebugLog("\nFAILED TO OPEN FILE %s FOR CONFIGS", path);
        return nullptr;
    }
    auto* component = new ComponentCfg();
    component->SetName(componentName);
    // The result is not needed here: a component that fails to read is logged by Load and still
    // returned with its defaults and whatever was read.
    component->Load(file.get());
    return component;
}

// Compares with case and goes through the list in order, so of two components with the same name
// the earlier one is found.
ComponentCfg* ComponentMgr::Find(const char* componentName) const
{
    if (!componentName)
        return nullptr;
    for (ComponentCfg* component : components)
        if (component && strcmp(component->name, componentName) == 0)
            return component;
    return nullptr;
}

ComponentCfg* FindComponentCfg(const char* name) { return ComponentMgr::GetInstance().Find(name); }

template <typename Test> ComponentCfg* ComponentMgr::Pick(const char* pattern, Test test, bool firstOnly)
{
    // Shared scratch, as every pick runs on the main thread.
    static int candidates[MAX_PICK_CANDIDATES];
    int count = 0;
    static bool s_reportedFull = false;
    for (int i = 0; i < components.Length(); ++i)
    {
        ComponentCfg* component = components[i];
        // Disabled components stay in the list and can be found by name, but they are never
        // picked.
        if (!component || !component->enabled || GetComponentTypeIndex(component->type) < 0 || !test(*component))
            continue;
        if (pattern && pattern[0] && !strstr(component->name, pattern))
            continue;
        // Returns the first fit in list order and draws no random number, so it leaves the
        // generator's sequence as it was.
        if (firstOnly)
            return component;
        if (count == MAX_PICK_CANDIDATES)
        {
            // The buffer is full: further components are not collected (said once a run).
            if (!s_reportedFull)
                DebugLog("\nMORE THAN %d COMPONENTS FIT: THE REST ARE LEFT OUT", MAX_PICK_CANDIDATES);
            s_reportedFull = true;
            continue;
        }
        candidates[count++] = i;
    }
    if (count == 0)
        return nullptr;
    int drawCount = count;
    // Candidates whose names start with the prefix are swapped to the front and the draw is
    // limited to them. With indices 2, 5, 7, 9 and a prefix matching 7 and 9, the array becomes 7,
    // 9, 2, 5 and drawCount is 2. When none matches, all candidates stay in the draw.
    if (preferredPrefix[0])
    {
        int preferred = 0;
        for (int i = 0; i < count; ++i)
            if (StartsWith(components[candidates[i]]->name, preferredPrefix))
            {
                int moved = candidates[i];
                candidates[i] = candidates[preferred];
                candidates[preferred++] = moved;
            }
        if (preferred > 0)
            drawCount = preferred;
    }
    // One number is used per successful pick and none when nothing fits, so adding or removing
    // components can shift later picks. With r = 11 and four candidates, 11 % 4 = 3 takes the
    // last.
    uint32_t r = static_cast<uint32_t>(TankAsmGenerator::GetInstance()->random.NextU64() >> 32);
    return components[candidates[r % static_cast<uint32_t>(drawCount)]];
}

ComponentCfg* ComponentMgr::PickForSlot(const SlotCfg* slot, const char* pattern)
{
    if (!slot)
        return nullptr;
    return Pick(pattern, [slot](const ComponentCfg& c) { return slot->Fits(&c); }, false);
}

ComponentCfg* ComponentMgr::PickOfType(int componentType, const char* pattern)
{
    return Pick(pattern, [componentType](const ComponentCfg& c) { return c.type == componentType; }, false);
}

ComponentCfg* ComponentMgr::PickOfFamily(int family, const char* pattern)
{
    return Pick(pattern, [family](const ComponentCfg& c) { return c.GetFamily() == family; }, false);
}

ComponentCfg* ComponentMgr::FindFirstOfType(int componentType)
{
    return Pick(nullptr, [componentType](const ComponentCfg& c) { return c.type == componentType; }, true);
}

// The preference holds for later picks until it is set again; null or an empty text removes it. A
// prefix longer than the field is cut.
void ComponentMgr::SetPreferredPrefix(const char* prefix)
{
    snprintf(preferredPrefix, sizeof(preferredPrefix), "%s", prefix ? prefix : "");
}

bool ComponentMgr::SaveAll()
{
    // Authoring output goes below the user folder only, never over the game's data or the working folder.
    std::string folder = std::string(GetUserFolder()) + kComponentFolder;
    CreateFolderPath(folder.c_str());
    std::string list;
    bool ok = true;
    for (ComponentCfg* component : components)
    {
        list += component->name;
        list += '\n';
        char path[512];
        snprintf(path, sizeof(path), "%s%s.cfg", kComponentFolder, component->name);
        // The save stands before "&& ok" so that it runs even after an earlier failure; the other
        // way round, the first error would stop all further saving.
        ok = SaveSerializableText(component, path, 0) && ok;
    }
    std::string listPath = std::string(GetUserFolder()) + kComponentList;
    // The list is written whether or not the components were saved, and true needs both to
    // succeed.
    return WritePrivateFile(listPath.c_str(), list.data(), list.size()) && ok;
}

// Tries numbers from 001 upwards and takes the first free one, so gaps are filled: with "gun001"
// and "gun003" present, "gun" gives "gun002". The name is not reserved until a component with it
// is in the list. On false, out holds the last name tried.
bool ComponentMgr::MakeUniqueName(const char* prefix, char* out, int size) const
{
    for (int n = 1; n <= 999; ++n)
    {
        snprintf(out, static_cast<size_t>(size), "%s%03d", prefix ? prefix : "", n);
        if (!Find(out))
            return true;
    }
    return false;
}

// Orders by family number, then by name. Pointers to components stay valid because the objects do
// not move, but the new order can change what FindFirstOfType returns and which component a given
// random number selects.
void ComponentMgr::SortByFamily()
{
    int n = components.Length();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j + 1 < n - i; ++j)
        {
            ComponentCfg* a = components[j];
            ComponentCfg* b = components[j + 1];
            if (a->GetFamily() > b->GetFamily() ||
                (a->GetFamily() == b->GetFamily() && strcmp(a->name, b->name) > 0))
            {
                components[j] = b;
                components[j + 1] = a;
            }
        }
}
