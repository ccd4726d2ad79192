#pragma once
// GMS_TeamFight (mission kind 3): the player and two computer allies hold a point of the map against waves of
// six enemies that come in from six directions round it. A wave starts 10 s after the previous one is wiped
// out; once the last is gone the player is invulnerable for the closing 10 s and the fight is won; the
// player's tank destroyed loses it. Destroyed allies come back 3 s later near the centre. States: 0 fighting,
// 1 lost, 2 won. The wave points come from a seed (six on a circle of 200 round a centre) or a stored layout
// (its first three). The tanks belong to the game mode; the lists only point at them.
#include "Game/Missions/GMScript.h"

// The mission's texts (text indexes).
constexpr int FIGHT_TEXT_LOST = 233;
constexpr int FIGHT_TEXT_WON = 1336;
constexpr int FIGHT_TEXT_INTRO = 1337;
constexpr int FIGHT_TEXT_OBJECTIVE = 1454;
constexpr int FIGHT_WAVE_POINTS = 6;
constexpr int FIGHT_STORED_WAVES = 3;       // a stored layout plays its first three wave points
constexpr int FIGHT_WAVE_SIZE = 6;
constexpr float FIGHT_WAVE_RADIUS = 200.0f; // world units from the centre
constexpr float FIGHT_WAVE_GAP = 10.0f;     // seconds without enemies before the next wave
constexpr float FIGHT_CLOSING = 10.0f;      // seconds
constexpr float FIGHT_ALLY_RESPAWN = 3.0f;  // seconds

enum TeamFightState
{
    FIGHT_STATE_FIGHTING = 0,
    FIGHT_STATE_LOST = 1,
    FIGHT_STATE_WON = 2,
};

class GMS_TeamFight : public GMScript
{
public:
    // --- the base's slots --------------------------------------------------------------------------------
    void Update() override;
    void OnObjectKilled(GameObject* object) override;
    void Prepare() override;
    void AfterSpawn() override;
    bool ShouldRespawn(GameObject* object) override { return object && m_allies.Contains(object); }
    bool ShouldRemove(GameObject* object) override;
    float GetRespawnDelay(GameObject* /*object*/) override { return FIGHT_ALLY_RESPAWN; }
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation) override;
    Vector3 GetPlayerSpawnPoint() override { return m_playerSpawnPos; }
    Vector3 GetPlayerStartRotation() override;
    void OnSkip() override;
    void StoreLayout(MapInfoCfgParams* params) override;
    int GetMissionKind() override { return MISSION_KIND_TEAM_FIGHT; }
    void OnObjectDisabled(GameObject* /*object*/) override {}
    void OnObjectEnabled(GameObject* object) override;
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* player) override;

    // --- the mission's own ----------------------------------------------------------------------------------
    virtual void SpawnAllies();
    virtual void BuildAmbushTypes();
    virtual void PlacePlayer();
    // The centre and wave points from the stored layout (at least two points) or from a seed drawn from the
    // generator, which is then seeded with it.
    void GenerateLayout();
    void SpawnWave();

    Array<GameObject*> m_allies;
    Array<Vector3> m_wavePoints;
    Vector3 m_playerSpawnPos;
    Vector3 m_centre;
    Array<TAmbushType> m_ambushTypes;
    int m_wavesSpawned = 0;
    int m_state = FIGHT_STATE_FIGHTING;
    float m_phaseTime = 0.0f; // seconds
    float m_waveTimer = 0.0f; // seconds
};
