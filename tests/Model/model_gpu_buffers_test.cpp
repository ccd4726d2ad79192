// A model's packed meshes in real GL buffers: what the GPU holds must be exactly the CPU packing, and
// releasing the buffers must free the GL names and leave the placeholders.
#include <GL/glew.h>

#include <memory>

#include "ModelTestFixture.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "support/GLTestContext.h"

namespace
{
// Leaves the target unbound afterwards rather than putting the earlier binding back. The size
// asked for must fit in the buffer: GL refuses a longer read as a whole, and the zeros the vector
// starts with would come back.
std::vector<uint8_t> ModelGpuRead(BufferObject* buffer, uint32_t bytes)
{
    std::vector<uint8_t> out(bytes);
    const GLenum target = buffer->GetGLTarget();
    glBindBuffer(target, buffer->GetHandle());
    glGetBufferSubData(target, 0, GLsizeiptr(bytes), out.data());
    glBindBuffer(target, 0);
    return out;
}
} // namespace

class ModelGpuBuffersTest : public ModelFixture
{
  protected:
    std::unique_ptr<GLTestContext> context;
    void SetUp() override
    {
        ModelFixture::SetUp();
        context = std::make_unique<GLTestContext>(64, 64);
        if (!context->Valid())
            GTEST_SKIP() << "no OpenGL 3.3 context";
    }
    // Models go before the context, since deleting their GL buffers needs a current one. This runs
    // after a skipped SetUp too.
    void TearDown() override
    {
        ResetModels();
        context.reset();
        ModelFixture::TearDown();
    }
};

TEST_F(ModelGpuBuffersTest, BuffersHoldThePackedBytesAndAreFreedOnRelease)
{
    struct Case
    {
        const char* what;
        Model* (*make)();
    };
    const Case cases[] = {
        {"static meshes, one with an odd index count",
         [] {
             // A box has 36 indices, so this mesh keeps 35.
             ShapeMesh odd = MakeBoxShape("odd", 1, 1, 1);
             odd.indices.pop_back();
             return CreateModelFromShapes({MakeBoxShape("box", 1, 2, 3), odd});
         }},
        {"skinned column with its stream", [] { return CreateSkinnedColumnModel(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Model* expected = c.make();
        // Two models from the same maker: one stays on the CPU and is packed by hand as the
        // reference, the other goes to the GPU.
        Model* m = c.make();
        ASSERT_TRUE(expected && m);
        std::vector<uint8_t> v(expected->vertexBytes), ix(expected->indexBytes);
        ASSERT_TRUE(expected->PackBuffers(v.data(), uint32_t(v.size()), ix.data(), uint32_t(ix.size()), false));
        const bool skinned = m->skins.Length() > 0;

        m->CreateBuffers();
        ASSERT_NE(m->vertexBuffer, BufferObject::DefaultVertex);
        ASSERT_NE(m->indexBuffer, BufferObject::DefaultIndex);
        BufferObject* vb = m->vertexBuffer;
        BufferObject* ib = m->indexBuffer;
        EXPECT_EQ(vb->GetTarget(), BUFFER_TARGET_VERTEX);
        EXPECT_EQ(ib->GetTarget(), BUFFER_TARGET_INDEX);
        // The names are copied now because the model drops these buffers on release, and
        // glIsBuffer needs the old numbers.
        const GLuint vName = vb->GetHandle(), iName = ib->GetHandle();
        ASSERT_NE(vName, 0u);
        ASSERT_NE(iName, 0u);
        // The read is sized by m and the reference by its twin, so a difference in size fails here
        // as well.
        EXPECT_EQ(ModelGpuRead(vb, m->vertexBytes), v);
        EXPECT_EQ(ModelGpuRead(ib, m->indexBytes), ix);
        for (uint32_t k = 0; k < m->meshCount; ++k)
            EXPECT_EQ(m->meshes[k].indexOffset, expected->meshes[k].indexOffset);
        if (skinned) // the stream went to the GPU, so its CPU copy is dropped
        {
            EXPECT_EQ(m->skins[0]->stream->data, nullptr);
        }

        // A second call keeps the buffers it has.
        m->CreateBuffers();
        EXPECT_EQ(m->vertexBuffer, vb);

        m->ReleaseBuffers();
        EXPECT_EQ(m->vertexBuffer, BufferObject::DefaultVertex);
        EXPECT_EQ(m->indexBuffer, BufferObject::DefaultIndex);
        // A generated name counts as a buffer only once it has been bound. ModelGpuRead bound
        // both, so false here means deleted.
        EXPECT_FALSE(glIsBuffer(vName));
        EXPECT_FALSE(glIsBuffer(iName));
        m->ReleaseBuffers(); // nothing left to free
        delete m;
        delete expected;
    }
}
