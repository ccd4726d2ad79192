// GameObject: the per-step update, transforms, visibility and level of detail, drawing and the attached light.
#include "SDK/GameObjects/GameObject.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/EnvironmentFlags.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace
{
// While g_viewSet is true, GetVisibilityView hands out this copy instead of a view built from the
// graphics matrices.
bool g_viewSet = false;
GameObjectView g_view;

// Light made for an object: radius in world units, cone in radians, colour and factor as the renderer reads them.
constexpr float kLightRadius = 50.0f;
constexpr float kLightConeAngle = 3.14159265f / 4.0f;
constexpr int32_t kLightKindPlayer = 1;
constexpr int32_t kLightKindNetworkGuest = 20;
constexpr int32_t kLightKindOther = -1;
} // namespace

// --- view -------------------------------------------------------------------------------------------------------

GameObjectView GameObjectView::FromMatrices(const Matrix& view, const Matrix& projection)
{
    GameObjectView out;
    out.frustum.Update(projection, view);
    Matrix inverse;
    if (Matrix::GetInverse(view, inverse))
        out.cameraPosition = inverse.GetTranslation();
    // Element 5 of a perspective projection is 1 / tan(fov / 2), so a value of 1 gives 2 *
    // atan(1), or 90 degrees. A value of 0 or less gives a field of view of 0, which
    // UpdateVisibility treats as near.
    out.fov = projection.m[5] > 0.0f ? 2.0f * std::atan(1.0f / projection.m[5]) : 0.0f;
    return out;
}

// A sphere is rejected only when it lies wholly outside one plane: with radius 5, a centre 4 units
// outside stays and one 6 units outside goes. This needs plane normals of unit length that point
// inwards. The far plane is skipped, so distance hides an object only through its screen size in
// UpdateVisibility.
bool GameObjectView::SphereWithinSides(const Vector3& centre, float radius) const
{
    for (int plane = 0; plane < FRUSTUM_PLANE_COUNT; ++plane)
    {
        if (plane == FRUSTUM_FAR)
            continue;
        const Vector4& p = frustum.GetPlane(plane);
        if (p.x * centre.x + p.y * centre.y + p.z * centre.z + p.w < -radius)
            return false;
    }
    return true;
}

// The view is copied, so the caller's may go away afterwards; null returns to the graphics camera.
void GameObject::SetVisibilityView(const GameObjectView* view)
{
    g_viewSet = view != nullptr;
    if (view)
        g_view = *view;
}

// Fails, leaving out untouched, only when no view was set and there is no Graphics instance.
bool GameObject::GetVisibilityView(GameObjectView& out)
{
    if (g_viewSet)
    {
        out = g_view;
        return true;
    }
    Graphics* graphics = Graphics::GetInstance();
    if (!graphics)
        return false;
    out = GameObjectView::FromMatrices(graphics->GetViewMatrix(), graphics->GetProjectionMatrix());
    return true;
}

// --- update -----------------------------------------------------------------------------------------------------

void GameObject::Update()
{
    const float dt = FrameTime;
    CheckOffMap(dt);
    if (m_blinkTimer > 0.0f)
        m_blinkTimer -= dt;
    UpdateLight();
    if (m_hitsInformation)
        m_hitsInformation->Update();
    for (Weapon* weapon : m_weapons)
        if (weapon)
            weapon->UpdateReload();
    if (m_explosionTimer > 0.0f)
    {
        // With 0.05 s left and a step of 0.1 s the timer reaches -0.05, is put back to 0 and the
        // state is cleared. The outer test then skips this block until the timer is set again.
        m_explosionTimer -= dt;
        if (m_explosionTimer <= 0.0f)
        {
            m_explosionTimer = 0.0f;
            m_explosionState = 0;
        }
    }
}

// --- visibility -------------------------------------------------------------------------------------------------

void GameObject::UpdateVisibility()
{
    // The override comes before the view test, so a forced object needs neither a camera nor a
    // place in the frustum.
    if (m_visibilityForced)
    {
        m_lodLevel = m_forcedVisibility ? LOD_NEAR : LOD_HIDDEN;
        return;
    }
    GameObjectView view;
    if (!GetVisibilityView(view))
    {
        m_lodLevel = LOD_HIDDEN;
        return;
    }
    Vector3 centre;
    GetBoundsCenter(centre);
    centre += m_transform.GetTranslation();
    const float r = GetRadius();
    if (!view.SphereWithinSides(centre, r))
    {
        m_lodLevel = LOD_HIDDEN;
        return;
    }
    const float distanceSq = Vector3::DistanceSquared(view.cameraPosition, m_position);
    // At the camera the object fills the view: nearest level, no division by a zero distance.
    if (distanceSq <= 0.0f)
    {
        m_lodLevel = LOD_NEAR;
        return;
    }
    const float inverseDistance = FastInvSqrt(distanceSq);
    const double tanHalfFov = std::tan(double(view.fov) * 0.5);
    // A degenerate field of view sees everything as near.
    const double s = tanHalfFov > 0.0 ? double(r) * inverseDistance / tanHalfFov : 1.0;
    // s is the radius as a fraction of half the view height at that distance. Radius 5 at distance
    // 50 with a 90 degree view gives 0.1, so LOD_FAR; for that object and view, near ends at about
    // 10 units, middle at 25 and far at 250.
    if (s > 0.5)
        m_lodLevel = LOD_NEAR;
    else if (s > 0.2)
        m_lodLevel = LOD_MIDDLE;
    else if (s > 0.02)
        m_lodLevel = LOD_FAR;
    else
        m_lodLevel = LOD_HIDDEN;
    // Measured against a fixed 45 degree view (tan of 22.5 degrees), so a change of the view's
    // angle alters the level but not this size. The early returns above leave the last value in
    // place.
    m_screenSize = float(double(r) * inverseDistance / std::tan(3.14159265358979 / 8.0));
}

// Hidden gives -1, so callers must check the result before indexing with it.
int GameObject::GetLodIndex()
{
    switch (m_lodLevel)
    {
    case LOD_NEAR: return 0;
    case LOD_MIDDLE: return 1;
    case LOD_FAR: return 2;
    default: return -1;
    }
}

// Only switches the override on; the level itself changes at the next UpdateVisibility.
void GameObject::ForceVisibility(bool visible)
{
    m_visibilityForced = 1;
    m_forcedVisibility = visible ? 1 : 0;
}

void GameObject::Render(int pass)
{
    if (m_model && IsVisible() && pass == 1)
        m_model->Render(m_transform);
}

// --- transforms and bounds ----------------------------------------------------------------------------------------

void GameObject::SetTransform(const Matrix& m)
{
    // Matrix, position and orientation describe one pose and must change together: Render reads
    // the matrix, the distance test the position.
    m_transform = m;
    m_position = m.GetTranslation();
    m_orientation.SetFromMatrix(m);
}

void GameObject::RestoreSavedState(const GameObjectSavedState& saved)
{
    // The byte comes from a stream: a state no object can be in is not put back.
    if (saved.state > GAMEOBJECT_REMOVED)
        return;
    m_position = saved.position;
    m_orientation = saved.orientation;
    m_transform = saved.transform;
    // The state goes last, so SetState runs with the saved pose already in place.
    SetState(saved.state);
}

void GameObject::NormalizeTransform(const Matrix& in, Matrix& out)
{
    out = in;
    // Strips the scale from the three axes; an axis of zero length stays as it is, which avoids a
    // division by zero.
    for (int axis = 0; axis < 3; ++axis)
    {
        Vector3 v = out.GetColumn3(axis);
        const float lengthSq = v.LengthSquared();
        if (lengthSq > 0.0f)
            v *= 1.0f / std::sqrt(lengthSq);
        out.m[4 * axis + 0] = v.x;
        out.m[4 * axis + 1] = v.y;
        out.m[4 * axis + 2] = v.z;
    }
    KV_ASSERT_MSG(m_def, "NormalizeTransform needs a definition");
    if (!m_def)
        return; // no scale to place the body by: the unscaled frame stands
    const Vector3 centre = m_model ? (m_model->boundsMin + m_model->boundsMax) * 0.5f : Vector3();
    const float offset[3] = {m_def->scl.x * centre.x, m_def->scl.y * centre.y, m_def->scl.z * centre.z};
    // The axes have unit length by now, so the definition's scale enters through the offset: scale
    // 2 and a box centre at x = 0.5 move the body 1 unit along its own x axis.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 4; ++k)
            out.m[12 + k] += out.m[4 * axis + k] * offset[axis];
}

void GameObject::GetBoundsCenter(Vector3& out) { out = m_model ? m_model->boundsCentre : Vector3(); }

const BoundingBox& GameObject::GetLocalBounds()
{
    static const BoundingBox empty;
    if (!m_model)
        return empty;
    // The returned reference is to this member, which the next call fills again; copy the box to
    // keep it.
    m_localBounds = BoundingBox(m_model->boundsMin, m_model->boundsMax);
    return m_localBounds;
}

const BoundingSphere& GameObject::GetBoundingSphere()
{
    static const BoundingSphere empty;
    if (!m_model)
        return empty;
    m_boundingSphere = BoundingSphere(m_model->boundsCentre, m_model->boundsRadius);
    return m_boundingSphere;
}

float GameObject::GetRadius() { return m_model ? GetBoundingSphere().radius : 1.0f; }

// True once the position is more than half the model's height under zero: a box 4 units high
// counts below y = -2.
bool GameObject::IsBelowZeroHeight() { return m_position.y < -0.5f * GetLocalBounds().GetSize().y; }

// --- light ------------------------------------------------------------------------------------------------------

void GameObject::UpdateLight()
{
    if (EnvironmentNoLightFlag || !m_lightOn)
    {
        delete m_light; // leaves its manager
        m_light = nullptr;
        return;
    }
    if (!m_light)
    {
        // Defaults are applied only when the light is made. Switching it off deletes it, so a
        // radius, cone or colour given through the setters is lost and the next light starts from
        // these values.
        m_light = new Light();
        m_light->Init(kLightKindOther);
        m_light->SetRadius(kLightRadius);
        m_light->SetSpotAngle(kLightConeAngle);
        m_light->color = Vector3(10.0f, 10.0f, 7.5f);
        m_light->intensity = 1.5f;
        GameMode* mode = GetCurrentGameMode();
        // Tested first, so the player's object gets the player kind on a network client too.
        if (IsPlayerControlled())
            m_light->kind = kLightKindPlayer;
        else if (mode && mode->IsNetworkClient())
            m_light->kind = kLightKindNetworkGuest;
    }
    m_light->SetPosition(GetPosition() + Vector3(0.0f, 1.0f, 0.0f));
    Vector3 direction = m_transform.GetColumn3(2);
    const float lengthSq = direction.LengthSquared();
    if (lengthSq > 0.0f)
        direction *= 1.0f / std::sqrt(lengthSq);
    // The beam points down a third as steeply as the body, so it lights the ground ahead.
    direction.y /= 3.0f;
    // A heading of (0, -0.6, 0.8) arrives here as (0, -0.2, 0.8), no longer of unit length.
    m_light->SetDirection(direction);
    // Asked on every update, so a light made before the manager exists is added once there is one.
    if (!m_light->manager && LightManager::Get())
        LightManager::Get()->AddLight(m_light);
}

void GameObject::SetLightEnabled(bool on)
{
    m_lightOn = on ? 1 : 0;
    UpdateLight();
}

// Without a light the angle is dropped, not kept for a later one; the radius and colour setters
// below do the same.
void GameObject::SetLightConeAngle(float angle)
{
    if (m_light)
        m_light->SetSpotAngle(angle);
}

void GameObject::SetLightRadius(float radius)
{
    // The floor keeps the radius above zero for an input of zero or less.
    if (m_light)
        m_light->SetRadius(std::max(radius, 0.001f));
}

void GameObject::SetLightColor(uint32_t packed)
{
    if (!m_light)
        return;
    // Red is the lowest byte and the top byte is ignored: 0x0080FF gives red 1, green about 0.5
    // and blue 0.
    m_light->color = Vector3(float(packed & 0xff) / 255.0f, float((packed >> 8) & 0xff) / 255.0f,
                             float((packed >> 16) & 0xff) / 255.0f);
}

void GameObject::SetLightColorRGB(float r, float g, float b)
{
    if (m_light)
        m_light->color = Vector3(r, g, b);
}
