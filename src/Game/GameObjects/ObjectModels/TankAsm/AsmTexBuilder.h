#pragma once
// AsmTexBuilder: combines the textures of an assembled tank's parts under one paint scheme. The parts register
// with it while CreateTankAsmPart builds them; Build then makes the combined result. It holds its own copy of
// the paint. The texture combining itself grows with the part kinds: so far Build records that the current
// paint is applied.
//
// The texture-filter switch: while a shown tank's model is built, the part-texture loading reads it to
// choose between its two texture-filter presets. Outside a model build it is false.
#include "Game/Configs/PaintScheme.h"

class AsmTexBuilder
{
public:
    AsmTexBuilder() = default;
    ~AsmTexBuilder() = default;
    AsmTexBuilder(const AsmTexBuilder&) = delete;
    AsmTexBuilder& operator=(const AsmTexBuilder&) = delete;

    // Forgets the parts' textures and the combined result; the paint stays.
    void Clear();
    // Combines the registered textures under the paint; with onlyDelete it only drops the old result.
    void Build(bool onlyDelete);
    // A part texture to combine (counted so far).
    void AddPartTexture() { ++m_partTextures; }

    PaintScheme& GetPaint() { return m_paint; }
    const PaintScheme& GetPaint() const { return m_paint; }
    bool IsBuilt() const { return m_built; }
    int GetPartTextureCount() const { return m_partTextures; }

private:
    PaintScheme m_paint;
    int m_partTextures = 0;
    bool m_built = false;
};

// The tank-assembly texture-filter switch (see above).
bool GetTankAsmTextureFilter();
void SetTankAsmTextureFilter(bool on);
