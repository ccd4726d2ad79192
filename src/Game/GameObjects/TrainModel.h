#pragma once
// The game's train car model: the car's parts in a GameObjectModel, high or low detail.
// - the body: high "oh_0" and low "ol_0", each falling back to its damage mesh ("oh_0_dmg", "ol_0_dmg"),
//   which the body shows once the car is destroyed; drawn emissive when its texture is an "_em" one;
// - a second body ("ah_0" / "al_0") and every "wheels*" mesh, drawn in pass 0;
// - the "fx_smoke*" points, hidden: where the car's smoke leaves.
// Each wheel turns about the car's sideways axis by the car's speed: -(pi/2) dt speed / (2 pi r), r the half
// width (x) of the wheel's high mesh; a wheel of no width does not turn. Destroyed, every part that breaks
// off flies as a box body and the model draws the parts where their bodies are.
#include "SDK/GameObjects/TrainModelBase.h"
#include "SDK/math/Vector3.h"

#include <vector>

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
    void UpdatePose(float dt) override;
    // Passes 0, 1 and 3; the identity once the parts fly as bodies (their own matrices are world matrices).
    void Render(const Matrix& world, int pass) override;
    GameObjectModel* GetObjectModel() override { return m_parts; }
    // The car breaks up: the body shows its damage meshes and the breaking parts fly from the world matrix,
    // pushed along the direction with the strength.
    void Destroy(const Matrix& world, const Vector3& direction, float strength);
    bool IsExploded() const;

    // The angle of the first wheel (of a wheel of radius 1 without a wheel part) and its radius.
    float GetWheelAngle() const;
    float GetWheelRadius() const;
    const ModelPart* GetWheelsPart() const;
    const ModelPart* GetBodyPart() const { return m_body; }
    const ModelPart* GetSecondBodyPart() const { return m_second; }
    int GetWheelCount() const { return int(m_wheels.size()); }

private:
    struct Wheel
    {
        ModelPart* part = nullptr; // in m_parts
        float radius = 0.0f;
        float angle = 0.0f;
    };

    GameObjectModel* m_parts = nullptr; // owned
    ModelPart* m_body = nullptr;        // in m_parts
    ModelPart* m_second = nullptr;      // in m_parts
    std::vector<Wheel> m_wheels;
    bool m_high = true;
    float m_speed = 0.0f;
    float m_unitAngle = 0.0f; // the turn of a wheel of radius 1
};
