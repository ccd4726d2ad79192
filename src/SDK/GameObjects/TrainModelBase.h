#pragma once
// The drawn model of a train car as the engine's TrainObject sees it. The game implements it and registers
// the class under the name "TrainModel"; engine code makes one with CreateTrainModel, so no engine file
// includes a game header.
#include "SDK/Reflection/RObject.h"

class GameObjectModel;
class Matrix;
class Model;

class TrainModelBase : public RObject
{
    KV_RCLASS_DECLARE(TrainModelBase, RObject)

    // Takes the car's parts from the model (body "oh_0"/"ol_0", cab "ah_0"/"al_0", "wheels", the hidden
    // "fx_smoke" point) and shows the high-detail ones; false without a model.
    virtual bool Load(Model* model) = 0;
    virtual void SetHighDetail(bool high) = 0;
    virtual bool IsHighDetail() const = 0;
    // Forward speed in units per second; the wheels turn by it in UpdatePose.
    virtual void SetSpeed(float speed) = 0;
    virtual void UpdatePose(float dt) = 0;
    // Passes 0, 1 and 3 draw; others draw nothing.
    virtual void Render(const Matrix& world, int pass) = 0;
    // The parts' model as the game object keeps it.
    virtual GameObjectModel* GetObjectModel() = 0;
};

// A new model of the registered class "TrainModel", owned by the caller; none when no such class exists.
TrainModelBase* CreateTrainModel();
