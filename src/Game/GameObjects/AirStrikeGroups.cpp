/*
 * Flies formations of scenery aircraft along straight passes over the scene. Launch places a
 * group's matrix at the start of a pass and resets its path; from then on Update advances it step
 * by step, drives its sound and may drop a ground effect halfway. The ratio of distance to
 * pathLength ties the parts together: it decides whether a group is active, how large it is drawn
 * and when its loop fades. Drawing reads the matrix and the `moving` flag that the latest step
 * left, so Update has to run before a launched group shows.
 */
#include "Game/GameObjects/AirStrikeGroups.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Random.h"
#include "SDK/utils/SoundServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace airstrike_detail
{
constexpr float kPi = 3.14159265358979f;
constexpr float kLoopMinDistance = 500.0f;   // world units
constexpr float kLoopMaxDistance = 1000.0f;  // world units
constexpr float kShotMinDistance = 250.0f;   // world units
constexpr float kShotMaxDistance = 3000.0f;  // world units
constexpr float kShotVolume = 0.68f;
constexpr float kFadeStart = 0.9f;           // share of the path after which a loop fades out
constexpr float kEffectBehind = 250.0f;      // world units behind the group
constexpr float kEffectScale = 25.0f;

// Matrices are stored column by column, four floats each, so column c starts at m[4 * c]; columns
// 0 to 2 are the axes.
Vector3 Column(const Matrix& m, int c) { return Vector3(m.m[4 * c], m.m[4 * c + 1], m.m[4 * c + 2]); }
// Leaves the fourth float of the column as it was, so the bottom row of an identity survives.
void SetColumn(Matrix& m, int c, const Vector3& v)
{
    m.m[4 * c] = v.x;
    m.m[4 * c + 1] = v.y;
    m.m[4 * c + 2] = v.z;
}
} // namespace airstrike_detail

TGroup::TGroup(const char* modelName, const char* textureName, const Vector3& groupSpacing, int groupKind)
    : rotorMatrix(Matrix::Identity), matrix(Matrix::Identity), spacing(groupSpacing), kind(groupKind)
{
    char path[256];
    // A null name becomes an empty string because %s must not receive a null pointer; snprintf
    // cuts an overlong path at the buffer's end.
    std::snprintf(path, sizeof(path), "data/models/vehicles/%s.POD", modelName ? modelName : "");
    model = LoadModel(path);
    if (model)
    {
        model->AddRef();
        // Both sets must be present before one is hidden, so a model that has only "oh_" meshes
        // stays visible.
        if (!model->FindMeshes("ol_*").IsEmpty() && !model->FindMeshes("oh_*").IsEmpty())
            model->HideMeshesByPrefix("oh_");
        // These point into the model's own meshes, so they are usable only as long as the model
        // lives.
        rotorMeshes = model->FindMeshes("ol_roty");
    }
    std::snprintf(path, sizeof(path), "data/models/textures/%s.png", textureName ? textureName : "");
    texture = LoadTexture(path, FilterState::Trilinear, WrapState::Repeat, false);
}

TGroup::~TGroup()
{
    // Only the flyovers load these names: the model (with its last reference) and the texture go with the
    // group, so a match leaves nothing behind.
    if (model)
    {
        // Gives back the reference taken in the constructor; the count is read afterwards, so
        // another holder of the same model keeps it alive.
        model->Release();
        if (model->refCount <= 0)
            delete model;
    }
    delete texture;
    delete loopSource;
    delete oneShotSource;
}

float TGroup::GetDrawScale() const
{
    // A path length of zero counts as the start of the pass and avoids a division by zero.
    const float share = pathLength > 0.0f ? distance / pathLength : 0.0f;
    // With scale 2 the result is 2 up to half the path, 1.5 * 0.5 + 0.5 = 1.25 at three quarters,
    // and 0.5 at the end.
    if (share > 0.5f)
        return (scale - 0.5f) * ((1.0f - share) / 0.5f) + 0.5f;
    return scale;
}

Matrix TGroup::GetPlaneMatrix(int plane) const
{
    using namespace airstrike_detail;
    const float s = GetDrawScale();
    Matrix out = matrix;
    if (plane > 0)
    {
        // Planes pair up around the lead: 1 and 2 have rank 1 and sit at -1 and +1 across, 3 and 4
        // have rank 2 and sit at -2 and +2.
        const int rank = plane % 2 == 0 ? plane / 2 : (plane + 1) / 2;
        const float across = plane % 2 == 0 ? static_cast<float>(rank) : -static_cast<float>(rank);
        // Column 2 points against the direction of travel, so a positive value makes the outer
        // planes trail the lead in the V.
        const float back = formationDraw > 0.5f ? static_cast<float>(rank) : 0.0f;
        // The spacing shrinks with the draw scale, so the formation keeps its proportions while
        // the planes get smaller.
        const Vector3 offset = Column(matrix, 0) * (across * spacing.x * s) + Column(matrix, 2) * (back * spacing.z * s);
        out.SetTranslation(matrix.GetTranslation() + offset);
    }
    // Only the three axes are scaled; the translation already contains the scaled offset and must
    // stay as it is.
    for (int c = 0; c < 3; ++c)
        SetColumn(out, c, Column(out, c) * s);
    return out;
}

int TGroup::Draw(int pass, const Frustum* frustum)
{
    Graphics* device = Graphics::GetInstance();
    if (!model || !frustum || (pass != 1 && pass != 7) || !IsActive() || !moving)
        return 0;
    // The whole model's radius is used around each mesh's own centre, a generous bound for the
    // culling test below.
    const float radius = model->boundsRadius * GetDrawScale();
    int drawn = 0;
    for (int plane = 0; plane < planeCount; ++plane)
    {
        const Matrix frame = GetPlaneMatrix(plane);
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            const Mesh& mesh = model->meshes[i];
            if (mesh.hidden)
                continue;
            Matrix local;
            mesh.GetModelMatrix(local);
            bool rotor = false;
            for (Mesh* r : rotorMeshes)
                rotor = rotor || r == &mesh;
            // The spin is the right-hand factor, so it happens in the mesh's own frame about its Y
            // axis before the mesh is placed on the plane.
            if (rotor)
                local = Matrix::Multiply(local, rotorMatrix);
            const Matrix world = Matrix::Multiply(frame, local);
            if (!frustum->IntersectsSphere(world.TransformPoint(mesh.boundsCentre), radius))
                continue;
            // Counted before the device check, so the return value tells what passed culling even
            // without a graphics device.
            ++drawn;
            if (!device)
                continue;
            if (pass == 7)
            {
                device->blendState = BlendState::Opaque;
                device->depthState = DepthState::TestWriteLess;
                device->rasterizerState = RasterizerState::CullBack;
                mesh.RenderFlat(world);
            }
            else
            {
                device->SetPendingTexture(0, texture);
                mesh.DrawWithProgram(world);
            }
        }
    }
    return drawn;
}

AirStrikeGroups::~AirStrikeGroups()
{
    for (TGroup* group : m_groups)
        delete group;
}

// The list keeps ownership of the returned group. It stays idle until Launch, because distance and
// pathLength both begin at 0.
TGroup* AirStrikeGroups::AddGroup(const char* modelName, const char* textureName, const Vector3& spacing,
                                  const char* sound, bool looping, bool dropsEffect, int kind)
{
    TGroup* group = new TGroup(modelName, textureName, spacing, kind);
    group->dropsEffect = dropsEffect;
    group->loopingSound = looping;
    // Only the pointer is stored, so the string has to outlive the group.
    group->soundName = sound;
    m_groups.Add(group);
    return group;
}

void AirStrikeGroups::Launch(float distance, TGroup* group, int count, float scale, float speed, float height,
                             const Vector3* anchor)
{
    using namespace airstrike_detail;
    GameObject* player = m_mode ? m_mode->GetPlayerObject() : nullptr;
    if (!group || !m_mode || (!player && !anchor))
        return;
    const Vector3 at = player ? player->GetPosition() : *anchor;
    Vector3 r(0.0f, 0.0f, -1.0f);
    if (GameCamera* camera = m_mode->GetCamera())
        r = Vector3(camera->forward.x, 0.0f, camera->forward.z);
    // A camera looking straight up or down has no level direction to fly along: no pass then.
    const float horizontal = std::sqrt(r.x * r.x + r.z * r.z);
    // The negated comparison also returns on a NaN length.
    if (!(horizontal > 1e-6f))
        return;
    const Vector3 a0 = at + r * distance;
    const float theta = (GlobalRandom().Unit() * 180.0f - 90.0f) * kPi / 180.0f;
    m_headingOffset = theta;
    const Vector3 rh(r.x / horizontal, 0.0f, r.z / horizontal);
    // For a level forward of (0, 0, -1) this gives a = (1, 0, 0) and b = (0, 0, 1), the identity
    // axes; theta then turns both about the vertical.
    const Vector3 a(-rh.z, 0.0f, rh.x);
    const Vector3 b = rh * -1.0f;
    const Vector3 a1 = a * std::cos(theta) - b * std::sin(theta);
    const Vector3 b1 = b * std::cos(theta) + a * std::sin(theta);
    Matrix m = Matrix::Identity;
    SetColumn(m, 0, a1);
    SetColumn(m, 1, Vector3(0.0f, 1.0f, 0.0f));
    SetColumn(m, 2, b1);
    // Backs off from the aim point against the travel direction. At theta 0 with a level view the
    // pass starts over the player and flies straight ahead; at 90 degrees it starts to one side
    // and crosses the view.
    Vector3 start = a0 + b1 * distance;
    start.y += height;
    m.SetTranslation(start);
    // Dropping 9 bits leaves 23, and 8388608 is 2 to the 23rd, so the draw lies in [0, 1).
    group->formationDraw = static_cast<float>(GlobalRandom().NextU32() >> 9) * (1.0f / 8388608.0f);
    group->pathLength = m_pathLength;
    // Zero distance under a positive path length makes the group active; launching in mid-pass
    // restarts it.
    group->distance = 0.0f;
    group->previousDistance = 0.0f;
    group->soundPending = true;
    group->scale = scale;
    group->speed = speed;
    group->planeCount = count;
    group->rotorMatrix = Matrix::Identity;
    group->matrix = m;
}

void AirStrikeGroups::Update()
{
    for (TGroup* group : m_groups)
        if (group->IsActive())
            UpdateGroup(group, FrameTime);
}

void AirStrikeGroups::UpdateGroup(TGroup* group, float dt)
{
    using namespace airstrike_detail;
    const Vector3 step = Column(group->matrix, 2) * (-group->speed * dt);
    // Sounds are placed here even in a step where the group waits and its matrix stays put.
    const Vector3 next = group->matrix.GetTranslation() + step;
    const float length = group->pathLength;
    if (group->soundName)
    {
        SoundServices& sound = GetSoundServices();
        if (group->loopingSound)
        {
            // The first step creates the loop at zero volume so that it can fade in. If creation
            // fails, the next step tries again.
            if (!group->loopSource)
            {
                group->loopSource = sound.CreateSoundSource3D(group->soundName, true);
                if (group->loopSource)
                {
                    group->loopSource->SetDistances(kLoopMinDistance, kLoopMaxDistance);
                    group->loopSource->SetVolume(0.0f);
                    group->loopSource->Play();
                }
                group->loopVolume = 0.0f;
            }
            else
            {
                // Later passes reuse this source: back below 90 percent of the path it plays again
                // if needed, and its volume climbs from where it was left.
                SoundSource3D* source = group->loopSource;
                if (group->distance < kFadeStart * length && !source->IsPlaying())
                    source->Play();
                if (group->distance > kFadeStart * length && source->IsPlaying())
                {
                    // On a path of 3000 the fade begins at 2700; at 2850 the volume is 1 - 150 /
                    // 300 = 0.5.
                    group->loopVolume = 1.0f - (group->distance - kFadeStart * length) / ((1.0f - kFadeStart) * length);
                    if (group->loopVolume <= 0.0f)
                        source->StopChannel();
                    source->SetVolume(group->loopVolume > 0.0f ? group->loopVolume : 0.0f);
                }
                if (group->distance < kFadeStart * length && group->loopVolume < 1.0f)
                {
                    // Rises by 1 per second; the last addition may overshoot, so the value passed
                    // on is capped at 1.
                    group->loopVolume += dt;
                    source->SetVolume(group->loopVolume < 1.0f ? group->loopVolume : 1.0f);
                }
            }
            if (group->loopSource)
                group->loopSource->SetPosition(next);
        }
        else if (group->soundPending && group->distance > m_pathLength * 0.2f * std::fabs(std::sin(m_headingOffset)))
        {
            // The delay grows with the heading offset: with a path of 3000 it is 600 units at 90
            // degrees, 300 at 30 degrees, and at 0 the shot comes as soon as the group has moved.
            if (!group->oneShotSource)
                group->oneShotSource = sound.CreateSoundSource3D(group->soundName, false);
            if (SoundSource3D* source = group->oneShotSource)
            {
                source->SetDistances(kShotMinDistance, kShotMaxDistance);
                source->SetVolume(kShotVolume);
                source->SetPosition(next);
                source->Play();
            }
            // Cleared even when no source could be made, so a pass tries its shot once.
            group->soundPending = false;
        }
    }
    group->moving = false;
    // A looping group waits at its start until its sound has faded in.
    const bool waiting = group->loopSource && group->loopVolume <= 0.9f && group->distance == 0.0f;
    // Without a loop source there is no waiting, so a group whose sound could not be created flies
    // at once.
    if (!waiting)
    {
        group->moving = true;
        group->matrix.SetTranslation(next);
        group->distance += std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
        if (!group->rotorMeshes.IsEmpty())
            group->rotorMatrix = Matrix::Multiply(Matrix::MakeRotationY(kRotorTurns * 2.0f * kPi * dt), group->rotorMatrix);
    }
    // The two distances bracket this step: with a path of 3000, going from 1490 to 1510 crosses
    // the middle and the following step does not. The random draw comes last, so it is spent only
    // on the crossing step.
    const float half = m_pathLength * 0.5f;
    if (group->dropsEffect && group->previousDistance < half && half < group->distance &&
        GlobalRandom().Unit() > kEffectChance)
    {
        Vector3 point = group->matrix.GetTranslation() + Column(group->matrix, 2) * kEffectBehind;
        Vector3 normal(0.0f, 1.0f, 0.0f);
        Scene* scene = GetScene();
        // Without a terrain the point keeps the group's height and the upward normal.
        if (scene && scene->world.terrain)
            point.y = scene->world.terrain->GetHeightAndNormal(point.x, point.z, &normal);
        SpawnEffect("air_strike.psc", point, normal, kEffectScale);
    }
    // Has to follow the midpoint test, which needs the value from before this step.
    group->previousDistance = group->distance;
}

int AirStrikeGroups::DrawDepth(int pass)
{
    Scene* scene = GetScene();
    if (pass != 1 || !scene)
        return 0;
    int drawn = 0;
    for (TGroup* group : m_groups)
        drawn += group->Draw(1, &scene->frustum);
    return drawn;
}
