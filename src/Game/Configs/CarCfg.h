#pragma once
// CarCfg: a car's or truck's configuration, the ground-vehicle keys plus the wheeled drive's own. The drive
// model is chosen by physicsType: 0 drives like a tracked vehicle, 1 like a car (see PhysicsCar).
#include "Game/Configs/TankCfg.h"

class CarCfg : public TankCfg
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "CarCfg"; }
    Serializable* CreateInstance() override { return new CarCfg(); }
    void SetDefaults() override;

    float dragCoef = 0.3f;
    float speedToSteeringCoef = 1.0f; // fraction of maxFwdSpeed up to which the steering widens
    float maxSteering = 0.1f;         // radians at the wheels, before the speed factor
    int physicsType = 0;
    float cameraPositionY = -1000.0f;
    float cameraPositionZ = -1000.0f;
};
