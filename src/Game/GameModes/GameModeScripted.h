#pragma once
// GameModeScripted (kind 11): the host of one procedural mission (a drill). It creates the mission (GMScript)
// from its type, hands it its layout parameters and difficulty, spawns the player where the mission says,
// keeps a pool of 16 disabled computer tanks the mission reuses, forwards the step, drawing, controls and the
// objects' enable and disable messages to it, and stores the drill's medal when the mission is won. It also
// keeps the process-wide drill difficulty that the campaign's computer tanks of team 1 are levelled by.
#include "Game/GameModes/GameModeCustom.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"

#include <string>

class GMScript;
class MapInfoCfgParams;
class StackCfg;

constexpr int SCRIPTED_TANK_POOL_SIZE = 16;
constexpr int SCRIPTED_MODE_MASK = 2051;

class GameModeScripted : public GameModeCustom, public MessageSystemListener
{
public:
    GameModeScripted();
    ~GameModeScripted() override;

    // The process-wide drill difficulty (a whole number), written when a scripted match's setup is prepared;
    // 0 until then.
    static int GetResultGrade() { return s_resultGrade; }
    // Stores the value truncated toward zero; values beyond the int range are clamped to it.
    static void StoreResultGrade(float result);
    // Back to 0 (tests and a new session).
    static void ResetResultGrade() { s_resultGrade = 0; }

    // --- set by the launcher before loading ---------------------------------------------------------------------
    void SetMissionType(int type) { m_missionType = type; }
    int GetMissionType() const { return m_missionType; }
    void SetDifficulty(float value) { m_difficulty = value; }
    float GetDifficulty() const { return m_difficulty; }
    // The layout record handed to the mission (null: none); owned only when asked (a missions-list entry keeps
    // its own). An earlier owned record is deleted.
    void SetParams(MapInfoCfgParams* params, bool owned);
    MapInfoCfgParams* GetParams() const { return m_params; }
    // A copy of the parameters file's name; a name with ".." or a leading '/' is refused (false, none kept).
    bool SetParamsFile(const char* name);
    const std::string& GetParamsFile() const { return m_paramsFile; }
    // The drill's set (from 1) and number (0..9) whose status the end stores.
    void SetDrillKey(int set, int number)
    {
        m_drillSet = set;
        m_drillNumber = number;
    }
    int GetDrillSet() const { return m_drillSet; }
    int GetDrillNumber() const { return m_drillNumber; }
    // The drill's stored status; 0 for a key outside 200 sets of 10.
    int GetStoredDrillStatus() const;

    // --- the mission ---------------------------------------------------------------------------------------
    // Creates the mission of the type when there is none: the parameters (held, else read from the file; a file
    // that does not read shows "Alert") and the difficulty. A type outside 0..6 leaves none.
    virtual void CreateMission(int type);
    GMScript* GetMission() const { return m_mission; }
    // Takes ownership of a mission made elsewhere (tests); an earlier one is deleted.
    void SetMission(GMScript* mission);
    // The last pooled tank, taken out of the pool; null when the pool is empty.
    GameObject* TakePooledTank();
    const Array<GameObject*>& GetTankPool() const { return m_tankPool; }
    // Puts the object at the position, turned to the direction's heading.
    void PlaceObject(GameObject* object, const Vector3& position, const Vector3& direction);

    // --- the engine's and the custom base's hooks ---------------------------------------------------------------
    bool OnControl(GameAction& action) override;
    // The pool's removed tanks are deleted and the pool emptied, then the match unloads.
    void Unload() override;
    void OnLoadStep5() override;
    void OnLoadStep8() override;
    void UpdateObjects() override;
    void RenderObjects(int pass) override;
    // The mission's drawings come before the objects in layer 1, some of them blended.
    void RenderOpaqueObjectsFirst() override {}
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation) override;
    // A new HUD (at loading, and whenever it is built again): the mission then makes its HUD parts anew.
    void CreateHud() override;
    void RenderHud() override;
    void SetupMatch() override;
    void UpdateModeRules() override;
    MenuFrame* GetPauseMenuFrame() override;
    void PrepareSetupSettings(GameSetupSettings& settings) override;
    int GetModeMask() override { return SCRIPTED_MODE_MASK; }
    bool IsTeamMode() override { return true; }
    void OnMatchEnd() override;
    void SetMatchState(uint8_t state) override;
    void OnMatchOver(bool abandoned) override;
    void RepositionObject(GameObject* object, const Vector3* position) override;
    bool IsControlAllowed(int action) override;
    bool HasRequiredSpawnPoints() override { return true; }
    void ResetDefPosition(ObjectDef* /*definition*/) override {}
    GameModeScripted* AsScripted() { return this; }

    // The message listener part: the objects' enable and disable messages go to the mission.
    void OnMessage(Message* message) override;

protected:
    // Stores the medal and saves the settings when it is above the stored status (nothing for a key outside the
    // table).
    void StoreDrillStatusAtLeast(int medal);
    // Deletes the pooled tanks that are in no object list (the lists delete the others) and empties the pool.
    void ReleaseTankPool();

    GMScript* m_mission = nullptr; // owned
    int m_missionType = 0;
    float m_difficulty = 0.5f;
    MapInfoCfgParams* m_params = nullptr;
    bool m_paramsOwned = false;
    std::string m_paramsFile;
    Array<GameObject*> m_tankPool; // the pooled tanks stay in the mode's object lists
    int m_drillSet = 0;
    int m_drillNumber = 0;
    bool m_listening = false;

    static int s_resultGrade;
};

// The drills launcher: the missions list's custom ("static") entry is set up for the map with the scripted
// kind, and a scripted match starts on it; the mode gets the mission kind (0..6), difficulty 1, the
// parameters file and the drill key (level number from 1, position 0..9). The first and third arguments are
// not read. False, starting nothing, for a map or parameters name that forms a path out of the data folder,
// a kind outside 0..6, or a list without its custom entry.
bool StartScriptedMission(int, const char* mapName, int, int scriptKind, const char* paramsFile, int levelNumber,
                          int position);
