#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"

#include "SDK/math/Random.h"

#include <cstring>

namespace
{
bool g_tankAsmTextureFilter = false;
} // namespace

bool GetTankAsmTextureFilter() { return g_tankAsmTextureFilter; }
void SetTankAsmTextureFilter(bool on) { g_tankAsmTextureFilter = on; }

void AsmTexBuilder::Clear()
{
    m_partTextures = 0;
    m_built = false;
}

void AsmTexBuilder::Build(bool onlyDelete)
{
    m_built = !onlyDelete;
}

bool AsmTexBuilder::MakeTextureFileName(const char* name, const char* suffix, char* out, int outSize)
{
    if (!out || outSize <= 0)
        return false;
    out[0] = '\0';
    if (!name || !suffix)
        return false;
    const size_t nameLen = strnlen(name, kMaxTextureName + 1);
    const size_t suffixLen = strnlen(suffix, kMaxTextureName + 1);
    if (nameLen > kMaxTextureName)
        return false;
    size_t baseLen = nameLen;
    for (size_t i = nameLen; i > 0; --i)
        if (name[i - 1] == '_')
        {
            baseLen = i - 1;
            break;
        }
    const size_t total = baseLen + suffixLen;
    if (total > kMaxTextureName || total + 1 > static_cast<size_t>(outSize))
        return false;
    std::memcpy(out, name, baseLen);
    std::memcpy(out + baseLen, suffix, suffixLen);
    out[total] = '\0';
    return true;
}

int AsmTexBuilder::CamouflageSize(int currentWidth, int reduction)
{
    if (currentWidth > 0)
        return currentWidth;
    if (reduction < 0)
        reduction = 0;
    if (reduction > 10)
        reduction = 10;
    const int size = 1024 >> reduction;
    return size >= 1 ? size : 1;
}

void AsmTexBuilder::MakeCamouflageConstants(Random& random, const float colours[15], float out[44])
{
    for (int c = 0; c < 5; ++c)
    {
        for (int k = 0; k < 3; ++k)
            out[c * 4 + k] = colours[c * 3 + k];
        out[c * 4 + 3] = 0.0f;
    }
    for (int k = 0; k < 4; ++k)
        out[20 + k] = 0.25f + 0.45f * random.Unit();
    for (int k = 0; k < 4; ++k)
        out[24 + k] = out[20 + k] + 0.02f + 0.04f * random.Unit();
    out[28] = 16.0f * random.Unit();
    out[29] = 16.0f * random.Unit();
    out[30] = 8.0f * random.Unit();
    out[31] = 16.0f + 64.0f * random.Unit();
    out[32] = 16.0f * random.Unit();
    out[33] = 16.0f * random.Unit();
    out[34] = out[35] = 0.0f;
    for (int k = 0; k < 4; ++k)
        out[36 + k] = 4.0f * random.Unit();
    out[40] = random.Unit();
    out[41] = random.Unit();
    out[42] = out[43] = 0.0f;
}
