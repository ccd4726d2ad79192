/*
 * Poses the drawn gun and works out where its muzzle points. Load finds the moving parts by name
 * and ends in Pose, which writes the angles into the parts, renews their world matrices from
 * turret to barrel to muzzle, and lets TakeMuzzle read the result. The field gun replaces the tilt
 * by clip playback: it compares the elevation of the last muzzle taken with the wanted one, plays
 * frames up or down until they meet, and lays the yaw on top.
 */
#include "Game/GameObjects/GroundCanonModel.h"

#include "Game/GameObjects/GroundCanonObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "SDK/Graphics/RenderStatePresets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ground_canon_model_detail
{
constexpr float kCanonTwoPi = 6.28318530717959f;
constexpr float kCanonPi = 3.14159265358979f;
constexpr float kCanonDegree = 0.017453292f;

bool CanonNameStarts(const char* name, const char* prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

ModelPart* CanonFirstPart(const Array<ModelPart*>& parts, const char* prefix)
{
    for (ModelPart* part : parts)
        if (CanonNameStarts(part->name, prefix))
            return part;
    return nullptr;
}

// Hidden parts are passed over, so a caller must hide the parts it does not want before it
// searches.
ModelPart* CanonPartContaining(const Array<ModelPart*>& parts, const char* piece)
{
    for (ModelPart* part : parts)
        if (part->visible && part->name && std::strstr(part->name, piece))
            return part;
    return nullptr;
}
} // namespace ground_canon_model_detail

using namespace ground_canon_model_detail;

float WrapCanonAngle(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    // fmod keeps the sign and leaves less than one turn, so a single correction is enough: 4.0
    // becomes 4.0 - 6.283 = -2.283, and exactly -pi becomes pi.
    a = std::fmod(a, kCanonTwoPi);
    if (a > kCanonPi)
        a -= kCanonTwoPi;
    else if (a <= -kCanonPi)
        a += kCanonTwoPi;
    return a;
}

float CanonPitchLimitFromName(const char* name)
{
    const char* underscore = name ? std::strrchr(name, '_') : nullptr;
    // A minus sign counts as no number, so the limit cannot turn negative. The cast is there
    // because isdigit is undefined for negative char values.
    if (!underscore || !std::isdigit(static_cast<unsigned char>(underscore[1])))
        return kCanonTwoPi;
    // Reading stops at the first character that is no digit: "oh_pitch_30" gives 30, which is
    // 0.5236 radians.
    const long degrees = std::strtol(underscore + 1, nullptr, 10);
    return float(degrees) * kCanonDegree;
}

void GroundCanonModel::RePose(ModelPart* part)
{
    if (!part)
        return;
    part->worldChanged = true;
    part->UpdateTransform();
}

void GroundCanonModel::Load(Model* newModel)
{
    // Textures need a graphics device; without one the parts are still found and posed.
    if (newModel && Graphics::GetInstance())
        newModel->LoadTextures(FilterTrilinear, WrapRepeat);
    GameObjectModel::Load(newModel);
    muzzlePart = CanonFirstPart(parts, "h_muzzle");
    yawPart = CanonFirstPart(parts, "oh_yaw_");
    pitchPart = CanonFirstPart(parts, "oh_pitch_");
    yawLimit = pitchLimit = kCanonTwoPi;
    if (pitchPart)
        pitchLimit = CanonPitchLimitFromName(pitchPart->name);
    // Hidden from drawing only: its world matrix still supplies the muzzle.
    if (muzzlePart)
        muzzlePart->visible = false;
    // The turret goes first because the barrel hangs below it; the pivot is then read from a fresh
    // matrix, before Pose applies the angles.
    RePose(yawPart);
    RePose(pitchPart);
    if (pitchPart)
        pitchPivot = pitchPart->world.GetTranslation();
    Pose();
}

void GroundCanonModel::TakeMuzzle(const ModelPart* part)
{
    const Matrix m = part ? part->world : Matrix::Identity;
    muzzlePosition = m.GetTranslation();
    // Forward is the negative Z axis: the identity, used when there is no part, gives (0, 0, -1)
    // at the origin.
    Vector3 forward = m.GetColumn3(2) * -1.0f;
    const float length = forward.Length();
    // A degenerate muzzle keeps the last direction.
    if (length > 1e-6f && std::isfinite(length))
        muzzleDirection = forward * (1.0f / length);
    muzzleRotation = Quaternion::FromDirection(muzzleDirection);
}

void GroundCanonModel::Pose()
{
    yawRotation = Quaternion::FromAngleY(yaw);
    pitchRotation = Quaternion::FromAngleX(pitch);
    if (yawPart)
    {
        yawPart->rotation = yawRotation;
        yawPart->rotationDirty = true;
        RePose(yawPart);
    }
    if (pitchPart)
    {
        pitchPart->rotation = pitchRotation;
        pitchPart->rotationDirty = true;
        RePose(pitchPart);
    }
    // The muzzle below the barrel follows it.
    if (muzzlePart && muzzlePart->parent)
        RePose(muzzlePart);
    TakeMuzzle(muzzlePart);
}

void GroundCanonModel::DrawPass(const Matrix& worldMatrix, int pass)
{
    if (pass != 0 && pass != 1)
        return;
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    device->rasterizerState = RasterCullBack;
    Render(worldMatrix, pass);
}

// --- artillery ------------------------------------------------------------------------------------------

float ArtileryStartFrame(float frame, bool raising)
{
    if (raising)
    {
        // The two ranges mirror each other, so a raise that interrupts a lower starts at the
        // matching height: frame 50 becomes 78 - 50 = 28.
        if (frame >= kArtileryLower.from && frame <= kArtileryLower.to)
            return kArtileryMirror - frame;
        if (frame < kArtileryRaise.from || frame > kArtileryRaise.to)
            return kArtileryRaise.from;
        return frame;
    }
    // The same mirror the other way: frame 30 of the raise becomes frame 48 of the lower.
    if (frame >= kArtileryRaise.from && frame <= kArtileryRaise.to)
        return kArtileryMirror - frame;
    if (frame >= kArtileryLower.from)
        return std::min(frame, kArtileryLower.to);
    // A frame in neither range, such as 0 after loading, starts at the lower's own end, so that
    // range finishes on its first step.
    return kArtileryLower.to;
}

ArtileryModel::ArtileryModel(GroundCanonObject* owner) : GroundCanonModel(owner)
{
    yawLimit = kCanonTwoPi;
    pitchLimit = kCanonPi / 2.0f;
}

// Guards the divisions by the frame span and the frame rate below, and the model access in Pose.
bool ArtileryModel::HasClip() const
{
    return model && model->podScene && model->keepPodScene && model->podScene->numFrame > 1 &&
           model->podScene->fps > 0;
}

float ArtileryModel::FrameToTime(float frame) const
{
    if (!HasClip())
        return 0.0f;
    // The span cancels out, leaving frame / fps: frame 34 at 30 fps is 1.133 s.
    const float span = float(model->podScene->numFrame - 1);
    const float duration = span / float(model->podScene->fps);
    return frame / span * duration;
}

float ArtileryModel::TimeToFrame(float t) const
{
    if (!HasClip())
        return 0.0f;
    return t * float(model->podScene->fps);
}

void ArtileryModel::Load(Model* newModel)
{
    // The limit set in the constructor is kept; no part name is read for it here.
    const float keepPitchLimit = pitchLimit;
    if (newModel && Graphics::GetInstance())
        newModel->LoadTextures(FilterTrilinear, WrapRepeat);
    GameObjectModel::Load(newModel);
    // Must come before the lookups below, which skip hidden parts and so cannot pick an "LOD" twin
    // at level 0.
    for (ModelPart* part : parts)
        part->visible = !(detailLevel == 0 && part->name && std::strstr(part->name, "LOD"));
    muzzlePart = CanonPartContaining(parts, "gun2");
    yawPart = CanonPartContaining(parts, "pivot_yaw");
    pitchPart = CanonPartContaining(parts, "pivot_pitch");
    wheelYawPart = CanonPartContaining(parts, "wheel_yaw");
    wheelPitchPart = CanonPartContaining(parts, "wheel_pitch");
    yawLimit = kCanonTwoPi;
    pitchLimit = keepPitchLimit;
    nodeAnimLoop = false;
    for (ModelPart* part : parts)
        part->nodeAnimated = HasClip();
    playing = false;
    mode = ARTILERY_IDLE;
    lastFrame = 0.0f;
    // Frame 0 fills the rest and world matrices, so the first Pose has a carriage to turn even
    // before a range plays.
    if (HasClip())
    {
        model->SetPodFrame(0.0f);
        for (ModelPart* part : parts)
            if (part->currentMesh)
            {
                part->currentMesh->GetLocalMatrix(part->rest);
                part->currentMesh->GetModelMatrix(part->world);
            }
    }
    Pose();
}

void ArtileryModel::PlayRange(float fromFrame, float toFrame, float rangeSpeed, int newMode)
{
    startTime = FrameToTime(fromFrame);
    endTime = FrameToTime(toFrame);
    time = startTime;
    speed = rangeSpeed;
    mode = newMode;
    playing = HasClip();
}

void ArtileryModel::PlayFireAnimation(float fireSpeed)
{
    // With a speed of zero or less the clip time would never reach the end of the range, and the
    // gun would stay in firing mode.
    if (!std::isfinite(fireSpeed) || fireSpeed <= 0.0f)
        return;
    PlayRange(kArtileryFire.from, kArtileryFire.to, fireSpeed, ARTILERY_FIRING);
}

float ArtileryModel::MeasureElevation() const
{
    const Vector3 up = owner ? owner->GetTransform().GetColumn3(1) : Vector3(0.0f, 1.0f, 0.0f);
    const Vector3 forward = Quaternion::RotateVector(muzzleRotation, Vector3(0.0f, 0.0f, -1.0f));
    // Rounding can push the product just past 1, where asin gives NaN. A product of 0.5 is 0.524
    // rad, or 30 degrees.
    return std::asin(std::clamp(Vector3::Dot(up, forward), -1.0f, 1.0f));
}

void ArtileryModel::Pose()
{
    const float dt = FrameTime;
    // Taken from the muzzle the previous Pose left, so the elevation runs one step behind the
    // frames applied below. The gap to the wanted angle, in degrees, must exceed the number dt
    // before a range starts.
    const float e = MeasureElevation();
    // Without a clip the gun holds its pose: nothing plays.
    if (HasClip() && !playing && mode != ARTILERY_FIRING && std::fabs(e - wantedPitch) / kCanonDegree > dt)
    {
        if (e < wantedPitch)
            PlayRange(ArtileryStartFrame(lastFrame, true), kArtileryRaise.to, 1.0f, ARTILERY_RAISING);
        else
            PlayRange(ArtileryStartFrame(lastFrame, false), kArtileryLower.to, 1.0f, ARTILERY_LOWERING);
    }
    // Stops once the barrel reaches or passes the wanted angle; lastFrame keeps the place from
    // which the next raise or lower goes on.
    if ((mode == ARTILERY_RAISING && e >= wantedPitch) || (mode == ARTILERY_LOWERING && e <= wantedPitch))
        playing = false;
    if (playing)
    {
        // Speed is multiplied by dt twice: at dt 0.02, speed 1 moves the clip 0.0004 s a step,
        // while 1 / dt = 50 moves it 0.02 s.
        time += speed * dt * dt;
        // The range's last frame is applied as the range applies its frames: the fire range's end (the top of the
        // raise with the barrel run out) posed the whole gun up there and made it the frame to lower from.
        const int played = mode;
        if (time >= endTime)
        {
            time = endTime;
            playing = false;
            mode = ARTILERY_IDLE;
        }
        const bool firing = played == ARTILERY_FIRING;
        const float frame = TimeToFrame(time);
        model->SetPodFrame(frame);
        for (ModelPart* part : parts)
        {
            if (!part->currentMesh || (firing && part != muzzlePart))
                continue;
            part->currentMesh->GetLocalMatrix(part->rest);
            part->currentMesh->GetLocalMatrix(part->local);
            // Firing, the barrel recoils on its carriage at the elevation the carriage has: the clip fires at
            // the top of its raise, and its whole pose would throw the barrel up there for the shot.
            if (firing && part->parent)
                part->world = Matrix::Multiply(part->parent->world, part->local);
            else
                part->currentMesh->GetModelMatrix(part->world);
        }
        if (!firing)
            lastFrame = frame;
    }
    if (yawPart)
    {
        // Built from rest, not from the previous local, or the yaw would add up step after step.
        // It follows the clip frame, whose matrices know nothing of the wanted yaw.
        Matrix local = Matrix::Multiply(yawPart->rest, Matrix::MakeRotationY(wantedYaw));
        yawPart->world = yawPart->parent ? Matrix::Multiply(yawPart->parent->world, local) : local;
        yawPart->local = local;
        // The parts below the pivot must be turned before TakeMuzzle reads the barrel.
        for (ModelPart* child : yawPart->children)
        {
            child->worldChanged = true;
            child->PropagateWorld();
        }
    }
    TakeMuzzle(muzzlePart);
    if (wheelPitchPart)
    {
        // The hand wheel turns 25 times the wanted angle, so 0.1 rad spins it 2.5 rad. It follows
        // the wanted pitch, not the measured one.
        wheelPitchPart->rotation = Quaternion::FromAngleX(25.0f * wantedPitch);
        wheelPitchPart->rotationDirty = true;
        RePose(wheelPitchPart);
    }
    if (wheelYawPart)
    {
        wheelYawPart->rotation = Quaternion::FromAngleX(25.0f * wantedYaw);
        wheelYawPart->rotationDirty = true;
        RePose(wheelYawPart);
    }
}
