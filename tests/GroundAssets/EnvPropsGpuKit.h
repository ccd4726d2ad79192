#pragma once
// Shared set-up of the environment props' GPU tests: a device started at a tier drawing into an off-screen
// target cleared to magenta (no prop is magenta), assertion reports answered Continue, and a tear-down that
// gives back the environment, its masks and the model cache; a draw of a model's slots from its packed
// buffers with the instanced programs by part kind.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstancing.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/utils/Debug.h"

#include <initializer_list>
#include <memory>

class EnvPropsGpuTest : public GpuDeviceTest
{
protected:
    static int Quiet(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

    // The device at the tier over a w x h window, and the target of the same size.
    void StartDevice(int w, int h, int tier)
    {
        width = w;
        height = h;
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        SetAssertAnswerOverride(&Quiet);
        // The billboards' cursor is the process's: every test starts where a fresh process does, or the
        // slot a test's second update advances would follow the tests run before it.
        EnvCommercialCursor = 0;
        InitAtTier(tier);
        target.reset(RenderBufferOGL::Create(w, h, ATTACH_RENDERBUFFER, ATTACH_RENDERBUFFER, 0, 0, nullptr, 1, nullptr));
        ASSERT_NE(target, nullptr);
        const float magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        target->SetClearColor(magenta, 0);
    }
    void TearDown() override
    {
        objects.reset();
        AnimMaskTex::Clear();
        target.reset();
        ResetModels();
        SetAssertAnswerOverride(nullptr);
        GpuDeviceTest::TearDown();
    }
    static bool Background(const uint8_t* q) { return q[0] > 200 && q[1] < 60 && q[2] > 200; }

    // The model's parts' slots (0 to 4: slot 4 with texture B, the others with A) drawn from the buffers
    // current on the device, `instances` copies from the instance record at byte `instanceSource` of the
    // second stream; the number of draws made.
    int DrawSlots(const EnvModelGeneric& model, std::initializer_list<int> slots, uintptr_t instanceSource,
                  int instances)
    {
        int draws = 0;
        for (EnvModelPart* part : model.allParts)
            for (int slot : slots)
            {
                const int indices = part->subMeshes.IndexCount(slot);
                if (indices <= 0)
                    continue;
                device->BindTexture(slot == 4 ? part->textureB : part->textureA, 0);
                EnvInstancedDraw draw;
                draw.vertexSource = part->ranges[slot].vertexByteOffset;
                draw.instanceSource = instanceSource;
                draw.indexSource = part->ranges[slot].indexByteOffset;
                draw.indexCount = indices;
                draw.instanceCount = instances;
                // The window's base vertex is folded into the indices: the draw starts at the window.
                draws += DrawEnvInstancedByKind(draw, model.transform, part->kind, false);
            }
        return draws;
    }

    std::unique_ptr<RenderBufferOGL> target;
    std::unique_ptr<EnvObjects> objects;
};
