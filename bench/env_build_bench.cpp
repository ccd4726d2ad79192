// Environment geometry costs: sample_match's props layer assembled into environment models from cold files
// (the first run of the binary, the map-load case), every sample prop model assembled and packed into one
// vertex and one index buffer from models already in memory, and vertex conversion with a sway mask.
// Goal: sample_match's props assembled in under 0.5 s (a whole map loads in under 3 s). Nothing is drawn.
#include "BenchWorld.h"

#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
int Quiet(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

std::unique_ptr<MapDocument> ReadSampleMatch()
{
    auto document = std::make_unique<MapDocument>();
    File* file = FileSystem::Open("data/maps/edt/sample_match.edt");
    if (!file)
        return nullptr;
    const int size = file->GetSize();
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 1));
    const bool read = size > 0 && file->Read(bytes.data(), size) == size;
    file->Close();
    delete file;
    DataBuffer buffer(bytes.data(), read ? size : 0);
    // The props section comes before the object definitions, whose scripts need the game's actions: the
    // props are what this measures, so a document whose later sections fail still serves.
    if (read)
        document->Read(buffer);
    return document->props && document->props->instances.Length() > 0 ? std::move(document) : nullptr;
}

const char* const kSampleProps[] = {"house_01.POD",     "billboard_01.POD", "palm_01.POD", "ice_sheet_01.POD",
                                    "fishing_boat.POD", "fence_01.POD",     "rock_01.POD"};

// Sizes, then every slot of every part into one vertex and one index buffer (two regions: slots 0-4, 5).
int PackAll(EnvObjects& objects, std::vector<uint8_t>& vb, std::vector<uint16_t>& ib)
{
    EnvSubMeshSet total;
    for (EnvModelGeneric* m : objects.models)
        for (EnvModelPart* p : m->allParts)
            total.AccumulateSizes(*p);
    vb.assign(size_t(total.GetVertexBytes()), 0);
    int indices = 0;
    for (int k = 0; k < EnvSubMeshSet::kSlots; ++k)
        indices += total.IndexCount(k);
    ib.assign(size_t(indices), 0);
    int packed5Bytes = 0;
    for (int k = 0; k < 5; ++k)
        packed5Bytes += total.VertexCount(k) * 24;
    int packedIndices = 0;
    for (int k = 0; k < 5; ++k)
        packedIndices += total.IndexCount(k);
    EnvSharedCursor main, alpha;
    main.vertexCursor = vb.data();
    main.vertexEnd = vb.data() + packed5Bytes;
    main.indexCursor = ib.data();
    main.indexEnd = ib.data() + packedIndices;
    alpha.vertexCursor = vb.data() + packed5Bytes;
    alpha.vertexEnd = vb.data() + vb.size();
    alpha.indexCursor = ib.data() + packedIndices;
    alpha.indexEnd = ib.data() + ib.size();
    alpha.windowByteOffset = uint32_t(packed5Bytes);
    alpha.indexByteOffset = uint32_t(packedIndices * 2);
    int appended = 0;
    for (EnvModelGeneric* m : objects.models)
        for (EnvModelPart* p : m->allParts)
        {
            for (int k = 0; k < 5; ++k)
                appended += p->subMeshes.packed[k].AppendToSharedBuffers(p->ranges[k], main);
            appended += p->subMeshes.slot5.AppendToSharedBuffers(p->ranges[5], alpha);
        }
    return appended;
}
} // namespace

// Runs first, once: the files are read for the first time.
static void BM_SampleMatchPropsCold(benchmark::State& state)
{
    BenchUseDataRoot();
    SetAssertAnswerOverride(&Quiet);
    std::unique_ptr<MapDocument> document = ReadSampleMatch();
    if (!document || !document->props)
    {
        state.SkipWithError("no sample_match (KORVANE_BUILD_DIR)");
        return;
    }
    int objectsMade = 0;
    for (auto _ : state)
    {
        EnvObjects objects;
        objectsMade = objects.BuildFromProps(document->props);
    }
    state.counters["objects"] = float(objectsMade);
    SetAssertAnswerOverride(nullptr);
}
BENCHMARK(BM_SampleMatchPropsCold)->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_SamplePropsAssembleAndPack(benchmark::State& state)
{
    BenchUseDataRoot();
    SetAssertAnswerOverride(&Quiet);
    std::vector<uint8_t> vb;
    std::vector<uint16_t> ib;
    int appended = 0;
    for (auto _ : state)
    {
        EnvObjects objects;
        EnvPropsLayer layer;
        for (const char* name : kSampleProps)
        {
            auto* kind = new EnvLODModelProperties();
            kind->fileName = std::string("data/models/town/models/props/") + name;
            layer.kinds.Add(kind);
            objects.LoadLodModel(kind);
        }
        appended = PackAll(objects, vb, ib);
        AnimMaskTex::Clear();
    }
    if (appended == 0)
        state.SkipWithError("no sample props (KORVANE_BUILD_DIR)");
    state.counters["sub_meshes"] = float(appended);
    state.counters["vertex_bytes"] = float(vb.size());
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(kSampleProps)));
    SetAssertAnswerOverride(nullptr);
}
BENCHMARK(BM_SamplePropsAssembleAndPack)->Unit(benchmark::kMillisecond);

static void BM_ConvertVerticesWithMask(benchmark::State& state)
{
    std::vector<uint8_t> mask(256 * 256);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = uint8_t(i * 7);
    std::vector<VertexPosNormalTex> source(60000);
    for (size_t i = 0; i < source.size(); ++i)
    {
        source[i].x = float(i % 97);
        source[i].nx = 0.3f, source[i].ny = 0.9f, source[i].nz = 0.1f;
        source[i].u = float(i % 256) / 255.0f, source[i].v = float(i / 256 % 256) / 255.0f;
    }
    std::vector<uint16_t> indices(60000 / 3 * 3);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint16_t(i);
    Mesh mesh;
    mesh.vertexType = 3;
    mesh.vertices = source.data();
    mesh.indices = indices.data();
    mesh.vertexCount = uint32_t(source.size());
    mesh.indexCount = uint32_t(indices.size());
    Mesh* list[] = {&mesh};
    for (auto _ : state)
    {
        EnvPackedSubMesh s;
        s.Build(list, 1, mask.data(), 256);
        benchmark::DoNotOptimize(s.vertices);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(source.size()));
}
BENCHMARK(BM_ConvertVerticesWithMask)->Unit(benchmark::kMillisecond);
