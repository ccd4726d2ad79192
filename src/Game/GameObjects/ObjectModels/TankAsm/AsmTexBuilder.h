#pragma once
// AsmTexBuilder: combines the textures of an assembled tank's parts under one paint scheme. The parts register
// with it while CreateTankAsmPart builds them; Build then makes the combined result. It holds its own copy of
// the paint. The texture combining itself grows with the part kinds: so far Build records that the current
// paint is applied.
//
// The texture-filter switch: while a shown tank's model is built, the part-texture loading reads it to
// choose between its two texture-filter presets. Outside a model build it is false.
#include "Game/Configs/PaintScheme.h"

class Random;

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

    // The longest texture file name the builder forms (longer names are refused, not cut).
    static constexpr int kMaxTextureName = 511;
    // A node's texture name cut at its last '_' (whole when it has none) followed by suffix ("_D.tga",
    // "_N.tga"), into out. False, with out empty, when either is missing or the result would not fit.
    static bool MakeTextureFileName(const char* name, const char* suffix, char* out, int outSize);
    // The camouflage's edge: the current one's width when there is one, else 1024 halved per texture-size
    // reduction step; never below 1 (a large reduction would otherwise ask for an empty texture).
    static int CamouflageSize(int currentWidth, int reduction);
    // The camouflage program's eleven four-float constants (out[44]) from the five colours (rgb each) and the
    // paint's own generator: the colours, then the band thresholds, their soft edges and the noise scales.
    static void MakeCamouflageConstants(Random& random, const float colours[15], float out[44]);

private:
    PaintScheme m_paint;
    int m_partTextures = 0;
    bool m_built = false;
};

// The tank-assembly texture-filter switch (see above).
bool GetTankAsmTextureFilter();
void SetTankAsmTextureFilter(bool on);
