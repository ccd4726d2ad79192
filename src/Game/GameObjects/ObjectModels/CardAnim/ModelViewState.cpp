/*
 * Draws a tank or a single part as a live 3D view inside a 2D rectangle. Both DrawModelInRect
 * overloads wrap their model in a small table of callbacks and pass it to one shared Draw, which
 * measures the model, derives framing and orbit angle, sets up the device, renders passes 1 and 2
 * and restores what it saved. ModelViewState supplies the hover and spin values that Step
 * advances, so stepping and drawing stay separate. The bounds callback has to succeed before the
 * model is placed, and placing comes before rendering.
 */
#include "Game/GameObjects/ObjectModels/CardAnim/ModelViewState.h"

#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankDisplayObject.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/math/Vector4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The part view has a yaw of 45 degrees, a pitch of 30 and a 45 degree field of view. The tank
// view below has no yaw, a pitch of 21 degrees and a 40 degree field. Draw also uses yaw as the
// idle swing's amplitude, so the tank does not swing.
const ModelViewVariant kPartModelView = {float(M_PI) / 4.0f, float(M_PI) / 6.0f, float(M_PI) / 4.0f, false, 1};
const ModelViewVariant kTankModelView = {0.0f, 0.36651915f, float(M_PI) / 4.5f, true, 2};

namespace model_view_detail
{
constexpr float kTankBaseTurn = -2.3f;
constexpr float kTwoPi = 2.0f * float(M_PI);

// What one draw needs of its model: its bounds in its own space, its placement and its passes.
struct ViewModel
{
    // The callbacks cast model back to a concrete type, so all three must belong to the type that
    // model really points to. The pointer is borrowed for one draw.
    bool (*bounds)(void* model, Vector3& centre, Vector3& half);
    void (*place)(void* model, const Matrix& m);
    void (*render)(void* model, int pass);
    void* model;
    float baseTurn;
};

bool PartBounds(void* model, Vector3& centre, Vector3& half)
{
    TankAsmPart::Bounds b;
    if (!static_cast<TankAsmPart*>(model)->GetBounds(b, true))
        return false;
    centre = b.centre;
    half = b.halfExtents;
    return true;
}

void PartPlace(void* model, const Matrix& m)
{
    auto* part = static_cast<TankAsmPart*>(model);
    // The matrix goes in before the recursive update, so that the update works from the new
    // placement.
    part->SetMatrix(1, m);
    part->UpdateRecursive();
}

void PartRender(void* model, int pass)
{
    static_cast<TankAsmPart*>(model)->RenderRecursive(pass);
}

bool TankBounds(void* model, Vector3& centre, Vector3& half)
{
    TankAsmPart* root = static_cast<TankDisplayObject*>(model)->GetRoot();
    return root && PartBounds(root, centre, half);
}

void TankPlace(void* model, const Matrix& m)
{
    // The root is not tested here: Draw calls TankBounds first and gives up when that finds no
    // root.
    PartPlace(static_cast<TankDisplayObject*>(model)->GetRoot(), m);
}

void TankRender(void* model, int pass)
{
    static_cast<TankDisplayObject*>(model)->Render(pass);
}

// Every early return comes before the first device change, so a refused draw has nothing to
// restore. Code added after the states are captured must run through to the restoring block at the
// end.
bool Draw(ModelViewState& s, const ModelViewVariant& v, const ViewModel& vm, bool clip, int x, int y, int w, int h,
          float extraDistance, float extraYaw)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return false;
    const RenderRect oldViewport = device->GetViewport();
    const int vw = oldViewport.width, vh = oldViewport.height;
    if (x > vw || x + w < 0 || w <= 1 || h <= 1)
        return false;
    // The rectangle's rows counted from the bottom, as the device's are.
    const int bottom = vh - y - h;

    // Framing from the bounds under the view's rotation.
    Vector3 centre, half;
    if (!vm.bounds(vm.model, centre, half))
        return false;
    // Framing uses the variant's fixed yaw and pitch, without swing, orbit or extraYaw, so the
    // model does not change size on screen while it turns.
    Matrix rotation = Matrix::MakeEulerRotation(v.yaw, v.pitch, 0.0f);
    rotation.RotateY(vm.baseTurn);
    const ModelViewFraming f = ComputeModelViewFraming(RotatedHalfSize(rotation, half), s.hover);
    // The negated comparison also rejects a NaN radius, which a plain radius <= 0 test would let
    // through.
    if (!(f.radius > 0.0f) || !std::isfinite(f.radius))
        return false;

    const bool scissor = clip || v.alwaysScissor;
    RenderRect scissorRect;
    CLib2D* lib = CLib2D::GetInstance();
    if (scissor)
    {
        int cx = 0, cy = 0, cw = 0, ch = 0;
        if (lib)
            lib->GetClipRect(&cx, &cy, &cw, &ch);
        else
            cw = vw, ch = vh;
        // An empty clip leaves everything as it was.
        if (cw <= 0 || ch <= 0)
            return false;
        scissorRect = RenderRect{cx, vh - cy - ch, cw, ch};
    }
    // What the 2D layer recorded so far goes first.
    if (lib && lib->Is2DMode())
        lib->Submit();

    const Matrix oldView = device->GetViewMatrix(), oldProjection = device->GetProjectionMatrix();
    const DeviceStateSnapshot saved = device->CaptureStates();
    float oldColour[4];
    std::memcpy(oldColour, device->color, sizeof(oldColour));
    const Vector4 oldEye = *device->frameData.camPos.GetForWrite();
    Texture2D* oldUnit6 = device->GetBoundTexture(6);
    const int32_t oldMarker = TankPreviewMarker;

    // The far plane grows with the model: radius 2 at rest gives a distance of 4 and a far plane
    // at 9.
    Matrix projection = Matrix::MakePerspective(v.fieldOfView, float(w) / float(h), 0.01f, 4.0f * f.radius + 1.0f);
    projection.Translate(0.0f, -f.lift, -(f.distance + extraDistance));
    const float theta = ModelViewOrbitAngle(x, vw, s.hover);
    // Swings between +yaw and -yaw: a part stands at 45 degrees at phase 0, at 0 at phase 0.25 and
    // at -45 at phase 0.5.
    const float wobble = std::cos(kTwoPi * s.spinPhase) * v.yaw;
    const Matrix orbit = Matrix::MakeRotationY(theta);
    Matrix camera;
    // The transpose of a pure rotation is its inverse, which turns the camera's orbit into a view
    // matrix.
    Matrix::Transpose(orbit, camera);
    const Vector3 eye = orbit.TransformDirection(Vector3(0.0f, f.lift, f.distance));

    // The yaw contains the same theta as the camera, so both go round together. The calls act on
    // the model in reverse order: target moves to the origin first, then the turns follow, which
    // keeps target at the view centre.
    Matrix modelMatrix = Matrix::MakeEulerRotation(theta + wobble, v.pitch, 0.0f);
    modelMatrix.RotateY(vm.baseTurn + extraYaw);
    modelMatrix.Translate(-s.target.x, -s.target.y, -s.target.z);

    device->SetViewport(RenderRect{x, bottom, w, h});
    device->depthState = DepthState::TestWriteLessEqual;
    device->blendState = BlendState::Opaque;
    if (scissor)
    {
        device->rasterizerState = RasterizerState::CullNoneScissor;
        device->SetScissor(scissorRect);
    }
    else
        device->rasterizerState = RasterizerState::CullNone;
    // The target's depth there may hold what was drawn before: the view starts at the far plane.
    if (device->renderer)
        device->renderer->DrawQuadWithoutColor();
    // Set again so that the model does not depend on the states the quad leaves behind.
    device->depthState = DepthState::TestWriteLessEqual;
    device->blendState = BlendState::Opaque;
    device->rasterizerState = scissor ? RasterizerState::CullNoneScissor : RasterizerState::CullNone;

    // The device's product is projection x view: the camera's turn acts first, then the framing.
    device->SetViewMatrix(camera);
    device->SetProjectionMatrix(projection);
    device->CommitCameraMatrices();
    device->frameData.camPos.Set(0, Vector4(eye.x, eye.y, eye.z, 1.0f));

    float light[4];
    s.LightColour(light);
    Texture2D* lighting = GetCardIblTexture();
    // The sky's texture stands in at half the colour strength, with alpha unchanged: a resting red
    // of 3.0 becomes 1.5.
    if (!lighting && GraphicsQualityOverride < 0)
    {
        lighting = GetSkyState().iblTexture;
        if (lighting)
            for (int i = 0; i < 3; ++i)
                light[i] *= 0.5f;
    }
    std::memcpy(device->color, light, sizeof(light));
    if (lighting)
        device->BindTexture(lighting, 6);

    vm.place(vm.model, modelMatrix);
    TankPreviewMarker = v.previewMarker;
    vm.render(vm.model, 1);
    // Pass 2 gets twice the alpha of pass 1: 5.0 instead of 2.5 at rest.
    device->color[3] *= 2.0f;
    vm.render(vm.model, 2);
    TankPreviewMarker = oldMarker;

    device->color[0] = device->color[1] = device->color[2] = device->color[3] = 1.0f;
    if (lighting)
        device->BindTexture(oldUnit6, 6);
    device->frameData.camPos.Set(0, oldEye);
    device->SetViewMatrix(oldView);
    device->SetProjectionMatrix(oldProjection);
    device->CommitCameraMatrices();
    device->SetViewport(oldViewport);
    device->RestoreStates(saved);
    std::memcpy(device->color, oldColour, sizeof(oldColour));
    return true;
}
} // namespace model_view_detail

ModelViewState::ModelViewState()
{
    LoadCardIblTextures();
}

void ModelViewState::Update(bool hovered)
{
    Step(hovered, FrameTime);
}

void ModelViewState::Step(bool hovered, float dt)
{
    // A full zoom takes a quarter of a second either way; a step of 0.05 s moves hover by 0.2.
    hover = std::clamp(hover + (hovered ? dt : -dt) * 4.0f, 0.0f, 1.0f);
    if (hovered)
        spinPhase = std::fmod(spinPhase + 0.1f * dt, 1.0f);
    else
        spinPhase += (0.0f - spinPhase) * dt;
}

void ModelViewState::LightColour(float out[4]) const
{
    const float t = std::clamp(hover, 0.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        out[i] = restLight[i] + (hoverLight[i] - restLight[i]) * t;
}

ModelViewFraming ComputeModelViewFraming(const Vector3& half, float hover)
{
    ModelViewFraming f;
    // Height does not affect the distance. Half sizes (1, 0.5, 2) at full hover give radius 2,
    // distance 3.5 and lift -0.1.
    f.radius = std::max(half.x, half.z);
    f.distance = (2.0f - 0.25f * hover) * f.radius;
    f.lift = -0.2f * half.y;
    return f;
}

float ModelViewOrbitAngle(int x, int viewportWidth, float hover)
{
    const float pi = float(M_PI);
    const float across = viewportWidth > 0 ? float(x) / float(viewportWidth) : 0.0f;
    // Five full turns span the viewport width, and full hover adds half a turn. With x = 288 of
    // 1920 and no hover, 1.5 pi wraps to -0.5 pi. fmod keeps the sign, so a rectangle starting
    // left of the screen needs the second branch.
    float theta = std::fmod(across * 10.0f * pi + hover * pi, 2.0f * pi);
    if (theta > pi)
        theta -= 2.0f * pi;
    else if (theta <= -pi)
        theta += 2.0f * pi;
    return theta;
}

Vector3 RotatedHalfSize(const Matrix& r, const Vector3& h)
{
    // Each axis of the turned box reaches as far as the turned half sizes add up along it.
    const Vector3 ax = r.TransformDirection(Vector3(h.x, 0.0f, 0.0f));
    const Vector3 ay = r.TransformDirection(Vector3(0.0f, h.y, 0.0f));
    const Vector3 az = r.TransformDirection(Vector3(0.0f, 0.0f, h.z));
    // Absolute values make the turned half sizes add up whatever their signs. Half sizes (1, 1, 2)
    // turned 45 degrees about Y reach about 2.12 along x.
    return Vector3(std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
                   std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                   std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z));
}

bool DrawModelInRect(ModelViewState& s, TankAsmPart* part, bool clip, int x, int y, int w, int h, float extraDistance,
                     float extraYaw)
{
    using namespace model_view_detail;
    if (!part)
        return false;
    // Parts of the 0x3xxxx family face the viewer already.
    const int type = part->GetComponentType();
    // Other types get half a turn so that they face the viewer too.
    const float turn = type >= 0x30000 && type <= 0x3FFFF ? 0.0f : float(M_PI);
    const ViewModel vm{&PartBounds, &PartPlace, &PartRender, part, turn};
    return Draw(s, kPartModelView, vm, clip, x, y, w, h, extraDistance, extraYaw);
}

bool DrawModelInRect(ModelViewState& s, TankDisplayObject* tank, bool clip, int x, int y, int w, int h,
                     float extraDistance, float extraYaw)
{
    using namespace model_view_detail;
    if (!tank || !tank->GetRoot())
        return false;
    const ViewModel vm{&TankBounds, &TankPlace, &TankRender, tank, kTankBaseTurn};
    return Draw(s, kTankModelView, vm, clip, x, y, w, h, extraDistance, extraYaw);
}
