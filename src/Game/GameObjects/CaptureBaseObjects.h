#pragma once
// The objects of team bases, the hill and repair zones.
//
// GameBaseObject: a capturable zone. A definition whose "SpawnGameModeMask" has bit 5 (value 32, the hill
// mode) makes a hill; any other a capture base. Every fixed step the base counts the living tanks of teams 0
// and 1 within its radius and moves its influence:
// - capture base: the influence is the owner's hold, 0..maximum. The side with more tanks leads (on a tie
//   the owner leads by "emptyTeamInfluence"); the owner's lead refills the hold, another side's drains it by
//   the difference per second; below 0 (not at 0) the leader takes the base, announced, with a full hold.
// - hill: the influence runs from -maximum (team 1) to +maximum (team 0), moved by 0.75 per second per tank
//   of difference (at most 3); an empty hill decays toward 0 by "emptyTeamInfluence" per second while it is
//   beyond the owner threshold. The hill is owned only at a full end.
// The owner is the base team (GetBaseTeam), BASE_NEUTRAL_TEAM while nobody holds it; it is kept apart from
// the object's own team record, whose members the team AIs and the targeting walk (a base is nobody's target).
// A pole flag rises with the shown influence (FlagModel) and a ring on the ground takes the owner's colour.
// Guests never change the owner themselves: the host's update (5 bytes) carries it.
//
// BaseRepairObject: an invisible sphere that heals every enabled, living object inside it, of any team.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GFX/RingMarker.h"

#include "Game/GameMap/Script/defs/GameBaseDef.h"

#include <cstdint>

constexpr int BASE_NEUTRAL_TEAM = 126;

class FlagModel;

class GameBaseObject : public GameObject
{
public:
    static constexpr uint32_t kHillMaskBit = 32;      // "SpawnGameModeMask" bit 5: the hill mode
    static constexpr float kFollowRate = 4.0f;        // shown influence per second
    static constexpr float kOwnerThreshold = 1.0f;    // |influence| below it: no colour, no decay
    static constexpr float kHillRate = 0.75f;         // hill influence per second per tank of difference
    static constexpr int kHillLeadCap = 3;            // tanks of difference that count at most
    static constexpr float kRingTurnRate = 0.25f;     // radians per second while contested
    static constexpr float kVoiceRatio = 0.8f;        // hill ratio of the "nearly taken" lines
    static constexpr int kOwnerText = 897;            // "%s took %s" (team, base)
    static constexpr float kOwnerTextSeconds = 10.0f;
    static constexpr int kInBaseScoreEvent = 4;       // seconds spent in another team's base
    static constexpr int kVoiceEnemyNearly = 33;      // the enemy nearly holds the hill
    static constexpr int kVoiceOwnNearly = 34;        // the player's team nearly holds the hill
    static constexpr int kVoiceHillLost = 35;         // the hill swings away from the player's team
    static constexpr int kUpdateBytes = 5;            // owner byte, influence float
    static constexpr int kFullStateBytes = 4;         // influence float
    static constexpr int kHudIconFrame = 156;
    static constexpr int kMarkerFrame = 153;       // the base's marker icon
    static constexpr int kAlliedMarkerFrame = 157; // in the map view, a base the player's side holds
    static constexpr int kAlliedMarkerView = 3;    // the map view's variant for allies
    static constexpr const char* kModelName = "data/models/gameplay/domination_base.POD";

    explicit GameBaseObject(GameBaseDef* def);
    ~GameBaseObject() override;

    void Init() override;
    // The world matrix: the identity scaled by 2 at the definition's point.
    void ApplyDefTransform() override;
    // The static body from the pole model's "col_body" (else "oh_0").
    void CreatePhysics() override;
    // LOD 1 nearer than 100, 2 nearer than 1000, else 4.
    void UpdateVisibility() override;
    // Counts the tanks in the radius, then ApplyPresence; the model and the ring follow.
    void Update() override;
    // The shown model; in pass 0 the ring too.
    void Render(int pass) override;
    int GetHudIconFrame() override { return kHudIconFrame; }
    // The marker icon: the allied form in the map view's allied variant for a base the player's side holds,
    // the base's own everywhere else.
    int GetIconFrame(int variant) override;
    // Off screen a base is pointed at by an edge arrow; it has no life to show.
    bool GetMarkerFlag() override { return true; }
    bool GetHudFlagA() override { return false; }
    bool IsContested() override { return m_active; }
    // Skip set: nothing; else the owner byte and the influence.
    void WriteUpdate(DataBuffer& buffer, int skip) override;
    // The owner applied silently, then the influence; a non-finite influence is refused, any other clamped
    // to the base's range; an owner byte above 126 means none.
    void ReadUpdate(DataBuffer& buffer, int skip) override;
    void WriteFullState(DataBuffer& buffer, bool& written) override;
    bool NeedsFullState() override { return true; }
    void ReadFullState(DataBuffer& buffer) override;
    // The marker point above the pole.
    void GetPositionCopy(Vector3& out) override;

    GameBaseDef* GetBaseDef() const { return m_baseDef; }
    bool IsHill() const { return m_isHill; }
    // Contested: tanks stand in it (and a capture base is not full).
    bool IsActive() const { return m_active; }
    void SetDisabled(bool on) { m_disabled = on; }

    // The owner, BASE_NEUTRAL_TEAM while nobody holds it. SetBaseTeam writes it and nothing else (modes and
    // tests); SetOwnerTeam is the owner change of the rules.
    int GetBaseTeam() const { return m_holder; }
    void SetBaseTeam(int team) { m_holder = team; }
    // The owner change: above 126 is none (reported); unless silent a HUD text names the team and the base
    // for 10 s; the influence becomes the owner's full value and the shown influence 0 (the flag rises from
    // its lowest point); the pole flag takes the owner's colours.
    void SetOwnerTeam(int team, bool silent);
    // The flag model of the player's relation to the team: enemy, ally or neutral.
    void SelectFlagModel(int team);
    // 126 within the owner threshold, 0 above it, 1 below its negative.
    static int OwnerFromInfluence(float value);

    float GetInfluence() const { return m_influence; }
    void SetInfluence(float value) { m_influence = value; }
    float GetShownInfluence() const { return m_shownInfluence; }
    float GetMaxInfluence() const { return m_maxInfluence; }
    void SetMaxInfluence(float value) { m_maxInfluence = value; }
    // How far the pole flag is raised, 0..1 (0 for a base without a maximum).
    float GetRaiseRatio() const;
    // Resources paid per second held ("resourcesGain").
    float GetResourcesGain() const { return m_baseDef ? m_baseDef->resourcesGain : 0.0f; }
    float GetRadius() const { return m_baseDef ? m_baseDef->radius : 0.0f; }
    // One step of the influence rules for the counts of tanks of team 0 and team 1 (dt seconds); owner
    // changes announced, except on a guest.
    void ApplyPresence(int team0Tanks, int team1Tanks, float dt);

    RingMarker& GetRing() { return m_ring; }
    FlagModel* GetShownModel() const { return m_shownModel; }

private:
    void ApplyCaptureRules(int c0, int c1, float dt, bool guest);
    void ApplyHillRules(int c0, int c1, float dt, bool guest);
    void PlayHillVoice();
    void LoadBaseModel();
    void SetRingColour(int team);
    // The relation of the player's team to the team (neutral without a player, a team list or a team).
    int RelationToPlayer(int team) const;
    void TellListener(int team);
    void StepModel();

    GameBaseDef* m_baseDef = nullptr;
    FlagModel* m_shownModel = nullptr;    // one of the three below
    FlagModel* m_friendlyModel = nullptr; // owned
    FlagModel* m_enemyModel = nullptr;    // owned
    FlagModel* m_neutralModel = nullptr;  // owned
    float m_influence = 0.0f;
    float m_maxInfluence = 30.0f;
    float m_shownInfluence = 0.0f;
    float m_previousInfluence = 0.0f;
    float m_previousRatio = 0.0f;
    bool m_isHill = false;
    bool m_active = false;
    bool m_disabled = false;
    bool m_inView = true;
    RingMarker m_ring;
    int m_holder = BASE_NEUTRAL_TEAM;
};

class BaseRepairObject : public GameObject
{
public:
    explicit BaseRepairObject(BaseRepairDef* def) : GameObject(def), m_repairDef(def) {}
    // The zone is invisible.
    void Render(int /*pass*/) override {}
    // Heals every enabled, living object strictly inside the radius by "RepairSpeed" x dt (the object update
    // is not run).
    void Update() override;
    // One step of the healing (dt seconds).
    void Repair(float dt);
    BaseRepairDef* GetRepairDef() const { return m_repairDef; }
    // The definition's uniform scale.
    float GetRadius() const;

private:
    BaseRepairDef* m_repairDef = nullptr;
};
