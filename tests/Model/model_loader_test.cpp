/*
 * Takes models through their life in the registry: loaded by path, by a slot or from the list
 * file, found again, and purged with the level or deleted. The tests write small files into the
 * fixture's data folder and load them by relative path, checking the returned pointers, the number
 * of managed models and the log. Models built in memory from shapes enter the same registry, so a
 * test that counts entries has to delete its helpers first. The last tests leave the registry
 * aside and check normal repair and the vertex stride table.
 */
#include "ModelTestFixture.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "utils/LogCapture.h"

class ModelLoaderTest : public ModelFixture
{
  protected:
    // A POD file of one node and no mesh.
    void WriteOneNodePod(const std::string& rel)
    {
        PodScene s;
        // With no mesh nodes the single node is a plain one, so the scene is valid without
        // geometry.
        s.numMeshNode = 0;
        PodNode n;
        n.name = "only";
        s.nodes.push_back(n);
        std::vector<uint8_t> pod;
        WritePodScene(s, pod);
        WriteBytes(rel, pod);
    }
};

TEST_F(ModelLoaderTest, MissingGlmFallsBackToPodAndTheCacheFindsItUnderEitherName)
{
    Model* box = CreateModelFromShapes({MakeBoxShape("box", 1, 1, 1)});
    WriteOneNodePod("data/models/a.POD");
    // The box would otherwise be counted in the ManagedCount check below.
    delete box;

    Model* m = LoadModel("data/models/a.glm");
    ASSERT_NE(m, nullptr);
    // The model is named after the file that was really read, not the one asked for.
    EXPECT_STREQ(m->fileName, "data/models/a.POD");
    EXPECT_EQ(LoadModel("data/models/a.glm"), m);
    EXPECT_EQ(LoadModel("data/models/a.POD"), m);
    // The registry lookup does not try the other extension; LoadModel does, which is why both
    // names gave m above.
    EXPECT_EQ(FindLoadedModel("data/models/a.glm", false), nullptr);
    // The fallback starts from .glm, so a.POD does not stand in for an .obj name.
    EXPECT_EQ(LoadModel("data/models/a.obj"), nullptr);
    EXPECT_EQ(LoadModel("data/models/missing.glm"), nullptr);
    EXPECT_EQ(Model::ManagedCount(), 1);
    // Part of a path is enough for a match. An empty string is part of any path, so it has to be
    // refused separately.
    EXPECT_EQ(FindModelByPath("a.P"), m);
    EXPECT_EQ(FindModelByPath(""), nullptr);
}

// The rockets' and bullets' shared models live in such slots: a pointer kept across ResetModels pointed at the
// deleted model, and the next rocket read its meshes.
TEST_F(ModelLoaderTest, AKeptModelSlotLoadsItsModelAgainAfterEveryModelWasDeleted)
{
    WriteOneNodePod("data/models/kept.POD");
    PersistentModelSlot slot("data/models/kept.POD");
    EXPECT_EQ(slot.Peek(), nullptr) << "nothing loaded before the first Get";
    Model* first = slot.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot.Get(), first);
    EXPECT_EQ(slot.Peek(), first);
    EXPECT_EQ(first->levelScoped, 0) << "kept for the run";

    ResetModels();
    EXPECT_EQ(slot.Peek(), nullptr) << "the deleted model is not handed out";
    Model* again = slot.Get();
    ASSERT_NE(again, nullptr);
    // Compared with the registry's entry and not with first, because the allocator may hand out
    // the deleted model's address again.
    EXPECT_EQ(again, FindLoadedModel("data/models/kept.POD", false)) << "loaded again into the registry";
    EXPECT_EQ(Model::ManagedCount(), 1);
    EXPECT_EQ(slot.Peek(), again);
}

TEST_F(ModelLoaderTest, TheModelListLoadsEveryNamedModel)
{
    Model* box = CreateModelFromShapes({MakeBoxShape("box", 1, 1, 1)});
    Array<uint8_t> bytes;
    ASSERT_TRUE(box->SerializeGlm(bytes));
    // Built from a range, so zero bytes in the binary image do not end the string.
    const std::string image(bytes.begin(), bytes.end());
    delete box;
    data.Write("data/models/one.glm", image);
    data.Write("data/models/sub/two.glm", image);
    // Names are relative to data/models. The list mixes both line endings and has an empty line
    // and a missing file, neither of which stops the loading or adds to the count of 2.
    data.Write("data/models/models_list.lst", "one.glm\r\n\r\nsub/two.glm\nmissing.glm\n");
    EXPECT_EQ(LoadAllModels(), 2);
    EXPECT_NE(FindLoadedModel("data/models/one.glm", false), nullptr);
    EXPECT_NE(FindLoadedModel("data/models/sub/two.glm", false), nullptr);
}

TEST_F(ModelLoaderTest, TheModelListRefusesNamesThatLeaveTheFolderOrWouldBeCut)
{
    const std::string longName(kModelListNameMax + 1, 'x');
    // Two of five lines survive: one climbs out with "..", one is absolute and one is a character
    // too long. A refused line does not end the parsing, and the last name counts without a
    // newline after it.
    const std::vector<std::string> names =
        ParseModelList("one.glm\r\n../../etc/passwd\n/abs.glm\n" + longName + "\nsub/two.POD");
    EXPECT_EQ(names, (std::vector<std::string>{"one.glm", "sub/two.POD"}));
}

TEST_F(ModelLoaderTest, AModelThatFailsToLoadIsNamedWithItsReason)
{
    // The captured text grows over the cases, so the search below includes the file's name along
    // with the reason.
    LogCapture log;
    struct Case
    {
        const char* file;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"data/models/short.glm", "glm", "shorter than the header"},
        {"data/models/magic.glm", std::string(64, 'z'), "not a .glm file"},
        {"data/models/scene.POD", std::string(64, 'z'), "not a consistent POD scene"},
        {"data/models/absent.glm", "", "no such file, nor data/models/absent.POD"},
    };
    for (const Case& c : cases)
    {
        // Empty bytes mean that no file is written, which is how the last case gets its missing
        // file.
        if (!c.bytes.empty())
            data.Write(c.file, c.bytes);
        EXPECT_EQ(LoadModel(c.file), nullptr);
        const std::string line = std::string("Model ") + c.file + " not loaded: ";
        EXPECT_NE(log.Text().find(line + c.reason), std::string::npos) << c.file << "\n" << log.Text();
    }
}

TEST_F(ModelLoaderTest, MeshLookupsAndLevelPurge)
{
    // "ab" and "ba" have the same character sum.
    Model* m = CreateModelFromShapes({MakeBoxShape("ba", 1, 1, 1), MakeBoxShape("ab", 1, 1, 1),
                                      MakeBoxShape("trigger_1", 1, 1, 1)});
    // "ba" comes first, so a lookup that trusted the sum alone would return meshes[0].
    EXPECT_EQ(m->FindMesh("ab"), &m->meshes[1]);
    EXPECT_EQ(m->FindMesh("zz"), nullptr);
    EXPECT_EQ(m->FindMeshes("trig*").Length(), 1);
    m->HideMeshesByPrefix("trigger");
    EXPECT_EQ(m->CountVisibleMeshes(), 2);
    delete m;

    Model* models[3];
    for (Model*& x : models)
        x = CreateModelFromShapes({MakeBoxShape("b", 1, 1, 1)});
    // The middle one of three is held, so the purge has to remove entries on both sides of a
    // survivor.
    models[1]->AddRef();
    Model* keep = models[1];
    PurgeLevelModels();
    ASSERT_EQ(Model::ManagedCount(), 1);
    EXPECT_EQ(Model::ManagedAt(0), keep);
    keep->Release();
    // Reaching 0 does not delete the model, so its count can still be read after this extra call.
    keep->Release(); // at 0: nothing
    EXPECT_EQ(keep->refCount, 0);
}

TEST_F(ModelLoaderTest, NormalsAreRepairedWhenVerticesArePrepared)
{
    struct Case
    {
        Vector3 in, out;
    };
    // A zero normal becomes +y, a length of 0.5 grows to 1 and a length of 2 stays. The tiny
    // diagonal ends as (1, -1, 0), about 1.41 long, so a repaired normal need not have unit
    // length.
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}}, {{0.5f, 0, 0}, {1, 0, 0}}, {{0, -2, 0}, {0, -2, 0}}, {{1e-6f, -1e-6f, 0}, {1, -1, 0}}};
    ShapeMesh s = MakeBoxShape("b", 1, 1, 1);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // A shape vertex is eight floats: position at 0, normal at 3, uv at 6. Case 2 therefore
        // writes floats 19 to 21.
        s.vertices[i * 8 + 3] = cases[i].in.x;
        s.vertices[i * 8 + 4] = cases[i].in.y;
        s.vertices[i * 8 + 5] = cases[i].in.z;
    }
    Model* m = CreateModelFromShapes({s});
    m->PrepareVertices();
    const float* v = static_cast<const float*>(m->meshes[0].vertices);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_NEAR(v[i * 8 + 3], cases[i].out.x, 1e-6f) << i;
        EXPECT_NEAR(v[i * 8 + 4], cases[i].out.y, 1e-6f) << i;
        EXPECT_NEAR(v[i * 8 + 5], cases[i].out.z, 1e-6f) << i;
    }
    delete m;
}

TEST_F(ModelLoaderTest, VertexStridesComeFromTheDeviceLayouts)
{
    // Pairs of vertex type and bytes per vertex. Type 3 takes 32 bytes, the eight floats of a
    // shape vertex; 7 and 200 have no layout and must give 0.
    const uint32_t expected[][2] = {{0, 12}, {2, 20}, {3, 32}, {8, 8}, {12, 16}, {18, 52}, {21, 40}, {22, 56}, {27, 64}, {7, 0}, {200, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(GetVertexTypeStride(static_cast<uint8_t>(e[0])), e[1]) << e[0];
}
