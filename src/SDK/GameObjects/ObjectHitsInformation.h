#pragma once
// The per-object record of what hit it, kept for the HUD: the floating damage numbers that rise from an
// object after each hit, up to 16 criticals (timed states with a value, such as a slowed engine) and up to
// 16 critical displays (timed on/off indicators). The base class keeps no criticals and no displays
// (InitCounts sets both counts to 0); a derived record sets its own counts.
//
// The owner's Update calls Update once per fixed step. The record listens for Message_CriticalHit (1, 6)
// addressed to its owner through the current game mode's message system.
//
// Index checks: a call with an index outside the counts (or the records) is reported once per site and
// then ignored; getters answer a neutral value (1.0 for a critical, false for a display, a zeroed record).
#include "SDK/DataStructures/Array.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameObject;

class ObjectHitsInformation : public MessageSystemListener
{
  public:
    static constexpr int MAX_CRITICALS = 16;
    static constexpr int MAX_DISPLAYS = 16;
    static constexpr float DEFAULT_DAMAGE_DISPLAY_TIME = 3.5f; // seconds
    // A record is removed once its time left falls below this (seconds): it lives display time + 15 s.
    static constexpr float DAMAGE_RECORD_END = -15.0f;

    // One hit: the floating "-N" that rises from the object.
    struct TDamageInfo
    {
        float damage = 0.0f;    // the life taken by the hit
        float lifeAfter = 0.0f; // the target's life after the hit
        float duration = 0.0f;  // the display time when the record was made (seconds)
        float timeLeft = 0.0f;  // starts at duration, falls by the step time (seconds)
        // The attacking object, kept as a key for comparisons only: never dereferenced (the attacker may be
        // gone long before the record).
        const GameObject* source = nullptr;
        float spread = 0.0f; // uniform in [0.2, 5.0]: the angle of the number's rise
        float side = 1.0f;   // -1 or +1
    };

    struct Timer
    {
        float timeLeft = 0.0f; // seconds
        bool expired = false;  // true only in the step the time crossed from above 0 to 0 or below
    };

    // Registers for Message_CriticalHit with the current game mode (when there is one).
    ObjectHitsInformation();
    // Empties the record; the listener base takes the registration back.
    ~ObjectHitsInformation() override;

    void OnMessage(Message* message) override;
    virtual void UpdateDamageInfos();
    virtual void UpdateCriticals();
    virtual void UpdateCriticalDisplays();
    // Whether the running game mode's HUD follows the owner.
    virtual bool IsHudOwner();
    virtual void Reset();
    // A change of life: the damage, its source (a key, may be null) and the life after it.
    virtual void AddDamageInfo(float damage, GameObject* source, float lifeAfter);
    // The position is kept for derived records; this class does not use it.
    virtual void SetCritical(int8_t index, float value, float duration, const Vector3& position);
    virtual float GetCritical(int8_t index);
    // Returns the index (-1 when it was refused).
    virtual int ShowCriticalDisplay(int8_t index, float duration);
    virtual bool IsCriticalDisplayed(int8_t index);
    // Once per fixed step: damage records, criticals, displays.
    virtual void Update();
    // Among the running criticals (each appended to `running` when given) the one with the most time
    // left, the lowest index on ties; -1 when none runs.
    virtual int GetLongestCritical(Array<int>* running = nullptr);
    virtual int GetDamageInfoCount();
    // Where and how the record draws: the rise direction (x, y), the whole-number amount shown, the
    // fraction of its display time left and its source. False (outputs zeroed) for a bad index.
    virtual bool GetDamageDrawInfo(int index, float& x, float& y, int& amount, float& ratio, const GameObject*& source);
    // The newest record's fraction of display time left while positive, else 0; 0 without records.
    virtual float GetLastDamageRatio();
    // Time left + 20 of the first record from the source; -100 when there is none.
    virtual float GetDamageTimeFor(const GameObject* source);
    virtual bool HasDamageFrom(const GameObject* source);
    // The record (a zeroed one for a bad index).
    virtual const TDamageInfo& GetDamageInfo(int index);
    virtual void SetOwner(GameObject* owner) { m_owner = owner; }
    virtual void InitCounts();
    // The critical's name from the language table; "DUMMY" when the table is shorter.
    virtual const char16_t* GetCriticalName(int index);
    virtual int GetCriticalIcon(int /*index*/) { return -1; }
    // The display time of records added later (seconds).
    virtual void SetDamageDisplayTime(float seconds) { m_damageDisplayTime = seconds; }

    GameObject* GetOwner() const { return m_owner; }
    int GetCriticalCount() const { return m_criticalCount; }
    int GetDisplayCount() const { return m_displayCount; }
    float GetCriticalTimeLeft(int index) const;
    float GetDamageDisplayTime() const { return m_damageDisplayTime; }

  protected:
    bool ValidCritical(int index) const { return index >= 0 && index < m_criticalCount; }
    bool ValidDisplay(int index) const { return index >= 0 && index < m_displayCount; }
    // Lowers a timer by the step time and sets its expired flag for the crossing step only.
    static bool StepTimer(Timer& timer, float dt);
    // Tells listeners (and this record, which ignores it) that the critical ended.
    void SendCriticalEnded(int index);

    bool m_initialised = false;
    Array<TDamageInfo> m_damageInfos; // in order of arrival
    GameObject* m_owner = nullptr;    // not owned
    int8_t m_criticalCount = 0;       // 0..16
    float m_criticalValue[MAX_CRITICALS];
    Timer m_criticalTimer[MAX_CRITICALS];
    int8_t m_displayCount = 0; // 0..16
    bool m_displayShown[MAX_DISPLAYS];
    Timer m_displayTimer[MAX_DISPLAYS];
    float m_damageDisplayTime = DEFAULT_DAMAGE_DISPLAY_TIME;

  private:
    void ResetOwn();
};
