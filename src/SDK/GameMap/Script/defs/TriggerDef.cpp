/*
 * Runs a scripted volume on the map. Each Update moves the trigger to the object it follows, turns
 * its ring and then runs the script once. A SetEnabled call made during that run is only noted in
 * pending, and Update applies it afterwards. IsPointInside tests a sphere by distance and the
 * other shapes in the local space of the world matrix, so UpdateTransform must follow each change
 * of placement.
 */
#include "SDK/GameMap/Script/defs/TriggerDef.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>
#include <cstring>

KV_RCLASS_IMPLEMENT(TriggerDef, BaseDef)

namespace
{
// Indexed by shape, so the order must match the Shape enum.
const char* const kTriggerShapeModels[TriggerDef::kShapeCount] = {
    "data/models/others/sphere.glm", "data/models/others/box.glm", "data/models/others/cyl.glm"};
const ScriptEnumName kTriggerShapeNames[] = {
    {TriggerDef::SHAPE_SPHERE, "SPHERE"}, {TriggerDef::SHAPE_BOX, "BOX"}, {TriggerDef::SHAPE_CYLINDER, "CYLINDER"}, {0, nullptr}};
constexpr uint8_t kTriggerCircleAlpha = 128;
constexpr uint8_t kTriggerCircleDefault[4] = {0, 128, 0, kTriggerCircleAlpha};
} // namespace

TriggerDef::TriggerDef()
{
    script = new Script();
    for (int i = 0; i < kShapeCount; ++i)
    {
        // The models are loaded even without a Graphics instance, since UpdateTransform needs
        // their bounds; only the buffers wait for a device.
        shapeModels[i] = LoadModel(kTriggerShapeModels[i]);
        if (shapeModels[i] && Graphics::GetInstance())
            shapeModels[i]->CreateBuffers();
    }
    // The trigger's ring: dashes a quarter high, covering 40% of their step, on the ground found by a ray.
    ring.thickness = 1.0f;
    ring.height = 0.25f;
    ring.fill = 0.4f;
    ring.followGround = true;
    TriggerDef::Clear();
    // Comes last, because it reads the shape and the models set above.
    UpdateTransform();
}

TriggerDef::~TriggerDef()
{
    // The shape models are not deleted here, as they belong to the model cache.
    delete script;
    script = nullptr;
    delete[] text;
    text = nullptr;
}

void TriggerDef::Clear()
{
    delete[] text;
    text = nullptr;
    shape = SHAPE_SPHERE;
    enabled = true;
    ground = false;
    attachedTo = nullptr;
    circle = false;
    checkpointId = -1;
    circleSpeed = 0.0f;
    std::memcpy(circleColour, kTriggerCircleDefault, sizeof(circleColour));
    circleSegments = 32;
}

void TriggerDef::CopyTo(ScriptDef* target)
{
    BaseDef::CopyTo(target);
    TriggerDef* to = target ? RCast<TriggerDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->shape = shape;
    to->enabled = enabled;
    // Each trigger deletes its own text, so the target gets a duplicate and not the pointer.
    char* copy = DupScriptText(text);
    delete[] to->text;
    to->text = copy;
    to->attachedTo = attachedTo;
    to->circle = circle;
    std::memcpy(to->circleColour, circleColour, sizeof(circleColour));
    to->circleSpeed = circleSpeed;
    to->circleSegments = circleSegments;
}

void TriggerDef::DeclareProperties()
{
    BaseDef::DeclareProperties();
    if (ScriptValue* v = AddProperty(SVT_INT32, &shape, "shape"))
        v->SetEnum(kTriggerShapeNames);
    else
        return;
    // Limited to object definitions because Update follows the target through AsObjectDef.
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &attachedTo, "attached_to"))
        v->SetClassFilter(ObjectDef::s_typeId);
    else
        return;
    if (!AddProperty(SVT_BOOL, &enabled, "enabled") || !AddProperty(SVT_BOOL, &circle, "circle"))
        return;
    if (ScriptValue* v = AddProperty(SVT_INT32, &checkpointId, "checkpointID"))
        v->SetRange(-1.0f, 100.0f);
    else
        return;
    if (!AddProperty(SVT_COLOUR, circleColour, "circle_color"))
        return;
    AddProperty(SVT_FLOAT, &circleSpeed, "circle_speed");
}

void TriggerDef::OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/)
{
    UpdateTransform();
    if (ScriptValue* v = FindProperty("scl"))
        v->SetUniform(shape == SHAPE_SPHERE);
    // The colour record covers all four bytes, so a loaded text may have changed the alpha too.
    circleColour[3] = kTriggerCircleAlpha;
    UpdateTransform();
}

bool TriggerDef::IsPropertyEditable(ScriptValue* record)
{
    if (record && shape != SHAPE_SPHERE &&
        (strcmp(record->key, "attached_to") == 0 || strcmp(record->key, "circle") == 0))
        return false;
    return true;
}

void TriggerDef::UpdateTransform()
{
    BaseDef::UpdateTransform();
    // A shape outside the table gives no model, and the bounds then keep their former value.
    const Model* model = shape >= 0 && shape < kShapeCount ? shapeModels[shape] : nullptr;
    if (!model)
        return;
    m_bounds = BoundingBox(model->boundsMin, model->boundsMax);
    m_bounds.Transform(m_matrix);
}

void TriggerDef::RenderEditor(int pass)
{
    if (pass == 0 && enabled && circle && shape == SHAPE_SPHERE)
        ring.Draw();
}

void TriggerDef::Update()
{
    if (!enabled)
        return;
    if (ObjectDef* followed = attachedTo ? attachedTo->AsObjectDef() : nullptr)
    {
        if (GameObject* object = followed->GetObject())
        {
            // Only the position is followed, not the rotation. The matrix and bounds must be
            // rebuilt at once, or the box and cylinder tests in this frame's script would use the
            // old place.
            pos = object->GetPosition();
            UpdateTransform();
        }
    }
    if (circle && shape == SHAPE_SPHERE)
    {
        // Set after the follow step, so the ring sits at this frame's position.
        ring.centre = pos;
        ring.radius = scl.x;
        ring.rotation += circleSpeed * FrameTime;
        // One full turn is taken off once the angle passes it: 6.30 becomes about 0.017.
        if (ring.rotation > MathTwoPi)
            ring.rotation -= MathTwoPi;
        ring.colour = Color(circleColour[0], circleColour[1], circleColour[2], circleColour[3]);
        ring.SetSegments(circleSegments);
    }
    // From here SetEnabled only records its request. Clearing pending first keeps an older request
    // from being applied after this run.
    running = true;
    pending = kPendingNone;
    const bool ended = script->Run(this);
    running = false;
    // The end of the script is applied before the request. A script that enables its own trigger
    // in its last run therefore starts over instead of staying disabled.
    if (ended)
        enabled = false;
    if (pending == kPendingDisable)
        enabled = false;
    else if (pending == kPendingEnable)
    {
        enabled = true;
        ResetScript();
    }
    pending = kPendingNone;
}

void TriggerDef::SetEnabled(bool value)
{
    if (running)
    {
        // The last call in a run wins: enable followed by disable leaves the trigger disabled.
        pending = value ? kPendingEnable : kPendingDisable;
        return;
    }
    enabled = value;
    // Enabling restarts the script even when the trigger was already enabled.
    if (value)
        ResetScript();
}

void TriggerDef::ResetScript() { script->Init(); }

bool TriggerDef::IsPointInside(float margin, const Vector3& point) const
{
    switch (shape)
    {
    case SHAPE_SPHERE:
    {
        const float dx = point.x - pos.x, dy = point.y - pos.y, dz = point.z - pos.z;
        const float c = dx * dx + dy * dy + dz * dz;
        // The centre itself is inside: the inverse square root of 0 has no meaningful product with 0.
        const float distance = c > 0.0f ? c * FastInvSqrt(c) : 0.0f;
        // With radius 10 and margin 2, a point 11 away is inside and one 13 away is not.
        return scl.x + margin > distance;
    }
    case SHAPE_BOX:
    case SHAPE_CYLINDER:
    {
        Matrix inverse;
        // A flattened volume (a zero scale) holds nothing rather than whatever the cofactors give.
        if (!Matrix::GetInverse(m_matrix, inverse))
            return false;
        // In local space the volume spans -1 to 1. If the matrix scales by 5 and moves to x = 100,
        // a point at x = 104 becomes 0.8 and is inside, while 106 becomes 1.2 and is outside.
        const Vector3 local = inverse.TransformPoint(point);
        if (local.z < -1.0f || local.z > 1.0f)
            return false;
        // The cylinder stands along local z, which was tested above. A local point (0.8, 0.8)
        // gives 1.28 and is outside it, though a box would hold it.
        if (shape == SHAPE_CYLINDER)
            return local.x * local.x + local.y * local.y <= 1.0f;
        return local.x >= -1.0f && local.x <= 1.0f && local.y >= -1.0f && local.y <= 1.0f;
    }
    default:
        return false;
    }
}

bool TriggerDef::SaveState(DataBuffer& buffer)
{
    buffer.WriteMagic();
    buffer.WriteUInt8(enabled ? 1 : 0);
    // The running flag tells the script whether the save falls inside its own run. A disabled
    // trigger writes nothing after the byte.
    if (enabled && !script->SaveState(buffer, running))
        return false;
    return !buffer.Failed();
}

bool TriggerDef::LoadState(DataBuffer& buffer)
{
    if (!buffer.CheckMagic() || buffer.Failed())
        return false;
    enabled = buffer.ReadUInt8() != 0;
    if (buffer.Failed())
        return false;
    // Must mirror SaveState: a disabled trigger has no script state, and reading one would eat the
    // data that follows.
    return !enabled || script->LoadState(buffer);
}
