#pragma once
// CarCfg: a car's or truck's configuration, the ground-vehicle keys plus the wheeled drive's own. The drive
// model is chosen by physicsType: 0 drives like a tracked vehicle, 1 like a car (see PhysicsCar).
#include "Game/Configs/TankCfg.h"
#include "SDK/serializer/ConfigMgr.h"

class CarCfg : public TankCfg
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "CarCfg"; }
    Serializable* CreateInstance() override { return new CarCfg(); }
    void SetDefaults() override;
    // SetDefaults and the text form; limitgun stays in degrees. A text that does not parse is logged
    // (the values read before the error stay).
    bool LoadFrom(File* file) override;
    // Another record's keys through the field lists.
    virtual bool CopyFromRecord(const Serializable& other) { return CopyFrom(other); }

    float dragCoef = 0.3f;
    float speedToSteeringCoef = 1.0f; // fraction of maxFwdSpeed up to which the steering widens
    float maxSteering = 0.1f;         // radians at the wheels, before the speed factor
    int physicsType = 0;
    float cameraPositionY = -1000.0f;
    float cameraPositionZ = -1000.0f;
};

// The car and truck records of "data/configs/cars/cars.lst" (1 tier, 2 factions).
class CarMgr : public ConfigMgr
{
public:
    CarMgr() { SetCounts(1, 2); }
    static CarMgr& GetInstance();
    BasicCfg* CreateConfig() override { return new CarCfg(); }
    void LoadAll() { LoadFromList("data/configs/cars/cars.lst", "data/configs/cars/"); }
    // A ground vehicle's "car_id" bounded by the number of records: a negative one, or one at or past the
    // count, becomes 0.
    int ClampCarId(int carId) const { return carId < 0 || carId >= GetCount() ? 0 : carId; }
};
