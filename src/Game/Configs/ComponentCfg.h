#pragma once
// Tank components: a ComponentCfg names a model, its kind (ComponentType), where it may be mounted, how it
// collides, the mounting slots it offers (SlotCfg) and its optional accessory meshes (AccCfg). A tank is a
// tree of PartCfg nodes, each naming the component it uses. ComponentMgr owns every component for the run;
// FindComponentCfg reaches one by name. Main thread only: slot picking and accessory choice share scratch
// state.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"

#include <cstdint>

class File;
class Model;

// Family in the high 16 bits, variant in the low 16 bits.
enum ComponentType : int32_t
{
    TRACK_TRACKS = 0x00000, TRACK_WHEELS = 0x00001, TRACK_SKIRT = 0x00002,
    BODY_TANK = 0x10000, BODY_DESTROY = 0x10001,
    TURRET_SIMPLE = 0x20000, TURRET_FIXED = 0x20001, TURRET_ROCKET = 0x20002,
    PRIWPN_SINGLE = 0x30000, PRIWPN_DOUBLE = 0x30001, PRIWPN_TRIPLE = 0x30002, PRIWPN_ROCKET = 0x30003,
    PRIWPN_ARTIL = 0x30004,
    SECWPN_MORTAR = 0x40000, SECWPN_MINES_T = 0x40001, SECWPN_MINES_L = 0x40002,
    ACC_RADAR = 0x50000, ACC_VISOR = 0x50001, ACC_ANTENNA = 0x50002, ACC_EXHAUST = 0x50003, ACC_RAM = 0x50004,
    ACC_GUN = 0x50005, ACC_ENGINE = 0x50006, ACC_LOADER = 0x50007, ACC_ARMOR = 0x50008, ACC_ELECTRO = 0x50009,
    ACC_PROJECTILE = 0x5000A,
    DECO_FLAT = 0x60000, DECO_SMALL = 0x60001, DECO_MEDIUM = 0x60002, DECO_LARGE = 0x60003, DECO_XLARGE = 0x60004,
    CONSUMABLE_COIN = 0x70000, CONSUMABLE_PAINT = 0x70001,
    SPECIAL_CLASS = 0x90000,
    HELPER_MODIFY = 0x80000, HELPER_SETBONUS = 0x80001,
};

enum ComponentFamily
{
    FAMILY_TRACK = 0, FAMILY_BODY = 1, FAMILY_TURRET = 2, FAMILY_PRIWPN = 3, FAMILY_SECWPN = 4,
    FAMILY_ACC = 5, FAMILY_DECO = 6, FAMILY_CONSUMABLE = 7, FAMILY_HELPER = 8, FAMILY_SPECIAL = 9,
};

constexpr int COMPONENT_TYPE_COUNT = 37;
constexpr int ComponentFamilyOf(int type) { return type >> 16; }

// The 37 named types in table order (the order of SlotCfg's accept flags), ended by a null name.
extern const SValueEnum kComponentTypeTable[COMPONENT_TYPE_COUNT + 1];
// Flag sets and single values written by name.
extern const SValueEnum kComponentPosTable[];
extern const SValueEnum kSlotPosTable[];
extern const SValueEnum kSlotMountTable[];
extern const SValueEnum kColTypeTable[];
extern const SValueEnum kAccVisTable[];

enum ComponentPos { POS_LEFT = 1, POS_RIGHT = 2, POS_FRONT = 4, POS_BACK = 8, POS_TOP = 16, POS_BOTTOM = 32 };
enum SlotPos { SLOT_LEFT = 0, SLOT_RIGHT = 1, SLOT_FRONT = 2, SLOT_BACK = 3, SLOT_TOP = 4, SLOT_BOTTOM = 5 };
enum SlotMount { MOUNT_BODY = 0, MOUNT_TURRET = 1 };
enum ColType { COL_NONE = 0, COL_BOX = 1, COL_MESH = 2 };
enum AccVis { VIS_NEVER = 0, VIS_RANDOM = 1, VIS_ALWAYS = 2 };

// The table name of a type, or null when it is not in the table.
const char* GetComponentTypeName(int type);
// The table index of a type, or -1.
int GetComponentTypeIndex(int type);

class ComponentCfg;

class SlotCfg : public Serializable
{
public:
    ~SlotCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "SlotCfg"; }
    Serializable* CreateInstance() override { return new SlotCfg(); }

    // Whole names between bars only: "ACC_RAD" is not accepted by "ACC_RADAR|DECO_FLAT".
    bool AcceptsName(const char* typeName) const;
    bool AcceptsType(int type) const;
    // Type, and for secondary weapons, accessories and decorations the position bit of the mount.
    bool Fits(const ComponentCfg* component) const;
    bool AcceptsFamily(int family) const;
    bool AcceptsCorePart() const;
    void DecodeAccepts(bool flags[COMPONENT_TYPE_COUNT]) const;
    // Replaces accepts with the set entries' names in table order.
    void EncodeAccepts(const bool flags[COMPONENT_TYPE_COUNT]);
    void AddFamily(int family);
    void AddMortar();
    void RemoveType(int type);
    void RemoveFamily(int family);
    void NormaliseAccepts();
    void SetName(const char* text);
    void SetAccepts(const char* text);
    // What a marker mesh name mounts: turret, tracks, gun, accessory, or none (-1).
    enum Kind { KIND_NONE = -1, KIND_TURRET = 0, KIND_TRACKS = 1, KIND_GUN = 2, KIND_ACC = 3 };
    static int GetKind(const char* meshName);

    char* name = nullptr;    // the slot's marker mesh in the component's model
    int pos = SLOT_LEFT;     // SlotPos
    char* accepts = nullptr; // type names joined by "|"; none accepts nothing
    int type = MOUNT_BODY;   // SlotMount
};

class AccCfg : public Serializable
{
public:
    ~AccCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "AccCfg"; }
    Serializable* CreateInstance() override { return new AccCfg(); }
    // ALWAYS for "base", "track", "wheel" meshes; NEVER for "armor", "skirt", "wire", "rocket"; else RANDOM.
    static int VisFromName(const char* meshName);

    char* name = nullptr; // a mesh of the component's model
    int vis = VIS_RANDOM; // AccVis
};

// Whether a mesh name is an optional accessory (not a slot marker, base, track, level of detail, ...).
bool IsAccessoryMeshName(const char* meshName);
bool IsSlotMeshName(const char* meshName);

constexpr int COMPONENT_NAME_SIZE = 32; // 31 characters and the terminating zero

class ComponentCfg : public Serializable
{
public:
    ComponentCfg() = default;
    ~ComponentCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "ComponentCfg"; }
    Serializable* CreateInstance() override { return new ComponentCfg(); }

    void SetDefaults();
    // Defaults, the text form, then EnsureMortarSlot. False when the text did not parse (what was read stays).
    bool Load(File* file);
    // Turrets and tank destroyers get a mortar place: the best accessory slot at the top accepts it.
    void EnsureMortarSlot();
    ComponentCfg* Clone();
    void SetName(const char* text);
    int GetFamily() const { return ComponentFamilyOf(type); }

    // Authoring: bring the slot and accessory lists in line with the model's meshes. Entries whose mesh is
    // gone are dropped, new marker or accessory meshes are added, and the lists are sorted. The model is
    // loaded by name; without one the lists are emptied. The special family is left alone.
    void RebuildSlots();
    void RebuildAccs();
    // The same against a model already at hand (null: no model).
    void RebuildSlotsFrom(Model* source);
    void RebuildAccsFrom(Model* source);
    // Accessory slots whose marker is at least this large also take secondary weapons and accessories.
    static constexpr float kLargeMarkerRadius = 0.75f;

    char name[COMPONENT_NAME_SIZE] = {};
    bool enabled = true;
    char* model = nullptr;
    int type = BODY_TANK;
    int posTurret = POS_TOP; // ComponentPos flags
    int posBody = POS_TOP;
    SArray<SlotCfg> slots;
    SArray<AccCfg> accs;
    int colType = COL_BOX;
    char* colMesh = nullptr;
};

class PartCfg : public Serializable
{
public:
    PartCfg() = default;
    ~PartCfg() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PartCfg"; }
    Serializable* CreateInstance() override { return new PartCfg(); }

    void SetName(const char* text);
    // Also finds the component of that name (null when there is none).
    void SetConfig(const char* text);
    void SetAccList(const char* text);
    void SetAccessory(const char* text);
    // Adds the component's ALWAYS accessories and, with a seed state, a seeded draw of its RANDOM ones
    // (the state is advanced in place). Names already in accList stay, none twice.
    void PickAccessories(uint32_t* seed);

    char* name = nullptr;
    char* config = nullptr;
    ComponentCfg* component = nullptr; // not owned, not written
    float scale = 1.0f;
    SArray<PartCfg> parts;
    char* accList = nullptr;
    char* extraMeshes = nullptr; // not written
};

// Candidates a pick collects at most.
constexpr int MAX_PICK_CANDIDATES = 1024;

class ComponentMgr
{
public:
    static ComponentMgr& GetInstance();
    ~ComponentMgr();

    // Empties the list and loads every component of "data/configs/components/components.lst".
    void LoadAll();
    // "data/configs/components/<name>.cfg" into a new component, or null when the file is missing.
    ComponentCfg* LoadComponent(const char* name);
    void Clear();
    ComponentCfg* Find(const char* name) const;

    // A random enabled component that fits the slot and whose name contains pattern (null or empty: any).
    ComponentCfg* PickForSlot(const SlotCfg* slot, const char* pattern);
    ComponentCfg* PickOfType(int type, const char* pattern);
    ComponentCfg* PickOfFamily(int family, const char* pattern);
    ComponentCfg* FindFirstOfType(int type);
    // Picks prefer components whose names begin with prefix, when there are any.
    void SetPreferredPrefix(const char* prefix);

    // Authoring: the list and every component's file below the user folder. False when a write failed.
    bool SaveAll();
    // prefix + "%03d" for the first unused number 1..999 into out (size bytes); false when none is left.
    bool MakeUniqueName(const char* prefix, char* out, int size) const;
    void SortByFamily();

    int GetCount() const { return components.Length(); }
    ComponentCfg* GetAt(int index) const
    {
        return index >= 0 && index < components.Length() ? components[index] : nullptr;
    }
    // Takes ownership (tests and authoring).
    void Add(ComponentCfg* component) { components.Add(component); }

private:
    template <typename Test> ComponentCfg* Pick(const char* pattern, Test test, bool firstOnly);

    Array<ComponentCfg*> components;
    char preferredPrefix[COMPONENT_NAME_SIZE] = {};
};

ComponentCfg* FindComponentCfg(const char* name);
