#pragma once
// The game's train car model: the car's parts in a GameObjectModel, high or low detail, the wheels turned
// by the car's speed: the "wheels" part turns about the car's sideways axis. The wheel radius is half the
// height of the "wheels" mesh (1 without one).
#include "SDK/GameObjects/TrainModelBase.h"

struct ModelPart;

class TrainModel : public TrainModelBase
{
    KV_RCLASS_DECLARE(TrainModel, TrainModelBase)

    TrainModel();
    ~TrainModel() override;

    bool Load(Model* model) override;
    void SetHighDetail(bool high) override;
    bool IsHighDetail() const override { return m_high; }
    void SetSpeed(float speed) override { m_speed = speed; }
    // The wheel angle turns by -(pi/2) dt speed / (2 pi r); the wheels part takes it.
    void UpdatePose(float dt) override;
    void Render(const Matrix& world, int pass) override;
    GameObjectModel* GetObjectModel() override { return m_parts; }

    float GetWheelAngle() const { return m_wheelAngle; }
    float GetWheelRadius() const { return m_wheelRadius; }
    const ModelPart* GetWheelsPart() const { return m_wheels; }

private:
    GameObjectModel* m_parts = nullptr; // owned
    ModelPart* m_wheels = nullptr; // in m_parts
    bool m_high = true;
    float m_speed = 0.0f;
    float m_wheelAngle = 0.0f;
    float m_wheelRadius = 1.0f;
};
