// Hands the input to the walking human's animator as its data: the bytes up to the first zero are the
// state-animation configuration "human_0" (data/configs/animations/human_0.cfg, named by the list), the bytes
// after it the model that configuration names (written where HumanAnimator::Load looks for it, when the name is a
// plain file name). A controller that loads is stepped through every state, so the clips and limbs the load
// accepted are played too.
#include "FuzzSupport.h"

#include "SDK/GameObjects/HumanAnimator.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// A model name the target may write: one plain file name of a sane length.
bool PlainName(const char* name)
{
    if (!name || !*name || std::strlen(name) > 64 || name[0] == '.')
        return false;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot(
        {"data", "data/configs", "data/configs/animations", "data/models", "data/models/anims"});
    if (size > (1u << 22))
        return 0;
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t configSize = zero ? size_t(zero - data) : size;
    const uint8_t* model = zero ? zero + 1 : data + size;
    const size_t modelSize = size - configSize - (zero ? 1 : 0);
    static const char kList[] = "human_0\n";
    fuzz::WriteScratchFile(root + "data/configs/animations/animations.lst", reinterpret_cast<const uint8_t*>(kList),
                           sizeof(kList) - 1);
    fuzz::WriteScratchFile(root + "data/configs/animations/human_0.cfg", data, configSize);

    GetStateAnimationsMgr().Clear();
    LoadStateAnimationConfigs();
    StateAnimationCfg* config = FindStateAnimationConfig("human_0");
    std::string modelPath;
    if (config && PlainName(config->m_model))
    {
        modelPath = root + "data/models/anims/" + config->m_model;
        fuzz::WriteScratchFile(modelPath, model, modelSize);
    }
    {
        HumanAnimator animator(nullptr);
        if (animator.Load())
        {
            for (int32_t state = 0; state < HumanAnimator::kStateCount; ++state)
            {
                animator.SwitchLowerState(0.0f, state);
                animator.SwitchUpperState(state);
                for (int32_t variant = 0; variant < 2; ++variant)
                    animator.AdvanceTime(0.5f, state, variant);
                animator.GetStateAnimation(state);
            }
        }
    }
    if (!modelPath.empty())
        std::remove(modelPath.c_str());
    GetStateAnimationsMgr().Clear();
    ResetModels();
    return 0;
}
