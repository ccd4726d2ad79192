/*
 * Builds a car's drawable parts from meshes picked by name, rolls the wheels with the speed and
 * hands the parts over to physics when the car breaks up. Load fills the part container; the body,
 * second body and wheel pointers only refer into it and are renewed with it. SetSpeed stores a
 * value that the next UpdatePose turns into wheel angles, which Render then shows. The exploded
 * flag in the container switches both UpdatePose and Render to the flying parts.
 */
#include "Game/GameObjects/TrainModel.h"

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

#include <cmath>
#include <cstring>

KV_RCLASS_IMPLEMENT(TrainModel, TrainModelBase)

namespace train_model
{
constexpr float kPi = 3.14159265f;
constexpr float kPartMass = 100.0f;
constexpr uint16_t kPartGroup = 4096;
constexpr uint16_t kPartMask = 448;
constexpr float kPartTorque = 500.0f;

// The turn of a wheel of radius r in dt at speed: a wheel without width has nothing to roll on.
float WheelTurn(float dt, float speed, float radius)
{
    // The negated test also turns away a NaN radius.
    if (!(radius > 0.0f))
        return 0.0f;
    // The formula comes down to -dt * speed / (4 * radius): with dt 0.1, speed 20 and radius 0.5
    // the wheel turns -1 radian. A tiny radius can overflow the division, which then counts as no
    // turn.
    const float turn = -(kPi / 2.0f) * dt * speed / (2.0f * kPi * radius);
    return std::isfinite(turn) ? turn : 0.0f;
}

// Kept within one turn so a long run keeps its precision.
float WrapTurn(float angle)
{
    // The result lies between -pi and pi: an angle of 4.0 becomes about -2.28.
    return std::remainder(angle, 2.0f * kPi);
}

bool NameHas(const Mesh* mesh, const char* text) { return mesh && mesh->name && std::strstr(mesh->name, text); }

// The parts of a train car that fly off as bodies: the thrown parts know their own way down, the model
// draws them where their bodies are.
class TrainParts : public GameObjectModel
{
public:
    void CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float strength) override
    {
        // IsExploded answers true from here until the next Load.
        exploded = true;
        if (rootPart)
            rootPart->SetDamaged(true);
        ThrowPartsAsBodies(breaking, worldMatrix, direction, strength, kPartMass, kPartGroup, kPartMask, kPartTorque,
                           rootPart);
    }
    Array<ModelPart*> breaking;
};
} // namespace train_model

TrainModel::TrainModel() = default;

TrainModel::~TrainModel()
{
    delete m_parts;
    m_parts = nullptr;
}

bool TrainModel::Load(Model* model)
{
    // A null model is refused before anything is touched, so a car loaded earlier stays as it was.
    if (!model)
        return false;
    auto* parts = static_cast<train_model::TrainParts*>(m_parts);
    // The cast holds because Load alone sets m_parts, and with this type. A second Load reuses the
    // container and empties it below.
    if (!parts)
        m_parts = parts = new train_model::TrainParts();
    parts->DestroyPartBodies();
    parts->DeleteParts();
    parts->ClearTextures();
    parts->breaking.Clear();
    parts->rootPart = nullptr;
    parts->exploded = false;
    parts->model = model;
    // These pointed into the parts just deleted; a new model without such meshes would otherwise
    // leave them dangling.
    m_body = m_second = nullptr;
    m_wheels.clear();

    Mesh* high = model->FindMesh("oh_0");
    Mesh* low = model->FindMesh("ol_0");
    Mesh* highDamaged = model->FindMesh("oh_0_dmg");
    Mesh* lowDamaged = model->FindMesh("ol_0_dmg");
    // A car that has only its damaged look still gets a body.
    if (high || low || highDamaged || lowDamaged)
    {
        // And one without a damaged look keeps its own when destroyed instead of vanishing.
        m_body = new ModelPart(high ? high : highDamaged, low ? low : lowDamaged, highDamaged ? highDamaged : high,
                               lowDamaged ? lowDamaged : low);
        m_body->index = 0;
        // The undamaged high mesh decides the kind, or the damaged one if it stands in. A car with
        // low meshes only stays opaque.
        const Mesh* shown = high ? high : highDamaged;
        m_body->kind = PART_KIND_OPAQUE;
        const ModelMaterial* material = shown ? shown->GetMaterial() : nullptr;
        if (material && material->name && std::strstr(material->name, "_em"))
            m_body->kind = PART_KIND_EMISSIVE;
        parts->parts.Add(m_body);
        parts->rootPart = m_body;
        parts->breaking.Add(m_body);
    }
    Mesh* secondHigh = model->FindMesh("ah_0");
    Mesh* secondLow = model->FindMesh("al_0");
    if (secondHigh || secondLow)
    {
        // The same meshes serve as the damaged look, so destruction does not change this part's
        // appearance.
        m_second = new ModelPart(secondHigh, secondLow, secondHigh, secondLow);
        m_second->kind = PART_KIND_ALPHA;
        parts->parts.Add(m_second);
        parts->breaking.Add(m_second);
    }
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (train_model::NameHas(mesh, "wheels"))
        {
            // One mesh fills all four places: a wheel looks the same in high and low detail, whole
            // or damaged.
            auto* wheel = new ModelPart(mesh, mesh, mesh, mesh);
            wheel->kind = PART_KIND_ALPHA;
            // The index has eight bits: mesh 300 would wrap to 44, so everything from 255 up
            // shares 255.
            wheel->index = uint8_t(i < 255 ? i : 255);
            parts->parts.Add(wheel);
            parts->breaking.Add(wheel);
            // Half the width along x is the radius: a mesh 1.2 wide rolls with 0.6.
            m_wheels.push_back({wheel, (mesh->boundsMax.x - mesh->boundsMin.x) * 0.5f, 0.0f});
        }
        else if (train_model::NameHas(mesh, "fx_smoke"))
        {
            // Only a mark where the car's smoke leaves.
            auto* point = new ModelPart(mesh, nullptr, mesh, nullptr);
            // The point is left out of the breaking list, so no body is made for it.
            point->visible = false;
            point->index = uint8_t(i < 255 ? i : 255);
            parts->parts.Add(point);
        }
    }
    parts->BuildHierarchy();
    // SetHighDetail returns early when the value is unchanged. Clearing m_high first forces the
    // call through to the new parts, and a reloaded car is back in high detail.
    m_high = false;
    SetHighDetail(true);
    return true;
}

void TrainModel::SetHighDetail(bool high)
{
    if (m_high == high && m_parts)
        return;
    m_high = high;
    if (m_parts)
        m_parts->SetHighDetail(high);
}

void TrainModel::UpdatePose(float dt)
{
    // Advanced before the early return, so GetWheelAngle has a turning value even for a car
    // without wheels or a body.
    m_unitAngle = train_model::WrapTurn(m_unitAngle + train_model::WheelTurn(dt, m_speed, 1.0f));
    if (!m_body || !m_body->currentMesh || IsExploded())
    {
        // The wheels of a wreck no longer roll; its parts are updated with the identity because
        // their bodies already give world positions.
        if (m_parts && IsExploded())
            m_parts->Update(Matrix());
        return;
    }
    for (Wheel& wheel : m_wheels)
    {
        const float turn = train_model::WheelTurn(dt, m_speed, wheel.radius);
        if (turn == 0.0f)
            continue;
        wheel.angle = train_model::WrapTurn(wheel.angle + turn);
        // The car faces -Z: its wheels roll about X.
        wheel.part->rotation = Quaternion::FromAngleX(wheel.angle);
        wheel.part->rotationDirty = true;
        wheel.part->UpdateTransform();
    }
}

void TrainModel::Render(const Matrix& world, int pass)
{
    if (!m_parts || (pass != 0 && pass != 1 && pass != 3))
        return;
    m_parts->Render(IsExploded() ? Matrix() : world, pass);
}

void TrainModel::Destroy(const Matrix& world, const Vector3& direction, float strength)
{
    if (m_parts)
        m_parts->CreatePartBodies(world, direction, strength);
}

bool TrainModel::IsExploded() const { return m_parts && m_parts->exploded; }

float TrainModel::GetWheelAngle() const { return m_wheels.empty() ? m_unitAngle : m_wheels.front().angle; }

float TrainModel::GetWheelRadius() const { return m_wheels.empty() ? 1.0f : m_wheels.front().radius; }

const ModelPart* TrainModel::GetWheelsPart() const { return m_wheels.empty() ? nullptr : m_wheels.front().part; }
