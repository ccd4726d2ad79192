#pragma once
// The computer-opponent orders and settings of mission scripts (keywords beginning "ai_"): each lists the
// units it applies to in "object" ("objects" for the target list) and, once grown, gives one order or
// setting to every listed unit's navigator controller, at once (no queueing), and the script goes on.
// Entries that name no spawned unit with a navigator controller are skipped. Numbers that are not finite
// count as not given: the default of the parameter applies (for "maxPathDist", the unit's own value stays),
// and the action says so once.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/DataStructures/Array.h"

class GameObject;
class NavigatorAIController;
struct BoundingSphere;
struct Vector3;

class AIScriptAction : public ScriptAction
{
  public:
    // The navigator controller of entry i's spawned unit (the unit in *unit); none when the entry is no
    // object definition, has no spawned object, or its actor has no navigator controller.
    static NavigatorAIController* UnitController(ScriptTargetList& list, int i, GameObject** unit = nullptr);
    // A location's position and, for a radius of 0 or less, its scale as the radius.
    static Vector3 LocationPoint(BaseDef* location);
    // "maxPathDist" goes to the controller unless it is 1e37 (keep the unit's own value) or not finite.
    void ApplyMaxPathDist(NavigatorAIController* controller, float maxPathDist);
    // The spheres of every map path of the list, in order.
    static void BuildSpheres(ScriptTargetList& paths, Array<BoundingSphere>& spheres);
    // The value, or the fallback when it is not finite (reported once per action).
    float Finite(float value, float fallback, const char* name);

    bool reportedNonFinite = false;
};

class SAAI_Navigator_Halt : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_Halt, "ai_navigator_halt")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
};

class SAAI_Navigator_Follow : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_Follow, "ai_navigator_follow")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* target = nullptr; // not owned
};

class SAAI_Navigator_Move : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_Move, "ai_navigator_move")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* location = nullptr; // not owned
};

class SAAI_Navigator_MovePath : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_MovePath, "ai_navigator_movepath")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        object.Take();
        path.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    ScriptTargetList path;
    bool loop = false;
    float maxPathDist = 1.0f;
};

class SAAI_Navigator_Patrol : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_Patrol, "ai_navigator_patrol")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* location = nullptr; // not owned
    float radius = -1.0f;
};

class SAAI_Navigator_Wander : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_Wander, "ai_navigator_wander")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
};

class SAAI_ArmedNavigator_AttackTargetOnly : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_AttackTargetOnly, "ai_armednavigator_attacktargetonly")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* target = nullptr; // not owned
    bool disableLOS = false;
};

class SAAI_ArmedNavigator_Defend : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_Defend, "ai_armednavigator_defend")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* target = nullptr;   // not owned
    BaseDef* location = nullptr; // not owned
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    bool go_to_target = true;
    bool simple_follow = true;
    float repos_min_dist = 10.0f;
    float repos_max_dist = 20.0f;
    float repos_angle = 30.0f;
};

class SAAI_ArmedNavigator_FreeKill : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_FreeKill, "ai_armednavigator_freekill")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
};

class SAAI_ArmedNavigator_Guard : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_Guard, "ai_armednavigator_guard")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
};

class SAAI_ArmedNavigator_Roaming : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_Roaming, "ai_armednavigator_roaming")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* location = nullptr; // not owned
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    float radius = -1.0f;
    bool go_to_target = true;
};

class SAAI_ArmedNavigator_MoveAggressive : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_MoveAggressive, "ai_armednavigator_move_aggressive")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* location = nullptr; // not owned
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    bool go_to_target = true;
};

class SAAI_ArmedNavigator_MovePathsAggressive : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_MovePathsAggressive, "ai_armednavigator_movepath_aggressive")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        object.Take();
        path.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    ScriptTargetList path;
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    bool loop = false;
    bool go_to_target = true;
    float maxPathDist = 1.0f;
    bool stopToFire = false;
    bool retreatOnHit = false;
};

class SAAI_ArmedNavigator_MovePathsEvasive : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_MovePathsEvasive, "ai_armednavigator_movepath_evasive")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        object.Take();
        path.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    ScriptTargetList path;
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    float maxPathDist = 1.0f;
};

class SAAI_ArmedNavigator_AttackTargetAggressive : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_AttackTargetAggressive, "ai_armednavigator_attacktargetaggressive")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* target = nullptr; // not owned
    float attack_radius = 100.0f;
    float retreat_radius = 150.0f;
    bool go_to_target = true;
};

class SAAI_Navigator_EnableTeamMateEvasion : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_EnableTeamMateEvasion, "ai_navigator_teamevasion")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    bool enable = true;
};

class SAAI_ArmedNavigator_SetTargetList : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_SetTargetList, "ai_armednavigator_settargetlist")
    ~SAAI_ArmedNavigator_SetTargetList() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        objects.Take();
        targets.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList objects;
    ScriptTargetList targets;
    bool active = true;
    bool stand = true;
    char* classAllowed = nullptr; // new[] owned
    bool disableLOS = false;

    // Reads "classAllowed" into classIds: comma-separated class names; an unknown name is reported (until
    // the report is ignored) and skipped.
    void ParseClassList(const char* text);
    // The class id (what a definition's IsA takes) of the registered definition class of exactly that name;
    // -1 when there is none.
    static int GetClassIdByName(const char* name);
    Array<int> classIds;
};

class SAAI_ArmedNavigator_KTMOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_KTMOptions, "ai_armednavigator_ktm_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    bool enabled = true;
    float angle_increment = 0.8726646f;
    float min_dist = 20.0f;
    float max_dist = 40.0f;
    float next_dist = 12.0f;
    float sleep_duration = 6.0f;
    float additional_max_dist = 20.0f;
    float change_dir_probability = 0.03f;
};

class SAAI_ArmedNavigator_MHWSOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_MHWSOptions, "ai_armednavigator_mhws_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    bool enabled = true;
    float min_dist = 70.0f;
    bool rotation_enabled = true;
    float rotation_angle = 0.5235988f;
};

class SAAI_ArmedNavigator_DFDOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_DFDOptions, "ai_armednavigator_dfd_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    float min_dist = 20.0f;
};

class SAAI_ArmedNavigator_BMOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_BMOptions, "ai_armednavigator_bm_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    bool enabled_on_other_hit = true;
    bool enabled_on_self_hit = true;
};

class SAAI_ArmedNavigator_KTLAOptions : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_KTLAOptions, "ai_armednavigator_ktla_options")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    float duration = 30.0f;
};

class SAAI_Navigator_AdditionalPathMatchRadius : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_AdditionalPathMatchRadius, "ai_navigator_additionalpathmatchradius")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    float radius = 0.0f;
};
