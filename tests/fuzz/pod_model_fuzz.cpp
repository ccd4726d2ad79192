// Feeds the bytes to the POD scene reader and the POD model import; an imported model has every mesh's
// matrices queried at a few frames.
#include "FuzzSupport.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Debug.h"
#include "SDK/Graphics/Model/PodScene.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    Model* m = LoadPodModelFromMemory("data/models/fuzz.POD", data, size);
    if (m)
    {
        for (float frame : {0.0f, 1.5f, 1e9f})
        {
            m->SetPodFrame(frame);
            for (uint32_t i = 0; i < m->meshCount; ++i)
            {
                Matrix out;
                m->meshes[i].GetModelMatrix(out);
                m->meshes[i].GetLocalMatrix(out);
            }
        }
        delete m;
    }
    ResetModels();
    return 0;
}
