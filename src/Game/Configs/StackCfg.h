#pragma once
// StackCfg: one tank build: its cards (owned, order significant: the first match wins in every query), an
// assembly seed, a paint scheme, the game server's build id and a content hash id. From its cards it derives,
// on demand and cached, the vehicle parameters, the parameters of both weapons (one projectile set per kind of
// ammunition), the assembly record the 3D tank is built from and a display name.
//
// Forms of its own besides the serializer description:
// - text: "N" then per card ":id level seed quality[ enabled]" and, in the full form, ":0 <paint text> asmSeed".
//   A build must fit STACK_TEXT_SIZE characters with its terminator; ToText refuses a longer one.
// - binary (little-endian): uint8 count, per card uint16 id, uint16 level, uint32 seed, int8 quality, uint8
//   enabled; then uint32 asmSeed, the paint scheme's 35 bytes and uint32 m_dbId: 44 + 10 n bytes, n <= 255.
// - DataBuffer envelopes: WriteText puts a uint16 length (characters + 1) and the terminated text, WriteBinary a
//   uint16 length and the binary form. The readers refuse negative or short lengths.
//
// Derived objects are rebuilt only when asked (RebuildAll, the builders, the level operations, the envelope
// readers); adding or removing cards leaves that to the caller. Main thread only; the text parser keeps its
// tokenizer state on the call's own stack, so parses may nest.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"

#include <cstdint>
#include <string>

class CardDataCfg;
class CardDataParams;
class ComponentCfg;
class DataBuffer;
class PaintScheme;
class ProjectileParams;
class String;
class TankAsmConfig;
class VehicleParams;
class WeaponParams;

// Characters of the text form, terminator included, that a build may take.
constexpr int STACK_TEXT_SIZE = 1536;
// Bytes the envelope writers build a form in.
constexpr int STACK_ENVELOPE_SIZE = 10240;
// Cards the binary form carries at most.
constexpr int STACK_BINARY_MAX_CARDS = 255;
// Bytes of the binary form: fixed part and per card.
constexpr int STACK_BINARY_FIXED_SIZE = 44;
constexpr int STACK_BINARY_CARD_SIZE = 10;
// Cards one parameter sum combines at most; more are reported and cut.
constexpr int STACK_SUM_MAX_CARDS = 128;
// Bytes DumpCards writes into when it is given no buffer.
constexpr int STACK_DUMP_SIZE = 10244;
// The count GetCardsOfType callers pass for "all of them".
constexpr int STACK_ALL_CARDS = 100000;
// GetCardsOfType flags.
enum EStackCardFlags
{
    STACK_CARDS_APPEND = 1,   // keep what out holds and append
    STACK_CARDS_ENABLED = 2,  // only enabled cards
    STACK_CARDS_SAVED = 4,    // only cards whose second flag is set (decides when both are given)
};

// The weapon class codes of those weapon classes.
int RocketLauncherClassCode();
int MineLayerClassCode();
int MortarGunClassCode();

// A new card of that definition name at level and quality (seed 0, enabled), or null with an alert when no
// definition has that name. Not added to any stack; the caller owns it.
CardCfg* CreateCardByName(const char* name, int level, int quality);

// Combines the enabled cards that have a definition into target: each card's block at its effective level
// (prices rounded up), then the definitions' combination rules. At most STACK_SUM_MAX_CARDS cards take part;
// a longer list is reported and cut.
void SumCardParams(const Array<CardCfg*>& cards, CardDataParams& target);

class StackCfg : public Serializable
{
public:
    // No cards, asmSeed drawn from the global Random, a fresh random paint scheme, uniqueID -1.
    StackCfg();
    ~StackCfg() override;
    StackCfg(const StackCfg&) = delete;
    StackCfg& operator=(const StackCfg&) = delete;

    // "cards", "asmSeed", "m_dbId", "uniqueID", "color0".."color4", "metalness", "patternSeed".
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "StackCfg"; }
    Serializable* CreateInstance() override { return new StackCfg(); }

    // Copies another build (its own copies of the cards, ids, seed, paint, name); derived objects not rebuilt.
    virtual void Assign(const StackCfg* other);
    // The full text form in an envelope (false when it does not fit).
    virtual bool WriteText(DataBuffer& buffer);
    // The text form (full or short) with its terminator into out (capacity bytes). Returns its length, or -1
    // with out emptied when it does not fit or the build is over STACK_TEXT_SIZE characters.
    virtual int ToText(char* out, int capacity, bool full);
    int ToText(char* out, bool full) { return ToText(out, STACK_TEXT_SIZE, full); }
    // Reads one text envelope; false (the build left empty) for a negative or short length.
    virtual bool ReadText(DataBuffer& buffer);
    // Replaces the build with the parsed text (full or short form); null or "" leave it cleared.
    virtual void FromText(const char* text);
    // The binary form in an envelope (false when the build cannot be written).
    virtual bool WriteBinary(DataBuffer& buffer);
    // The binary form into out (capacity bytes); its length, or -1 (nothing written) for more than
    // STACK_BINARY_MAX_CARDS cards or too small a buffer.
    virtual int ToBinary(uint8_t* out, int capacity);
    // Reads one binary envelope; false (the build left empty) for a negative or short length.
    virtual bool ReadBinary(DataBuffer& buffer);
    // Replaces the build with the parsed binary form of size bytes; 0, or -1 (the build left empty) when the
    // bytes cannot hold the count of cards they announce.
    virtual int FromBinary(const uint8_t* bytes, int size);

    // ---- Life cycle
    // Deletes derived objects and cards, uniqueID -1, new asmSeed, empty name; paint and m_dbId kept.
    void Clear();

    // ---- Card queries (none changes the build)
    // Cards of a type and subtype (-1: any) into out, by the flags above, up to maxCount; returns out's count.
    int GetCardsOfType(Array<CardCfg*>& out, int type, int subtype, int flags, int maxCount) const;
    CardCfg* GetClassCard() const;
    // The CLASS card's subtype (1..7), 0 without one.
    int GetTankClass() const;
    // The first GUN card, enabled or not.
    CardCfg* GetPrimaryWeaponCard() const;
    // The first enabled SECWPN card.
    CardCfg* GetSecondaryWeaponCard() const;
    CardCfg* GetFirstBodyCard() const;
    // The build's tier: its body card's "tier", 0 without a body card. Not clamped (the readers check it).
    int GetTier() const;
    bool HasRocketLauncher() const;
    CardCfg* FindCardByComponent(const ComponentCfg* component) const;
    int GetCardCount() const { return cards.Length(); }
    bool IsEmpty() const { return cards.Length() == 0; }
    // Null for an index outside the list.
    CardCfg* GetCardAt(int index) const;
    // Its position, 255 when it is not in the list.
    int IndexOfCard(const CardCfg* card) const;

    // ---- Card edits
    // Appends a card made by CreateCardByName; null when the name is unknown. Nothing rebuilt.
    CardCfg* AddCardByName(const char* name, int level, int quality);
    // The reference card's level and quality (level 1, quality 1 without one).
    CardCfg* AddCardByName(const char* name, const CardCfg* reference);
    // Removes and deletes the card when it is in the list. Nothing rebuilt.
    void RemoveCard(CardCfg* card);
    // Sets the flag and rebuilds vehicle, secondary and primary parameters; nothing when unchanged or absent.
    void SetCardEnabled(CardCfg* card, bool enabled);
    void SaveEnabledFlags();
    void RestoreEnabledFlags();
    // asmSeed and the pattern seed, then RebuildAll.
    void SetAsmSeed(uint32_t seed);
    // Copies the scheme into the build, its assembly record and that record's texture builder.
    void ApplyPaint(const PaintScheme& paint);
    const PaintScheme* GetPaint() const { return m_paint; }
    // The paint scheme's text form into out (capacity bytes); its length or -1.
    int PaintToText(char* out, int capacity) const;

    // ---- Derived objects
    VehicleParams* BuildVehicleParams();
    WeaponParams* BuildPrimaryWeaponParams();
    WeaponParams* BuildSecondaryWeaponParams();
    void BuildProjectileParams(CardCfg* weaponCard, CardCfg* projectileCard, ProjectileParams* target);
    TankAsmConfig* GenerateTankAsm();
    VehicleParams* GetVehicleParams();
    WeaponParams* GetPrimaryWeaponParams();
    WeaponParams* GetSecondaryWeaponParams();
    TankAsmConfig* GetTankAsm();
    // Assembly, vehicle, secondary, primary; nothing without cards.
    void RebuildAll();
    const char* GetName();
    void BuildName();
    int32_t GetUniqueID();

    // ---- Debugging
    // One line per card then "asm seed %u\n" into buffer (capacity bytes, cut to fit); returns the length.
    int DumpCards(char* buffer, int capacity) const;
    void DebugPrint();
    // Appends the dump to "<save folder><name>.log"; nothing for a name that is not a plain file name.
    void AppendToLog();

    // ---- Completion, validation, levels
    // Turret, default ammunition, secondary ammunition, bonus cards; nothing rebuilt.
    void AddDefaultCards();
    // Enables the first matching ammunition card of each weapon, disables the later ones.
    void SanitizeStackAtInit();
    // Replaces the bonus helper cards by those of the card sets the build completes.
    void RemoveBonusCards();
    // 1 when the build has exactly the slots a tank needs, 0 otherwise.
    int CheckSlots() const;
    // True when the build does without a turret: a destroyer's class (its body slot takes a destroyer hull)
    // or a rocket launcher for a gun.
    bool NeedsNoTurret() const;
    // Why no tank can be made from the build (no hull; no turret where the hull needs one), or null when one
    // can. Such a build used to become a tank at the world's origin without physics.
    const char* WhyNoTank() const;
    bool CanAcceptCard(const CardCfg* card) const;
    bool Equals(const StackCfg* other) const;
    void RandomizeLevels(int minLevel, int maxLevel);
    void SetAllLevels(int level);
    void ClampLevels(int minLevel, int maxLevel);
    float GetAverageLevel() const;
    float GetAverageEffectiveLevel() const;
    int GetTotalCardPrice() const;
    float GetPartScale(const CardCfg* card);
    bool IsDestroyer() const;
    void GetBonusCodeNames(String& out) const;
    void GetBonusCodeNameList(Array<String>& out) const;
    void GetBonusCodes(Array<int>& out) const;

    uint32_t asmSeed = 0;
    PaintScheme* m_paint = nullptr; // always present
    VehicleParams* m_vehicleParams = nullptr;
    WeaponParams* m_primaryWeaponParams = nullptr;
    WeaponParams* m_secondaryWeaponParams = nullptr;
    // Parameters of a weapon card disabled in a match: the tank's weapon built from them may still read them,
    // so they live until the stack's derived records go.
    Array<WeaponParams*> m_retiredWeaponParams;
    TankAsmConfig* m_tankAsm = nullptr;
    int32_t uniqueID = -1;
    char m_name[256] = {};
    uint32_t m_dbId = 0;
    SArray<CardCfg> cards;

private:
    void DeleteDerived();
    // Vehicle, secondary and primary parameters.
    void RebuildParams();
    WeaponParams* BuildWeaponParams(WeaponParams*& slot, CardCfg* weaponCard, bool primary);
    bool ContainsCard(const CardCfg* card) const;
    // Drops the projectile sets made for that card.
    void ForgetProjectileCard(const CardCfg* card);
    // The text form without any length limit; false when the paint scheme cannot be written.
    bool AppendTextForm(std::string& out, bool full) const;
    // Enables the first ammunition card of that projectile subtype and disables the later ones.
    void EnableFirstOfWeaponType(int weaponType);
    // uniqueID reset, rebuild, hash id recomputed.
    void RefreshAfterLevelChange();
};
