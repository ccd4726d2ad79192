/*
 * Keeps a 3D arrow in front of the camera turned toward a target. Update computes the transform
 * from the owner, target and camera positions, and Render draws the model with the last transform
 * computed. The two share `updated`, which holds Render back until a first placement has
 * succeeded.
 */
#include "Game/GameHUD/HudDirectionHelper.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Ray.h"

#include <cmath>

namespace
{
constexpr float kArrowPi = 3.14159265f;
// Below this horizontal distance (world units) the target stands on the unit's own spot.
constexpr float kArrowSameSpot = 1e-4f;

float ArrowCameraYaw(const Quaternion& q)
{
    return std::atan2(2.0f * (q.w * q.y + q.z * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
}
} // namespace

HudDirectionHelper::HudDirectionHelper(CSprite* sprite_, CFont* font_) : HudObject(sprite_, font_)
{
    transform = Matrix::Identity;
}

// The model wrapper created in Render belongs to this object; the target does not and is left
// alone.
HudDirectionHelper::~HudDirectionHelper() { delete m_model; }

bool HudDirectionHelper::ArrowTurn(const Vector3& from, const Vector3& to, float cameraYaw, float* turn)
{
    const float dx = to.x - from.x, dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // No direction to point in: the arrow stays as it was rather than turning by a division by zero.
    if (!(length > kArrowSameSpot))
        return false;
    // With camera yaw 0, a target toward -z gives yaw 0 and turn pi, one toward +x gives yaw -pi /
    // 2 and turn pi / 2. The result isn't wrapped to one revolution, which makes no difference to
    // a rotation.
    const float yaw = std::atan2(-dx / length, -dz / length);
    *turn = yaw - cameraYaw + kArrowPi;
    return true;
}

void HudDirectionHelper::Update()
{
    // `shown` isn't tested here but in Render, so the transform keeps following the target while
    // that flag is off.
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    if (!visible || !target || !owner)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!camera)
        return;
    float turn = 0.0f;
    if (!ArrowTurn(owner->GetPosition(), target->GetPosition(), ArrowCameraYaw(camera->orientation), &turn))
        return;
    // Starting from the camera's orientation keeps the arrow facing like the camera; ArrowTurn has
    // already taken the camera's yaw off the turn.
    Quaternion q = camera->orientation;
    q.RotateY(turn);
    transform = Quaternion::ToMatrix(q);
    // Fallback position on the camera's forward axis, used when there is no scene to supply a
    // frustum.
    Vector3 at = camera->position + camera->forward * DISTANCE;
    if (Scene* scene = GetScene())
    {
        Ray ray;
        const ViewportRect viewport{0, 0, ScreenWidth, ScreenHeight};
        ScreenPointToRay(scene->frustum, ray, ScreenWidth / 2, int(SCREEN_Y * UIScaleY), viewport);
        at = ray.origin + ray.direction * DISTANCE;
    }
    // Scales the nine elements of the 3x3 part, indices 0-2, 4-6 and 8-10. The fourth row and
    // column are skipped, so the matrix stays affine.
    for (int i = 0; i < 11; ++i)
        if (i % 4 != 3)
            transform.m[i] *= SCALE;
    transform.SetTranslation(at);
    updated = true;
}

void HudDirectionHelper::Render()
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    if (!visible || !shown || !target || !owner || !updated)
        return;
    // Loaded once and kept. A failed load leaves m_model null, so the next Render tries again.
    if (!m_model)
        if (Model* model = LoadModel(MODEL, true))
        {
            m_model = new GameObjectModel();
            m_model->Load(model);
        }
    Graphics* device = Graphics::GetInstance();
    if (!m_model || !device)
        return;
    // The device states are shared with the rest of the render pass, so they are saved here and
    // put back after the draw.
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    RasterizerState* raster = device->rasterizerState;
    m_model->opaqueDepthState = DepthState::WriteAlways;
    // Without culling the flat arrow is drawn from whichever side the camera sees it.
    device->rasterizerState = RasterizerState::CullNone;
    m_model->Render(transform, PART_KIND_OPAQUE);
    device->blendState = blend;
    device->depthState = depth;
    device->rasterizerState = raster;
}
