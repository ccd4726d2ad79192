#include "Game/GameObjects/TrainModel.h"

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

KV_RCLASS_IMPLEMENT(TrainModel, TrainModelBase)

namespace train_model
{
constexpr float kPi = 3.14159265f;
} // namespace train_model

TrainModel::TrainModel() = default;

TrainModel::~TrainModel()
{
    delete m_parts;
    m_parts = nullptr;
}

bool TrainModel::Load(Model* model)
{
    if (!model)
        return false;
    if (!m_parts)
        m_parts = new GameObjectModel();
    m_parts->Load(model);
    m_wheels = m_parts->FindPartByName("wheels");
    m_wheelRadius = 1.0f;
    if (Mesh* wheels = model->FindMesh("wheels"))
    {
        const float half = (wheels->boundsMax.y - wheels->boundsMin.y) * 0.5f;
        if (half > 0.0f)
            m_wheelRadius = half;
    }
    // The smoke point only marks where the engine's smoke leaves.
    m_parts->SetPartVisibleByName("fx_smoke", false);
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
    m_wheelAngle -= (train_model::kPi / 2.0f) * dt * m_speed / (2.0f * train_model::kPi * m_wheelRadius);
    // Kept within one turn so a long run keeps its precision.
    while (m_wheelAngle <= -2.0f * train_model::kPi)
        m_wheelAngle += 2.0f * train_model::kPi;
    while (m_wheelAngle >= 2.0f * train_model::kPi)
        m_wheelAngle -= 2.0f * train_model::kPi;
    if (m_wheels)
    {
        // The car faces -Z: its wheels roll about X.
        m_wheels->rotation = Quaternion::FromAngleX(m_wheelAngle);
        m_wheels->rotationDirty = true;
        m_wheels->UpdateTransform();
    }
}

void TrainModel::Render(const Matrix& world, int pass)
{
    if (!m_parts || (pass != 0 && pass != 1 && pass != 3))
        return;
    m_parts->Render(world, pass);
}
