#pragma once
// GameObjectStealth: the detection component of tanks, artillery and buildings. For its owner it keeps one
// record per enemy object it can detect (objects of the tracked definition kinds that have stealth and are
// not of the owner's team) and counts down how long each stays detected. Detection comes from nearness and
// a line of sight along the owner's gun (the sweep: one component per game-mode step, in managed-table
// order), from area reveals, and from teammates sharing what they detect. The owner's own detected level
// (the longest time any enemy has it detected) drives the HUD's indicator and the player's radar ping.
//
// Ownership: the owner object owns the component; the component owns its records. Every live component is
// registered in ManagedArray<GameObjectStealth, 1024>: its index there is its sweep turn; a component that
// finds the table full stays unregistered and never sweeps. Times are in seconds, distances in world
// units. Main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/DataStructures/PointerMap.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Vector3.h"

class GameObject;
class GameTeam;

constexpr int STEALTH_TABLE_SIZE = 1024;

struct ObjectStealthInfo
{
    bool detectedOnce = false;     // set whenever the enemy is detected, revealed or disabled; never cleared
    GameObject* object = nullptr;  // the tracked enemy
    GameObject* detector = nullptr; // who detected it (the owner or a teammate)
    float time = 0.0f;             // seconds it stays detected; detected while above 0
};

class GameObjectStealth : public MessageSystemListener, public ManagedArray<GameObjectStealth, STEALTH_TABLE_SIZE>
{
public:
    // Registers in the table and, with a current mode, for the mode's messages of category 1 ids 1, 2, 5
    // and 7. Detection scale and stealth factor 1.
    GameObjectStealth();
    ~GameObjectStealth() override;
    GameObjectStealth(const GameObjectStealth&) = delete;
    GameObjectStealth& operator=(const GameObjectStealth&) = delete;

    // The sweep turn moves to the next live component (0 when there are none); the game mode runs it at the
    // end of every update.
    static void AdvanceSweepTurn();
    static int GetSweepTurn() { return s_sweepTurn; }
    static void ResetSweepTurn() { s_sweepTurn = 0; }

    void OnMessage(Message* message) override;

    virtual ObjectStealthInfo* AddEntry(GameObject* object);
    virtual void RemoveEntry(GameObject* object);
    virtual bool HasEntry(GameObject* object) { return FindEntry(object) != nullptr; }
    virtual void ClearEntries();
    virtual ObjectStealthInfo* FindEntry(GameObject* object);
    // Every record undetected and without detector; the owner's level, fire timer and detector cleared.
    virtual void ResetDetection();
    // The defaults from the detection scale and stealth factor; no owner, no records, no tracked kinds.
    virtual void ResetDefaults();
    virtual void SetOwner(GameObject* owner) { m_owner = owner; }
    virtual void SetLink(void* link) { m_link = link; }
    virtual bool ShouldTrack(GameObject* other);
    // The record's time; 10 for an object without a record (which therefore counts as detected).
    virtual float GetDetectionTime(GameObject* object);
    virtual GameObject* GetEntryDetector(GameObject* object);
    virtual GameObject* GetDetectedBy() { return m_detectedBy; }
    virtual void ClearDetectorLinks();
    virtual void ForgetObject(GameObject* object);
    virtual bool IsDetected(GameObject* object) { return GetDetectionTime(object) > 0.0f; }
    // Only while the owner can detect, for a tracked object whose stealth is detectable: time grows by the
    // seconds, without cap.
    virtual void AddDetectionTime(GameObject* object, float seconds);
    virtual void RefreshEntries();
    // Once per step of the owner: countdowns, the owner's detected level, the sweep on this component's
    // turn, and the sharing with teammates.
    virtual void Update();
    virtual void HookA(int /*a*/) {}
    virtual void HookB(int /*a*/, int /*b*/, int /*c*/) {}
    virtual float GetDetectedLevel() { return m_detectedLevel; }
    // Every tracked object within radius of position is detected for duration seconds (the reveal time for
    // a duration of 0 or less); the owner becomes the detector of records without one.
    virtual void RevealAround(const Vector3& position, float radius, float duration);
    virtual float GetViewConeCos();
    // How visible the owner is: 0.375 at rest, 1.125 at full speed, 0.75 more while the fire timer runs.
    virtual float GetVisibility();
    // How the owner's movement shrinks its nearness detection: 0.75 slow, 1.125 from 3/4 of max speed.
    virtual float GetMovementFactor();
    virtual void AddFireTime(float seconds);
    virtual float GetFireVisibility() { return m_fireTimer > 0.0f ? 0.75f : 0.0f; }

    GameObject* GetOwner() const { return m_owner; }
    void* GetLink() const { return m_link; }
    const Array<ObjectStealthInfo*>& GetEntries() const { return m_records; }
    void AddTrackedKind(int classId) { m_trackedKinds.Add(classId); }
    const Array<int>& GetTrackedKinds() const { return m_trackedKinds; }
    float GetDetectionScale() const { return m_detectionScale; }
    float GetStealthFactor() const { return m_stealthFactor; }
    // Set before ResetDefaults, which derives the decay factor and the cone angle from them.
    void SetDetectionScale(float scale) { m_detectionScale = scale; }
    void SetStealthFactor(float factor) { m_stealthFactor = factor; }
    float GetDecayFactor() const { return m_decayFactor; }
    float GetDetectionTimeLimit() const { return m_detectionTimeLimit; }
    float GetRevealTime() const { return m_revealTime; }
    float GetFireTimer() const { return m_fireTimer; }
    float GetShareTimer() const { return m_shareTimer; }
    bool CanDetect() const { return m_canDetect; }
    bool IsDetectable() const { return m_isDetectable; }
    // The mission script's "mod_detection".
    void SetCanDetect(bool on) { m_canDetect = on; }
    void SetDetectable(bool on) { m_isDetectable = on; }
    // Whether the owner runs Update every step (true unless the owner says otherwise). A component nobody
    // updates (a building's) never counts its records down: teammates leave nothing in it and take nothing from
    // it, or what they left would come back to them undiminished and an enemy once seen would stay detected.
    void SetUpdatedByOwner(bool on) { m_updatedByOwner = on; }
    bool IsUpdatedByOwner() const { return m_updatedByOwner; }
    // The nearness radius within which this component detects other's owner this step (20..200).
    float GetDetectRadius(GameObjectStealth& other);
    // The owner's nearness range (a circle on the ground) and its three axes on the "stealth" debug layer:
    // the player's own object only, or every object with stealth while the "stealthall" switch is set.
    void DebugDraw();

private:
    // Detection of a record's object by `seconds`, capped above the object's limit at limit + 2.
    void AddDetection(ObjectStealthInfo& record, float seconds);
    void Sweep();
    // ShouldTrack with the owner's team already looked up (the refresh asks it for every object of the mode).
    bool TracksAgainst(GameObject* other, GameTeam* ownerTeam);
    void ShareWithTeam();
    // The object's stealth when it has one that others can detect.
    static GameObjectStealth* DetectableStealthOf(GameObject* object);
    // Speed and max speed of the owner as a 0..1 fraction between lo and hi times max speed.
    float SpeedFraction(float lo, float hi);

    float m_detectedLevel = 0.0f;
    GameObject* m_detectedBy = nullptr;
    void* m_link = nullptr;
    GameObject* m_owner = nullptr;
    float m_detectionScale = 1.0f;
    float m_stealthFactor = 1.0f;
    float m_detectionTimeLimit = 6.0f;
    float m_detectionGain = 5.0f;
    float m_decayFactor = 1.0f;
    float m_revealTime = 5.0f;
    float m_nearRadius = 25.0f;
    float m_rangeLimit = 3000.0f;
    float m_coneAngle = 0.08726646f; // radians
    bool m_canDetect = true;
    bool m_isDetectable = true;
    float m_fireTimer = 0.0f;
    float m_fireTimerLimit = 4.0f;
    float m_shareTimer = 0.0f;
    float m_shareInterval = 1.0f;
    bool m_updatedByOwner = true;
    Array<int> m_trackedKinds;
    Array<ObjectStealthInfo*> m_records;
    // The records by object, so each step's refresh and the enemies' look-ups of the owner stay constant time
    // per object. Only looked up: the records' order (the sweep's, the sharing's) is m_records'.
    PointerMap<GameObject, ObjectStealthInfo*> m_recordOf;

    inline static int s_sweepTurn = 0;
};
