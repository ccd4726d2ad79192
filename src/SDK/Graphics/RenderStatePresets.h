#pragma once
// The fixed render states the program draws with, the default GPU objects and the default light record.
// They are made once, before the entry function runs, in a fixed order that is also their order in the
// registries; none is released. Two naming schemes reach the same objects: the class-scoped names of
// RenderStates.h (BlendState::Additive) and the handles below (BlendAdditive), which are references to
// the same pointers, so a preset with the same values is one object under both names.
#include "SDK/Graphics/RenderStates.h"

class RenderBuffer;

// Makes everything below; later calls do nothing. Runs from a static initialiser, and from the device's
// constructor in case some other initialiser needs a device earlier.
void CreateRenderStatePresets();

// Stencil face descriptions the presets copy; the two volume faces stay available for run-time states.
extern StencilFace StencilFaceVolumeBack;
extern StencilFace StencilFaceVolumeFront;
extern StencilFace StencilFaceClearBit0;
extern StencilFace StencilFaceSetBit0;
extern StencilFace StencilFaceSetBit1;
extern StencilFace StencilFaceOutsideBit0;
extern StencilFace StencilFaceInsideBit0;
extern StencilFace StencilFaceSetBit1Outside;
extern StencilFace StencilFaceWriteValue[10];
extern StencilFace StencilFaceEqualValue[10];
extern StencilFace StencilFaceNotEqualValue[10];

extern WrapState*& WrapClamp;
extern WrapState*& WrapRepeat;
extern WrapState*& WrapMirror;

extern FilterState*& FilterNearest;
extern FilterState*& FilterNearestMipNearest;
extern FilterState*& FilterLinear;
extern FilterState*& FilterLinearMipNearest;
extern FilterState*& FilterTrilinear;
extern FilterState*& FilterLinearNearestMip;
extern FilterState*& FilterLinearAniso;
extern FilterState*& FilterLinearMipNearestAniso;
extern FilterState*& FilterLinearNearestMipAniso;
extern FilterState*& FilterShadowCompare;
// Selectable filters (the quality aliases of FilterState).
extern FilterState*& FilterSelLinear;
extern FilterState*& FilterSelMip;
extern FilterState*& FilterSelNearestMip;
extern FilterState*& FilterSelLinearAniso;
extern FilterState*& FilterSelMipAniso;
extern FilterState*& FilterSelNearestMipAniso;
// Replaced by the device with its own maximum anisotropy.
extern FilterState*& FilterDeviceLinear;
extern FilterState*& FilterDeviceMip;
extern FilterState*& FilterDeviceNearestMip;

extern BlendState*& BlendAdditive;
extern BlendState*& BlendAlphaAdditive;
extern BlendState*& BlendPremultiplied;
extern BlendState*& BlendAlpha;
extern BlendState*& BlendOpaque;
extern BlendState*& BlendMultiply;
extern BlendState*& BlendScreen;
extern BlendState*& BlendOpaqueNoAlpha;

extern DepthState*& DepthOff; // no test, writes
extern DepthState*& DepthTestOnly;
extern DepthState*& DepthDefault;
extern DepthState*& DepthLessEqual;
extern DepthState*& DepthAlways;
extern DepthState*& DepthLessEqualTestOnly;
extern DepthState*& DepthEffects; // the effects' preset: the less-or-equal test, no writes
extern DepthState*& DepthGreaterTestOnly;
// The hangar's spawn base draws its glowing parts in the alpha pass: their colour added whole over the scene
// behind, which their alpha dims, and the destination alpha kept; tested against the depth, less or equal so
// lamp faces laid on walls still show, without writing it. Aliases of the presets above.
extern BlendState*& BlendSpawnBase;
extern DepthState*& DepthSpawnBase;

extern StencilState*& StencilOff;
extern StencilState*& StencilClearBit0;
extern StencilState*& StencilSetBit0;
extern StencilState*& StencilSetBit1;
extern StencilState*& StencilOutsideBit0;
extern StencilState*& StencilInsideBit0;
extern StencilState*& StencilSetBit1Outside;
extern StencilState* (&StencilWriteValue)[10];
extern StencilState* (&StencilEqualValue)[10];
extern StencilState* (&StencilNotEqualValue)[10];

// The sea seen from below (the camera under water): the surface blends over what lies beyond it, is tested
// against the world's depth without writing it and marks stencil bit 0 where it shows; the water's tint
// then covers the rest of the view thickly and the marked surface lightly. Aliases of the rows above.
extern BlendState*& BlendUnderWater;
extern DepthState*& DepthUnderWater;
extern StencilState*& StencilUnderWaterSurface;
extern StencilState*& StencilUnderWaterVolume;
extern StencilState*& StencilUnderWaterThroughSurface;

extern RasterizerState*& RasterCullBack;
extern RasterizerState*& RasterCullFront;
extern RasterizerState*& RasterNoCull;
extern RasterizerState*& RasterNoCullScissor;

// The renderer's default environment (light) record: four 3-float vectors
// (0, 1, 0), (0, 0, 0), (1, 1, 1), (1, 1, 1). The lighting code compares against it.
struct LightRecord
{
    float vectors[4][3];
};
extern LightRecord DefaultLightRecord;

// A render buffer with no device object behind it: three colour targets with clear colour 0, load 0 and
// store 1; depth 1.0 and stencil 0 with load 2 and store 1.
extern RenderBuffer* DefaultRenderBuffer;
