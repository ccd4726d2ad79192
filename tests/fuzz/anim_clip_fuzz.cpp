// Feeds the bytes to the .gla clip reader against a skinned model; clips it accepts are linked to the limbs
// and played, so the limb and key links the reader accepted are walked too.
#include "FuzzSupport.h"
#include "SDK/Graphics/Model/Animation.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1u << 24))
        return 0;
    Model* model = CreateSkinnedColumnModel();
    if (!model)
        abort();
    const int before = model->clips.Length();
    model->LoadClipFromImage("data/models/anims/fuzz.gla", data, static_cast<uint32_t>(size));
    model->LinkClipTracks();
    for (int c = before; c < model->clips.Length(); ++c)
    {
        model->PlayClip(0.0f, c);
        model->PlayClip(0.5f, c);
        model->UpdateBonePalette();
    }
    delete model;
    ResetModels();
    return 0;
}
