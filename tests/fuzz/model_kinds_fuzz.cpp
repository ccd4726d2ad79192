// Reads the input as a POD model and hands it to the readers that take a model apart by its node names: the
// train's parts and the destroyed building's pieces.
#include "FuzzSupport.h"

#include "Game/GameObjects/TrainModel.h"
#include "SDK/GameObjects/BuildingModelDestroyed.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    // The readers keep the model without owning it: it goes after them.
    if (Model* m = LoadPodModelFromMemory("data/models/fuzz_train.POD", data, size))
    {
        {
            TrainModel train;
            train.Load(m);
        }
        delete m;
    }
    if (Model* m = LoadPodModelFromMemory("data/models/fuzz_building.POD", data, size))
    {
        {
            BuildingModelDestroyed destroyed;
            destroyed.Load(m);
        }
        delete m;
    }
    ResetModels();
    return 0;
}
