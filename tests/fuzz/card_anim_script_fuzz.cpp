// Feeds the bytes to the 3D card's .anm script reader; a script that loaded a card model is finished and its
// clips played, so the ranges and events it accepted are walked too.
#include "FuzzSupport.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1u << 20))
        return 0;
    CardAnim* anim = new CardAnim();
    anim->ParseScript(reinterpret_cast<const char*>(data), size);
    if (anim->FinishLoad())
    {
        FrameTime = 1.0f / 30.0f;
        for (int clip = 0; clip < CardAnim::CLIP_COUNT; ++clip)
        {
            anim->PlayClip(clip, 1.0f);
            for (int i = 0; i < 4; ++i)
                anim->Update();
        }
    }
    anim->StepEvents(0);
    anim->StepEvents(1 << 20);
    delete anim;
    ResetModels();
    return 0;
}
