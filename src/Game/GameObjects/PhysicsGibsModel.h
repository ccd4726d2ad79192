#pragma once
// The gib model of animated buildings: a GameObjectModel whose loading, per-step update, drawing and
// debris making are the vehicles-and-map-objects work's. Until that grows here, each of the four is the
// base model's.
#include "SDK/GameObjects/GameObjectModel.h"

class PhysicsGibsModel : public GameObjectModel
{
  public:
    void Load(Model* newModel) override { GameObjectModel::Load(newModel); }
    void Update(const Matrix& worldMatrix) override { GameObjectModel::Update(worldMatrix); }
    void Render(const Matrix& worldMatrix, int kind) override { GameObjectModel::Render(worldMatrix, kind); }
    void CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float impulse) override
    {
        GameObjectModel::CreatePartBodies(worldMatrix, direction, impulse);
    }
};
