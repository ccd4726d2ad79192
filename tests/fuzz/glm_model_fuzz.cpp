// Feeds the bytes to the .glm model reader; a model that loads is posed, its bone palette updated and written
// back out, so the skeleton links the reader accepted are walked too.
#include "FuzzSupport.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Debug.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1u << 24))
        return 0;
    uint8_t* image = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(image, data, size);
    Model* m = LoadGlmModelFromImage("data/models/fuzz.glm", image, static_cast<uint32_t>(size));
    if (m)
    {
        m->PoseLimbs(0.25f, 0);
        m->PlayClip(0.5f, 0);
        m->UpdateBonePalette();
        m->PrepareVertices();
        Array<uint8_t> out;
        m->SerializeGlm(out);
        delete m;
    }
    ResetModels();
    return 0;
}
