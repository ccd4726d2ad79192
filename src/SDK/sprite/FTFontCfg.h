#pragma once
// The text-form description of a FreeType font: a border value and a list of faces (path relative to the
// data root, pixel size, scale factors), as "data/fonts/ftfont.cfg" holds it. Both classes are registered
// with the text reader at start-up (RegisterFTFontClasses).
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"

#include <cstdint>

class FTFontFaceCfg : public Serializable
{
public:
    FTFontFaceCfg() = default;
    ~FTFontFaceCfg() override;
    FTFontFaceCfg(const FTFontFaceCfg&) = delete;
    FTFontFaceCfg& operator=(const FTFontFaceCfg&) = delete;

    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "FTFontFaceCfg"; }
    Serializable* CreateInstance() override { return new FTFontFaceCfg(); }

    char* path = nullptr; // owned (new[])
    int32_t size = 16;    // pixels
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

class FTFontCfg : public Serializable
{
public:
    FTFontCfg() = default;
    ~FTFontCfg() override = default;
    FTFontCfg(const FTFontCfg&) = delete;
    FTFontCfg& operator=(const FTFontCfg&) = delete;

    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "FTFontCfg"; }
    Serializable* CreateInstance() override { return new FTFontCfg(); }

    // A new description read through the file system, or null when the file is missing or does not parse.
    static FTFontCfg* LoadFromFile(const char* fileName);

    int32_t border = 4;
    SArray<FTFontFaceCfg> faces;
};

// Registers both classes with the text reader; later calls do nothing.
void RegisterFTFontClasses();
