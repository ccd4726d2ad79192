/*
 * Checks that models survive being written as a file image and read back, and that damaged images
 * are refused. Most tests serialise a model built in code, load the bytes and compare fields, or
 * change chosen bytes first. A loaded mesh's vertices and indices point into the model's
 * fileImage, so subtracting that address gives their offset in the file, which the tests use to
 * find the bytes to change. The last test covers dropping this data and reading it again from
 * disk.
 */
#include <cmath>
#include <cstdio>
#include <fstream>

#include "ModelTestFixture.h"

namespace
{
// The terminator is part of the match, so "bend" is not found at the start of a longer name. Only
// the first match is returned, or npos if there is none.
size_t GlmTestFind(const std::vector<uint8_t>& b, const char* text)
{
    const size_t n = std::strlen(text) + 1;
    for (size_t i = 0; i + n <= b.size(); ++i)
        if (std::memcmp(b.data() + i, text, n) == 0)
            return i;
    return std::string::npos;
}

// Rounds up to a multiple of four: 13 becomes 16, and 12 stays 12.
size_t GlmTestAlign(size_t at)
{
    return (at + 3) & ~size_t(3);
}

// Offsets of the skinned column's skeleton fields in its file image.
struct ColumnLayout
{
    size_t tipRecord, trackCount, track0Limb, track0Keys, skinMesh, skinVertexCount, influence0Limb;
    // Offsets are reached from the two names in the image, which keeps them independent of the
    // size of the mesh data. A limb's record ends where its name begins, and what follows a name
    // starts at the next multiple of four. The 9 and 5 are the lengths of "bone_tip" and "bend"
    // with their terminators. The clip's name comes after its tracks, so it leads to the skins.
    explicit ColumnLayout(const std::vector<uint8_t>& b)
    {
        const size_t tipName = GlmTestFind(b, "bone_tip");
        tipRecord = tipName - GLM_LIMB_RECORD_SIZE;
        const size_t clip = GlmTestAlign(tipName + 9) + 4;
        trackCount = clip + 16;
        track0Limb = clip + 20;
        track0Keys = clip + 24;
        const size_t skins = GlmTestAlign(GlmTestFind(b, "bend") + 5);
        skinMesh = skins + 4;
        skinVertexCount = skins + 8;
        influence0Limb = skins + 16;
    }
};
} // namespace

using GlmFileTest = ModelFixture;

TEST_F(GlmFileTest, SaveLoadSaveIsByteForByteForStaticAndSkinnedModels)
{
    ShapeMesh odd = MakeBoxShape("odd", 1, 1, 1);
    odd.indices.resize(7); // an odd index count forces padding before the next mesh
    odd.texture = "crate.tga";
    ShapeMesh second = MakeSphereShape("second", 1, 3, 4);
    second.transform = MakeTranslationMatrix(Vector3{1, 2, 3});
    Model* built = CreateModelFromShapes({odd, second});
    Model* column = CreateSkinnedColumnModel();
    for (Model* source : {built, column})
    {
        const std::vector<uint8_t> bytes = ModelTestGlmBytes(*source);
        Model* loaded = ModelTestLoadImage(bytes);
        ASSERT_NE(loaded, nullptr);
        // Equal bytes alone could hide a field that is read and written wrongly in the same way,
        // so the fields are compared with the source as well.
        EXPECT_EQ(ModelTestGlmBytes(*loaded), bytes);
        EXPECT_EQ(loaded->meshCount, source->meshCount);
        for (uint32_t i = 0; i < loaded->meshCount; ++i)
        {
            EXPECT_STREQ(loaded->meshes[i].name, source->meshes[i].name);
            EXPECT_EQ(loaded->meshes[i].transform, source->meshes[i].transform);
            EXPECT_EQ(0, std::memcmp(loaded->meshes[i].vertices, source->meshes[i].vertices,
                                     source->meshes[i].GetVertexByteSize()));
        }
        EXPECT_EQ(loaded->limbs.Length(), source->limbs.Length());
        EXPECT_EQ(loaded->clips.Length(), source->clips.Length());
        EXPECT_EQ(loaded->skins.Length(), source->skins.Length());
        delete loaded;
    }

    // The 7 16-bit indices take 14 bytes: the next mesh starts after 2 alignment bytes, and indexBytes counts 16.
    const std::vector<uint8_t> bytes = ModelTestGlmBytes(*built);
    Model* loaded = ModelTestLoadImage(bytes);
    const uint8_t* image = loaded->fileImage;
    const uint8_t* firstIndicesEnd = reinterpret_cast<const uint8_t*>(loaded->meshes[0].indices) + 14;
    const uint8_t* secondName = reinterpret_cast<const uint8_t*>(loaded->meshes[0].indices) + 14;
    (void)secondName;
    // The first mesh's name follows its indices. Counted from the start of those indices, 14 bytes
    // and the 4 of "odd" make 18, and the next mesh's vertices begin at 20.
    const size_t nameEnd = (firstIndicesEnd - image) + std::strlen("odd") + 1;
    EXPECT_EQ(static_cast<const uint8_t*>(loaded->meshes[1].vertices) - image, ptrdiff_t(GlmTestAlign(nameEnd)));
    // The padding is counted for each mesh by itself: 7 indices give 14 bytes, rounded up to 16,
    // before the second mesh's own rounded size is added.
    EXPECT_EQ(loaded->indexBytes, 16u + ((second.indices.size() * 2 + 3) & ~size_t(3)));
    EXPECT_EQ(loaded->vertexBytes, (odd.VertexCount() + second.VertexCount()) * 32u);
    // The magic is stored with its lowest byte first. The top byte is made unsigned before the
    // shift so that it cannot run into a sign bit.
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24, GLM_MAGIC_V2);
    ASSERT_NE(loaded->meshes[0].material, nullptr);
    EXPECT_STREQ(loaded->meshes[0].material->name, "crate.tga");
    // The shape names only the texture file; the loaded material's path has the texture folder in
    // front.
    EXPECT_STREQ(loaded->meshes[0].material->texturePath, "data/models/textures/crate.tga");
    delete loaded;
    delete built;
    delete column;
}

TEST_F(GlmFileTest, MalformedFilesAreRefused)
{
    Model* column = CreateSkinnedColumnModel();
    const std::vector<uint8_t> good = ModelTestGlmBytes(*column);
    delete column;
    const ColumnLayout at(good);
    ASSERT_NE(at.tipRecord, std::string::npos);

    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Several values are the first one out of range. The limbs are 0 and 1, so track limb 2 is
    // refused, and skin mesh 1 is one past the only mesh. The tip is limb 1, so parent 1 makes it
    // its own parent.
    const Case cases[] = {
        {"magic", 0, 0x046D6C67u},
        {"mesh count beyond the file", 4, 0x10000u},
        {"limb parent out of range", at.tipRecord + 12, 7},
        {"limb is its own parent", at.tipRecord + 12, 1},
        {"limb mesh out of range", at.tipRecord + 8, 3},
        {"more than 64 tracks", at.trackCount, 65},
        {"track limb out of range", at.track0Limb, 2},
        {"key count beyond the file", at.track0Keys, 0x00FFFFFFu},
        {"skin mesh out of range", at.skinMesh, 1},
        {"skin vertex count differs from the mesh", at.skinVertexCount, 3},
        {"influence limb out of range", at.influence0Limb, 9},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh copy, so a refusal can come only from the one field
        // changed.
        std::vector<uint8_t> bad = good;
        ModelTestPut<uint32_t>(bad, c.offset, c.value);
        EXPECT_EQ(ModelTestLoadImage(bad), nullptr) << c.what;
    }

    // An index that addresses no vertex.
    std::vector<uint8_t> bad = good;
    // The intact image is loaded once just to learn where its first index lies; the offset holds
    // for the copy too.
    Model* probe = ModelTestLoadImage(good);
    const size_t firstIndex = reinterpret_cast<const uint8_t*>(probe->meshes[0].indices) - probe->fileImage;
    delete probe;
    // The column's vertices are numbered 0 to 15, so 16 is the smallest index that must be
    // refused.
    ModelTestPut<uint16_t>(bad, firstIndex, 16);
    EXPECT_EQ(ModelTestLoadImage(bad), nullptr);

    // Every cut either fails or (cut right after the meshes) reads as a file without a skeleton.
    for (size_t n = 0; n < good.size(); ++n)
    {
        // The full length is left out, so each image lacks at least its last byte.
        Model* m = ModelTestLoadImage(std::vector<uint8_t>(good.begin(), good.begin() + n));
        if (m)
        {
            EXPECT_TRUE(m->limbs.IsEmpty()) << n;
            delete m;
        }
    }
    // Neither a refused load nor a deleted model may stay in the count.
    EXPECT_EQ(Model::ManagedCount(), 0);
}

TEST_F(GlmFileTest, ClipStartsShiftToZeroAndExtraInfluencesAreNormalised)
{
    Model* column = CreateSkinnedColumnModel();
    // A second clip starting at 2.0, and a vertex with six influences.
    AnimClip* late = new AnimClip();
    late->SetName("late");
    // Start 2 and length 3 match the keys at 2 and 5. Loading subtracts the start from the keys,
    // giving 0 and 3, and leaves the length alone.
    late->start = 2.0f;
    late->length = 3.0f;
    late->index = 1;
    AnimTrack* t = new AnimTrack();
    t->limb = column->limbs[1];
    t->keyCount = 2;
    t->keys = new AnimKey[2];
    t->keys[0].time = 2.0f;
    t->keys[1].time = 5.0f;
    late->tracks[late->trackCount++] = t;
    column->clips.Add(late);
    Skin* skin = column->skins[0];
    delete[] skin->influences[0];
    const float weights[6] = {0.4f, 0.2f, 0.2f, 0.1f, 0.05f, 0.05f};
    skin->influences[0] = new SkinInfluence[6];
    skin->influenceCounts[0] = 6;
    for (int k = 0; k < 6; ++k)
    {
        // The limbs alternate, so the same limb occurs more than once. The four influences
        // expected after loading show that repeats are not merged.
        skin->influences[0][k].limb = column->limbs[k % 2];
        skin->influences[0][k].weight = weights[k];
    }
    const std::vector<uint8_t> bytes = ModelTestGlmBytes(*column);
    delete column;

    Model* m = ModelTestLoadImage(bytes);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->clips.Length(), 2);
    EXPECT_FLOAT_EQ(m->clips[0]->tracks[1]->keys[1].time, 1.0f); // the first clip starts at 0: unchanged
    EXPECT_FLOAT_EQ(m->clips[1]->start, 0.0f);
    EXPECT_FLOAT_EQ(m->clips[1]->length, 3.0f);
    EXPECT_FLOAT_EQ(m->clips[1]->tracks[0]->keys[0].time, 0.0f);
    EXPECT_FLOAT_EQ(m->clips[1]->tracks[0]->keys[1].time, 3.0f);
    ASSERT_EQ(m->skins[0]->influenceCounts[0], 4);
    // The six weights add up to 1, but the four that are kept only to 0.9. Dividing by 0.9 brings
    // the sum back to 1; the first becomes about 0.444.
    const float expected[4] = {0.4f / 0.9f, 0.2f / 0.9f, 0.2f / 0.9f, 0.1f / 0.9f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(m->skins[0]->influences[0][k].weight, expected[k], 1e-6f);
    delete m;
}

TEST_F(GlmFileTest, TypesWithoutFileDataAreRefusedOnSaveAndHiddenOnLoad)
{
    Model* model = CreateModelFromShapes({MakeBoxShape("a", 1, 1, 1), MakeBoxShape("b", 1, 1, 1)});
    model->meshes[1].vertexType = 22; // vertices present but the format has no room for them
    Array<uint8_t> out;
    EXPECT_FALSE(model->SerializeGlm(out));

    // The same file with the vertices dropped by hand: the mesh loads without vertex data, hidden.
    std::vector<uint8_t> bytes;
    // The type goes back to 3 because the save is refused otherwise. The image is then changed by
    // hand.
    model->meshes[1].vertexType = 3;
    bytes = ModelTestGlmBytes(*model);
    Model* probe = ModelTestLoadImage(bytes);
    // Mesh records stand one after another, so one record size leads from the first to the second,
    // whose vertex type is the byte at 115.
    const size_t recordType = (GlmTestAlign(GLM_HEADER_SIZE + 2) + GLM_MESH_RECORD_SIZE + 115);
    const size_t vStart = static_cast<const uint8_t*>(probe->meshes[1].vertices) - probe->fileImage;
    // The size has to be taken while the type is still 3 and the vertices are there.
    const size_t vBytes = probe->meshes[1].GetVertexByteSize();
    delete probe;
    bytes[recordType] = 22;
    // Everything after the vertices moves down by their size. That is a multiple of 32, so the
    // four-byte alignment of the rest is kept.
    bytes.erase(bytes.begin() + vStart, bytes.begin() + vStart + vBytes);
    Model* m = ModelTestLoadImage(bytes);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->meshes[1].vertexType, 22);
    EXPECT_EQ(m->meshes[1].vertices, nullptr);
    EXPECT_EQ(m->meshes[1].hidden, 1);
    EXPECT_EQ(m->vertexBytes, m->meshes[0].GetVertexByteSize());
    EXPECT_EQ(ModelTestGlmBytes(*m), bytes); // written back unchanged
    delete m;
    delete model;
}

TEST_F(GlmFileTest, ReleasedSourceDataIsReadAgainOnlyFromTheSameFile)
{
    Model* built = CreateModelFromShapes({MakeBoxShape("a", 1, 1, 1), MakeSphereShape("b", 1, 3, 4)});
    WriteBytes("data/models/x.glm", ModelTestGlmBytes(*built));
    delete built;

    Model* m = LoadGlmModel("data/models/x.glm");
    ASSERT_NE(m, nullptr);
    // Offsets are kept instead of pointers, since the image may lie at another address after it is
    // read again.
    const ptrdiff_t vOff = static_cast<uint8_t*>(m->meshes[1].vertices) - m->fileImage;
    const ptrdiff_t iOff = reinterpret_cast<uint8_t*>(m->meshes[1].indices) - m->fileImage;
    EXPECT_EQ(m->RestoreSourceData(), m->meshes[0].vertices); // present: nothing changes
    m->ReleaseSourceData();
    EXPECT_EQ(m->fileImage, nullptr);
    EXPECT_EQ(m->meshes[1].vertices, nullptr);
    // The return value is the first mesh's vertices, so null means that the data could not be
    // restored.
    ASSERT_NE(m->RestoreSourceData(), nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(m->meshes[1].vertices) - m->fileImage, vOff);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(m->meshes[1].indices) - m->fileImage, iOff);

    // The file changed under the model: other mesh counts are not taken.
    Model* other = CreateModelFromShapes({MakeBoxShape("a", 1, 1, 1)});
    // The file now holds one mesh where the model has two. The failed restore must leave the model
    // as released, with no image and no vertices.
    WriteBytes("data/models/x.glm", ModelTestGlmBytes(*other));
    delete other;
    m->ReleaseSourceData();
    EXPECT_EQ(m->RestoreSourceData(), nullptr);
    EXPECT_EQ(m->meshes[0].vertices, nullptr);
    EXPECT_EQ(m->fileImage, nullptr);
    delete m;
}
