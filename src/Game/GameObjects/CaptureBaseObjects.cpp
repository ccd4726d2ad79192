// Team bases and the hill: the tanks standing inside them, the influence, the owner and its announcement,
// the pole flag and the ring; repair zones.
#include "Game/GameObjects/CaptureBaseObjects.h"

#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/FlagModel.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint16_t kBaseBodyGroup = kCollisionBuildings;
constexpr uint16_t kBaseBodyMask = kCollisionSolidTargetMask;
constexpr float kRingWidth = 1.0f;     // box scale across the circle
constexpr float kRingHeight = 0.25f;
constexpr float kRingFill = 0.4f;      // share of each dash's step
constexpr int kRingSegments = 32;      // 8 at the lowest detail
// Squared, so that it compares directly with the squared camera distance in UpdateVisibility.
constexpr float kHighDetailRangeSq = 50.0f * 50.0f;
constexpr float kTwoPi = 6.28318531f;
constexpr int kTextCapacity = 256;
} // namespace

// Gives the base a usable state before Init runs. Only teams 0 and 1 are taken as holder here,
// without looking up a team record; Init later sets the same fields again through SetOwnerTeam,
// which does need one.
GameBaseObject::GameBaseObject(GameBaseDef* def) : GameObject(def), m_baseDef(def)
{
    if (def)
    {
        m_isHill = (def->spawnMask & kHillMaskBit) != 0;
        m_maxInfluence = def->maxInfluence;
        if (def->team == 0 || def->team == 1)
            m_holder = def->team;
    }
    // A hill's sign tells its side: with a maximum of 30, a hill of team 1 starts at -30, one of
    // team 0 at 30 and an unowned one at 0. A capture base starts full whoever holds it, even
    // nobody.
    m_influence = m_isHill ? (m_holder == 0 ? m_maxInfluence : m_holder == 1 ? -m_maxInfluence : 0.0f)
                           : m_maxInfluence;
    m_previousInfluence = m_shownInfluence = m_influence;
}

GameBaseObject::~GameBaseObject()
{
    // m_shownModel only points at one of these three, so it must not be deleted as well.
    delete m_friendlyModel;
    delete m_enemyModel;
    delete m_neutralModel;
}

// The order matters: the maximum and the three flag models must be in place before SetOwnerTeam,
// which fills the influence from the one and picks the shown flag from the others.
void GameBaseObject::Init()
{
    GameObject::Init();
    m_isHill = m_baseDef && (m_baseDef->spawnMask & kHillMaskBit) != 0;
    m_shownModel = nullptr;
    m_maxInfluence = m_baseDef ? m_baseDef->maxInfluence : 30.0f;
    m_influence = m_isHill ? 0.0f : m_maxInfluence;
    m_previousInfluence = m_influence;
    m_previousRatio = 0.0f;
    m_active = false;
    m_disabled = false;
    m_inView = false;
    LoadBaseModel();
    SetOwnerTeam(m_baseDef ? m_baseDef->team : BASE_NEUTRAL_TEAM, true);
    // SetOwnerTeam has just put the shown influence to 0 for a rising flag. At the start there was
    // no capture, so the flag begins at its proper height instead.
    m_shownInfluence = m_influence;

    const Vector3 at = m_baseDef ? m_baseDef->GetPosition() : Vector3();
    ApplyDefTransform();

    m_ring.radius = GetRadius();
    m_ring.thickness = kRingWidth;
    m_ring.height = kRingHeight;
    m_ring.fill = kRingFill;
    m_ring.SetSegments(kRingSegments);
    m_ring.rotation = 0.0f;
    m_ring.centre = at;
    SetRingColour(m_holder);
}

// Can run again on a loaded base: the old flags are deleted and the pointers cleared before
// loading. Without the clearing, a failed load would leave dangling pointers for the destructor to
// delete a second time. After a failed load all four pointers are null, which the drawing and
// stepping code checks for.
void GameBaseObject::LoadBaseModel()
{
    delete m_friendlyModel;
    delete m_enemyModel;
    delete m_neutralModel;
    m_friendlyModel = m_enemyModel = m_neutralModel = nullptr;
    m_shownModel = nullptr;
    m_eyeOffset = Vector3(0.0f, 10.0f, 50.0f);
    Model* model = LoadModel(kModelName, true);
    if (!model)
        return;
    // All three flags are loaded from the same Model and differ by their team textures; the
    // neutral one keeps the textures it was loaded with.
    m_neutralModel = new FlagModel();
    m_neutralModel->Load(model);
    m_enemyModel = new FlagModel();
    m_enemyModel->Load(model);
    m_enemyModel->SetTeamTextures(1);
    m_friendlyModel = new FlagModel();
    m_friendlyModel->Load(model);
    m_friendlyModel->SetTeamTextures(0);
}

void GameBaseObject::ApplyDefTransform()
{
    // The pole model is drawn at twice its size, standing at the definition's point, whatever the
    // definition's own rotation and scale (which the creation's placement step would take).
    GameObject::ApplyDefTransform();
    const Vector3 at = m_baseDef ? m_baseDef->GetPosition() : Vector3();
    m_transform = Matrix();
    // Elements 0, 5 and 10 are the diagonal and carry the scale; 12 to 14 carry the translation.
    m_transform.m[0] = m_transform.m[5] = m_transform.m[10] = 2.0f;
    m_transform.m[12] = at.x;
    m_transform.m[13] = at.y;
    m_transform.m[14] = at.z;
    // Kept equal to the matrix translation, because UpdateVisibility measures the camera distance
    // from m_position but places the culling sphere by the matrix.
    m_position = at;
}

void GameBaseObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    // The definition's model only decides whether there is a body at all; the mesh itself comes
    // from kModelName.
    if (!m_baseDef || !m_baseDef->model)
        return;
    // The body stands at the definition's placement; the drawn pole keeps its doubled size.
    Matrix placement;
    NormalizeTransform(Matrix::MakeTransform(m_baseDef->rot, m_baseDef->pos, m_baseDef->scl), placement);
    Model* model = LoadModel(kModelName, false);
    Mesh* mesh = model ? model->FindMesh("col_body") : nullptr;
    if (!mesh && model)
        mesh = model->FindMesh("oh_0");
    m_shape = mesh ? PhysicsShape::CreateFromMesh(mesh) : nullptr;
    if (!m_shape)
        return;
    m_body = new PhysicsBody(0.0f, placement, m_shape, kBaseBodyGroup, kBaseBodyMask, false);
    m_body->SetCollisionObject(this);
}

// Every rule-driven or received change of owner goes through here, so that holder, influence,
// shown influence and flag change together. It overwrites m_influence, so a caller with a value of
// its own must set it afterwards, as ReadUpdate does.
void GameBaseObject::SetOwnerTeam(int team, bool silent)
{
    if (team < 0 || team > BASE_NEUTRAL_TEAM)
    {
        KV_ERROR_MSG(false, "Invalid team id.");
        team = BASE_NEUTRAL_TEAM;
    }
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    // Ids from 2 to 125 pass the range check above, but count as an owner only if the team list
    // has a record for them; otherwise the base ends up neutral.
    GameTeam* record = teams && team != BASE_NEUTRAL_TEAM ? teams->GetTeam(team) : nullptr;
    if (!silent)
        if (auto* custom = dynamic_cast<GameModeCustom*>(mode))
        {
            char16_t baseName[64] = {};
            WStrCopyN(baseName, GetDisplayName(), 64);
            char16_t text[kTextCapacity];
            const char16_t* teamName = record && record->GetName() ? record->GetName() : u"";
            WStringFormatChecked(text, kTextCapacity, custom->GetText(kOwnerText), "ww", teamName, baseName);
            custom->ShowTimedText(text, kOwnerTextSeconds);
        }
    // A team without a record is nobody's base (not the -1 that an id of none would be).
    m_holder = record ? record->GetId() : BASE_NEUTRAL_TEAM;
    // The sign goes by the holder just resolved, not by the argument: a hill given to a team
    // without a record gets 0, not a full end.
    if (m_isHill)
        m_influence = m_holder == 0 ? m_maxInfluence : m_holder == 1 ? -m_maxInfluence : 0.0f;
    else
        m_influence = m_maxInfluence;
    // On a capture base the flag then climbs at kFollowRate: with a maximum of 30 it needs 30 / 4
    // = 7.5 seconds to reach the top. A hill's flag ignores this value, see GetRaiseRatio.
    m_shownInfluence = 0.0f;
    SelectFlagModel(m_holder);
}

int GameBaseObject::RelationToPlayer(int team) const
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    // BASE_NEUTRAL_TEAM is refused as the team asked about, so an unowned base is neutral to
    // everyone and never reaches GetRelation.
    if (player && teams && team >= 0 && team < BASE_NEUTRAL_TEAM && player->GetTeamId() <= BASE_NEUTRAL_TEAM)
        return teams->GetRelation(player->GetTeamId(), team);
    return TEAM_RELATION_NEUTRAL;
}

int GameBaseObject::GetIconFrame(int variant)
{
    return variant == kAlliedMarkerView && RelationToPlayer(m_holder) == TEAM_RELATION_ALLIED ? kAlliedMarkerFrame
                                                                                               : kMarkerFrame;
}

// The choice depends on the current player as well as on the team, so Update repeats it each step.
// The result is null when the models failed to load.
void GameBaseObject::SelectFlagModel(int team)
{
    const int relation = RelationToPlayer(team);
    m_shownModel = relation == TEAM_RELATION_ENEMY  ? m_enemyModel
                   : relation == TEAM_RELATION_ALLIED ? m_friendlyModel
                                                    : m_neutralModel;
}

// The threshold itself still belongs to nobody: 1.0 and -1.0 give BASE_NEUTRAL_TEAM, 1.5 gives
// team 0 and -1.5 gives team 1.
int GameBaseObject::OwnerFromInfluence(float value)
{
    if (std::fabs(value) < kOwnerThreshold)
        return BASE_NEUTRAL_TEAM;
    return value > kOwnerThreshold ? 0 : value < -kOwnerThreshold ? 1 : BASE_NEUTRAL_TEAM;
}

float GameBaseObject::GetRaiseRatio() const
{
    // A base without a maximum shows its flag at the lowest point rather than dividing by zero.
    if (!(m_maxInfluence > 0.0f))
        return 0.0f;
    // A hill is held as firmly at its negative end as at its positive one, hence the absolute
    // value: -15 of 30 raises the flag halfway. A capture base uses the shown influence, which
    // lags behind the real one and so moves smoothly after a capture.
    const float value = m_isHill ? std::fabs(m_influence) : m_shownInfluence;
    return std::clamp(value / m_maxInfluence, 0.0f, 1.0f);
}

void GameBaseObject::UpdateVisibility()
{
    // Measured here, where the match has set this frame's camera as the view: in the fixed step the device
    // still holds whatever view it drew last (the HUD's flat one after a frame), which culled the pole away.
    GameObjectView view;
    if (!GetVisibilityView(view))
    {
        // Without a view nothing can be measured, so the pole stays drawable at low detail. Render
        // goes by m_inView and not by the LOD, so LOD_HIDDEN does not hide it.
        m_lodLevel = LOD_HIDDEN;
        m_inView = true;
        if (m_shownModel)
            m_shownModel->SetHighDetail(false);
        return;
    }
    const float distanceSq = Vector3::DistanceSquared(view.cameraPosition, m_position);
    m_lodLevel = distanceSq < 100.0f * 100.0f ? LOD_NEAR : distanceSq < 1000.0f * 1000.0f ? LOD_MIDDLE : LOD_HIDDEN;
    // Set on all three flags, not just the shown one, so that a change of owner between two
    // visibility updates brings in a flag already at the right detail.
    for (FlagModel* model : {m_friendlyModel, m_enemyModel, m_neutralModel})
        if (model)
            model->SetHighDetail(distanceSq <= kHighDetailRangeSq);
    // In view: the sphere passes every plane but the far one.
    Vector3 centre = m_transform.GetTranslation();
    float radius = 0.0f;
    if (m_shownModel && m_shownModel->model)
    {
        centre += m_shownModel->model->boundsCentre;
        radius = m_shownModel->model->boundsRadius;
    }
    m_inView = view.SphereWithinSides(centre, radius);
}

void GameBaseObject::Update()
{
    GameMode* mode = GetCurrentGameMode();
    SelectFlagModel(m_holder);
    const bool loaded = mode && mode->IsLoaded();
    // A disabled base, or one whose match is still loading, keeps its influence and owner frozen;
    // only its flag is stepped.
    if (m_disabled || !loaded)
    {
        StepModel();
        return;
    }

    const float dt = FrameTime;
    const float radius = GetRadius();
    const Vector3 centre = GetPosition();
    int counts[2] = {0, 0};
    if (GameTeamList* teams = mode->GetTeamList())
        for (int team = 0; team < 2; ++team)
        {
            GameTeam* record = teams->GetTeam(team);
            if (!record)
                continue;
            for (GameObject* member : record->GetMembers())
            {
                // Only living, enabled tanks count toward the influence and earn score; other team
                // members are passed over.
                if (!member || member == this || !member->AsTank() || !member->IsEnabledAndAlive())
                    continue;
                // Along the ground: a base placed on the terrain counts tanks on a slope above or below it.
                if (Vector3::DistanceSquaredXZ(member->GetPosition(), centre) > radius * radius)
                    continue;
                ++counts[team];
                GameScore* score = member->GetActor() ? member->GetActor()->GetScore() : nullptr;
                if (!score)
                    continue;
                // Adding dt each step makes the score value a number of seconds. Time in a neutral
                // base counts too, since its holder is neither team.
                if (m_holder != team)
                    score->AddValue(kInBaseScoreEvent, dt);
                // The participant is marked as in the objective this step (the score table shows the mark)
                // and as having been in one.
                if (auto* custom = static_cast<KelvoScore*>(score->AsCustomScore()))
                    custom->flags |= 3u;
            }
        }
    ApplyPresence(counts[0], counts[1], dt);
}

// Runs on guests as well, so their influence, flag and ring keep moving between the host's
// updates; the guest flag holds back only the change of owner.
void GameBaseObject::ApplyPresence(int team0Tanks, int team1Tanks, float dt)
{
    GameMode* mode = GetCurrentGameMode();
    const bool guest = mode && mode->IsNetworkClient();
    if (m_isHill)
        ApplyHillRules(team0Tanks, team1Tanks, dt, guest);
    else
        ApplyCaptureRules(team0Tanks, team1Tanks, dt, guest);
    if (m_active)
    {
        m_ring.rotation += kRingTurnRate * dt;
        // Keeps the angle within one turn. At 0.25 radians per second a turn takes about 25
        // seconds, so a normal step passes the limit by far less than a turn and one subtraction
        // is enough.
        if (m_ring.rotation > kTwoPi)
            m_ring.rotation -= kTwoPi;
    }
    // Must come last: PlayHillVoice, called inside the hill rules, compares the new influence with
    // the previous step's.
    m_previousInfluence = m_influence;
}

// With team 0 holding and 1 tank against 3, d is -2, team 1 leads and the hold drains by 2 per
// second, so a full 30 lasts 15 seconds. A neutral base is drained by whichever team leads, since
// neither is its holder.
void GameBaseObject::ApplyCaptureRules(int c0, int c1, float dt, bool guest)
{
    m_active = (c0 != 0 || c1 != 0) && m_influence < m_maxInfluence;
    int d = c0 - c1;
    int leader = d > 0 ? 0 : 1;
    float amount = float(std::abs(d));
    if (d == 0)
    {
        // A tie, an empty base included, makes the holder the leader, so the hold recovers at the
        // definition's rate instead of standing still.
        leader = m_holder;
        amount = m_baseDef ? m_baseDef->emptyTeamInfluence : 1.0f;
    }
    if (leader == m_holder)
        m_influence += dt * amount;
    else
        m_influence -= dt * amount;
    // Only the upper end is limited here, because falling below 0 is what triggers the capture. On
    // a guest the value may stay negative until an update from the host replaces it; GetRaiseRatio
    // clamps the flag meanwhile.
    m_influence = std::min(m_influence, m_maxInfluence);

    // The shown influence follows at most kFollowRate per second, never past it.
    const float step = kFollowRate * dt;
    if (m_shownInfluence < m_influence)
        m_shownInfluence = std::min(m_shownInfluence + step, m_influence);
    else
        m_shownInfluence = std::max(m_shownInfluence - step, m_influence);

    // A base nobody can fill never changes hands.
    if (m_influence < 0.0f && m_maxInfluence > 0.0f && !guest)
    {
        // SetOwnerTeam also refills the hold, so the condition above does not hold again on the
        // next step.
        SetOwnerTeam(leader, false);
        TellListener(leader);
    }
    StepModel();
    SetRingColour(m_holder);
}

void GameBaseObject::ApplyHillRules(int c0, int c1, float dt, bool guest)
{
    GameMode* mode = GetCurrentGameMode();
    if (auto* custom = dynamic_cast<GameModeCustom*>(mode))
        if (TankHUD* hud = custom->GetTankHud(); hud && hud->dominationBar)
            hud->dominationBar->SetCounts(c0, c1);
    // Five tanks against one count as a difference of 3, not 4: 3 * 0.75 = 2.25 per second, or
    // about 13 seconds from 0 to a maximum of 30.
    m_influence += dt * kHillRate * float(std::clamp(c0 - c1, -kHillLeadCap, kHillLeadCap));
    // Kept within its ends: a hill already owned is not taken (and announced) again every step, so its
    // full end is where it stays.
    if (m_maxInfluence > 0.0f)
        m_influence = std::clamp(m_influence, -m_maxInfluence, m_maxInfluence);
    if (c0 == 0 && c1 == 0 && std::fabs(m_influence) > kOwnerThreshold)
    {
        const float decay = (m_baseDef ? m_baseDef->emptyTeamInfluence : 1.0f) * dt;
        // The max and min stop the decay at 0, so that a long step cannot carry the influence over
        // to the other team's side.
        m_influence = m_influence > 0.0f ? std::max(0.0f, m_influence - decay) : std::min(0.0f, m_influence + decay);
    }
    m_active = c0 != 0 || c1 != 0;
    // With a maximum of 0 the first comparison is true even for an untouched hill, which is why
    // the ownership test below also asks for a positive maximum.
    const int fullOwner = m_influence >= m_maxInfluence ? 0 : m_influence <= -m_maxInfluence ? 1 : BASE_NEUTRAL_TEAM;
    // The flag follows the side the influence leans to, while m_holder changes only at a full end.
    // A hill that has decayed to neutral colours therefore still belongs to its last holder.
    SelectFlagModel(OwnerFromInfluence(m_influence));
    if (fullOwner != BASE_NEUTRAL_TEAM && m_maxInfluence > 0.0f && !guest)
    {
        // Announced once per change of hands: a hill kept at its full end is not taken again every step.
        if (fullOwner != m_holder)
        {
            SetOwnerTeam(fullOwner, false);
            TellListener(fullOwner);
        }
        SelectFlagModel(OwnerFromInfluence(m_influence));
    }
    StepModel();
    // While tanks are inside, the ring shows which way the influence leans; once they leave, it
    // goes back to the holder's colour.
    SetRingColour(m_active ? OwnerFromInfluence(m_influence) : m_holder);
    PlayHillVoice();
}

// Plays a line only on the step in which a limit is crossed, so a hill staying beyond it does not
// repeat the line. For a player of team 1, going from -23 to -25 of 30 is mirrored to 0.77 and
// 0.83, which crosses 0.8 upward and plays kVoiceOwnNearly.
void GameBaseObject::PlayHillVoice()
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    if (!player || !(m_maxInfluence > 0.0f))
    {
        // The ratio is tracked even without a player, so that one who appears later does not set
        // off a line for a crossing long past.
        m_previousRatio = m_maxInfluence > 0.0f ? m_influence / m_maxInfluence : 0.0f;
        return;
    }
    const float r = m_influence / m_maxInfluence;
    // Team 1 hears the mirror image of team 0's lines.
    const float sign = player->GetTeamId() == 1 ? -1.0f : 1.0f;
    const float now = sign * r, before = sign * m_previousRatio;
    const float influenceNow = sign * m_influence, influenceBefore = sign * m_previousInfluence;
    int line = -1;
    // Tested first, so it wins if one step crosses several limits. Leaving exactly 0 toward the
    // other side counts too, even if the player's team never held the hill.
    if (influenceNow < 0.0f && influenceBefore >= 0.0f)
        line = kVoiceHillLost;
    else if (now > kVoiceRatio && before <= kVoiceRatio)
        line = kVoiceOwnNearly;
    else if (now < -kVoiceRatio && before >= -kVoiceRatio)
        line = kVoiceEnemyNearly;
    if (line >= 0)
    {
        if (auto* custom = dynamic_cast<GameModeCustom*>(mode))
            custom->PlayVoiceLine(line, 0.0f);
        else
            GetSoundServices().PlayVoiceLine(line, nullptr, 0.0f);
    }
    m_previousRatio = r;
}

// The raise is set before the update, so that the flag moves with this step's influence. Only the
// shown flag is stepped.
void GameBaseObject::StepModel()
{
    if (!m_shownModel)
        return;
    m_shownModel->SetRaise(GetRaiseRatio());
    m_shownModel->Update(m_transform);
}

void GameBaseObject::SetRingColour(int team)
{
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    GameTeam* record = teams && team >= 0 && team < BASE_NEUTRAL_TEAM ? teams->GetTeam(team) : nullptr;
    Color colour = record ? record->GetColor() : Color(255, 255, 255, 255);
    // The ring is half transparent whatever alpha the team's colour has. Without a team record it
    // is white.
    colour.a = 0x80;
    m_ring.colour = colour;
}

void GameBaseObject::TellListener(int team)
{
    GameMode* mode = GetCurrentGameMode();
    if (IGameListener* listener = mode ? mode->GetGameListener() : nullptr)
        listener->OnBaseState(GetId(), team);
}

void GameBaseObject::Render(int pass)
{
    if (m_shownModel && m_inView)
        m_shownModel->Render(m_transform, pass);
    // The ring is drawn even when the pole is culled: m_inView covers only the pole's bounds, and
    // the ring may reach well beyond them.
    if (pass == 0)
        m_ring.Draw();
}

void GameBaseObject::GetPositionCopy(Vector3& out)
{
    float c = 0.0f;
    if (m_shownModel && m_shownModel->model)
        c = m_shownModel->model->boundsCentre.y;
    // The matrix doubles the height: a bounds centre at 5 puts the point 10 above the base.
    // Without a model it is the base's own point.
    out = m_transform.TransformPoint(Vector3(0.0f, c, 0.0f));
}

void GameBaseObject::WriteUpdate(DataBuffer& buffer, int skip)
{
    if (skip)
        return;
    // The owner always fits the byte, BASE_NEUTRAL_TEAM being 126. The order must match
    // ReadUpdate.
    buffer.WriteUInt8(uint8_t(m_holder));
    buffer.WriteFloat(m_influence);
}

void GameBaseObject::ReadUpdate(DataBuffer& buffer, int skip)
{
    if (skip)
        return;
    const uint8_t team = buffer.ReadUInt8();
    const float influence = buffer.ReadFloat();
    // Checked after both reads and before anything is applied, so a truncated update changes
    // neither owner nor influence.
    if (buffer.Failed())
        return;
    // Called only for a real change, because SetOwnerTeam drops the shown influence to 0 and would
    // restart the flag's rise with every update. It must also come before the influence below,
    // which it would otherwise overwrite with a full value.
    if (team != m_holder)
        SetOwnerTeam(team > BASE_NEUTRAL_TEAM ? BASE_NEUTRAL_TEAM : team, true);
    if (std::isfinite(influence))
        m_influence = std::clamp(influence, m_isHill ? -m_maxInfluence : 0.0f, std::max(m_maxInfluence, 0.0f));
}

void GameBaseObject::WriteFullState(DataBuffer& buffer, bool& written)
{
    buffer.WriteFloat(m_influence);
    written = true;
}

// Restores the influence alone; the holder is not part of this state and is left as it is. A
// failed read or a non-finite value keeps the current influence.
void GameBaseObject::ReadFullState(DataBuffer& buffer)
{
    const float influence = buffer.ReadFloat();
    if (buffer.Failed() || !std::isfinite(influence))
        return;
    m_influence = std::clamp(influence, m_isHill ? -m_maxInfluence : 0.0f, std::max(m_maxInfluence, 0.0f));
}

// --- repair zones ----------------------------------------------------------------------------------------

float BaseRepairObject::GetRadius() const { return m_repairDef ? m_repairDef->scl.x : 0.0f; }

void BaseRepairObject::Update() { Repair(FrameTime); }

void BaseRepairObject::Repair(float dt)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !m_repairDef)
        return;
    const float amount = m_repairDef->repairSpeed * dt;
    // A negative speed would drain life through the heal: such a zone repairs nothing.
    if (!(amount > 0.0f))
        return;
    const float r = GetRadius();
    const Vector3 centre = GetPosition();
    for (GameObject* object : mode->GetActiveObjects())
    {
        if (object == this || !object->IsEnabledAndAlive())
            continue;
        // Measured in all three dimensions, unlike the ground distance of the bases, so height
        // counts here. The strict comparison means a zone of radius 0 heals nothing, not even an
        // object at its centre.
        if (r * r > Vector3::DistanceSquared(centre, object->GetPosition()))
            object->Heal(amount);
    }
}
