#pragma once
// State-animation configurations: per behaviour state of an animated object, the clips to play and their
// playback values. Loaded from "data/configs/animations/animations.lst"; applying one to a model loads the
// clips into it and builds a table by state id and entry number.
#include <cstdint>

#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/ConfigMgr.h"

class Model;

class PanimStateEntry : public Serializable
{
  public:
    PanimStateEntry();
    ~PanimStateEntry() override;
    // It owns its animation's name: a copy would free it a second time.
    PanimStateEntry(const PanimStateEntry&) = delete;
    PanimStateEntry& operator=(const PanimStateEntry&) = delete;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PanimStateEntry"; }
    Serializable* CreateInstance() override { return new PanimStateEntry(); }

    char* m_animation = nullptr;
    float m_speed = 1.0f;
    bool m_repeatable = true;
    float m_feedback = 0.3f;
    float m_intervalStart = -1.0f;
    float m_intervalEnd = -1.0f;
    bool m_periodicRepeat = false;
    float m_animationSpeedRate = 1.0f;
};

class PAnimStatePack : public Serializable
{
  public:
    PAnimStatePack() = default;
    ~PAnimStatePack() override;
    // It owns its state's name and its entries.
    PAnimStatePack(const PAnimStatePack&) = delete;
    PAnimStatePack& operator=(const PAnimStatePack&) = delete;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PAnimStatePack"; }
    Serializable* CreateInstance() override { return new PAnimStatePack(); }
    PanimStateEntry* GetEntry(int i) { return i >= 0 && i < animations.Length() ? animations.items[i] : nullptr; }

    char* state = nullptr;
    SArray<PanimStateEntry> animations;
    int32_t stateId = 0;
};

struct StateNameEntry
{
    int32_t id;
    const char* name; // null ends a table
};

struct StateAnimSlot
{
    int32_t clipIndex = 0;
    PanimStateEntry* entry = nullptr;
};

struct StateAnimRow
{
    int32_t entryCount = 0;
    StateAnimSlot* slots = nullptr;
};

class StateAnimationCfg : public BasicCfg
{
  public:
    ~StateAnimationCfg() override;
    void DescribeFields(SValueList& list) override;
    void Clear() override;
    virtual void Assign(const StateAnimationCfg&) {}
    void ApplyStateAnimations(Model* model, const StateNameEntry* stateNames);

    int32_t GetEntryCount(int state) const;
    int32_t GetClipIndex(int state, int k) const;
    PanimStateEntry* GetEntry(int state, int k) const;
    float GetSpeed(int state, int k) const;
    float GetAnimationSpeedRate(int state, int k) const;
    float GetFeedback(int state, int k) const;
    bool GetRepeatable(int state, int k) const;
    int GetPackCount() const { return statePacks.Length(); }
    PAnimStatePack* GetPack(int i) { return i >= 0 && i < statePacks.Length() ? statePacks.items[i] : nullptr; }

    char* m_model = nullptr;
    char* m_folderPath = nullptr;
    SArray<PAnimStatePack> statePacks;
    uint8_t applied = 0;
    StateAnimRow* stateTable = nullptr;
    int32_t rowCount = 0;

  private:
    void FreeTable();
    const StateAnimSlot* Slot(int state, int k) const;
};

class StateAnimationsMgr : public ConfigMgr
{
  public:
    BasicCfg* CreateConfig() override;
};

StateAnimationsMgr& GetStateAnimationsMgr();
bool LoadStateAnimationConfigs();
StateAnimationCfg* FindStateAnimationConfig(const char* name);
StateAnimationCfg* FindStateAnimationConfigById(int id);
StateAnimationCfg* GetDefaultStateAnimationConfig();
// Registers the entry and pack classes with the text reader (once).
void RegisterStateAnimationClasses();
