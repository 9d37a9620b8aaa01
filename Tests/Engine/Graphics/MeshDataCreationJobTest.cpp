// Mesh data creation jobs over the OpenGL device: vertex buffers made and
// refilled through a mapped range, index buffers, and vertex declarations
// from the device's cache.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Graphics/MeshDataCreationJob.h"
#include "Tests/Engine/Graphics/OpenGLTestSupport.h"
#include "Support/ExpectedAssertions.h"

using gltest::OnRenderThread;

namespace
{
// Every test here works on live device objects, so buffers and declarations are released through
// OnRenderThread, and a test that ends without its Release leaves a reference behind.
class MeshDataCreationJobTest : public gltest::OpenGLRendererTest
{
protected:
    // The bytes of a buffer, read back through a read lock on the render thread.
    template <class Buffer>
    std::vector<uint8_t> Contents(Buffer* buffer, uint32_t size)
    {
        // Stays empty when the lock yields null, so a failed lock shows up in the caller as a size
        // or content mismatch.
        std::vector<uint8_t> bytes;
        // The lambda fills the local vector by reference, so this helper depends on OnRenderThread
        // returning only after the lambda has run.
        OnRenderThread([&] {
            RenderingDeviceBase* device = gBrenilRenderer.GetDevice();
            const void* mapped = nullptr;
            // The branch not taken is discarded for each Buffer type, so one template can call
            // lock functions that accept different pointer types.
            if constexpr (std::is_same<Buffer, DeviceVertexBuffer>::value)
                mapped = device->LockVertexBuffer(buffer, 0, size, 1);
            else
                mapped = device->LockIndexBuffer(buffer, 0, size, 1);
            if (!mapped)
                return;
            // The bytes are copied while the lock is held, because the mapped pointer must not be
            // used after the unlock below.
            bytes.assign(static_cast<const uint8_t*>(mapped), static_cast<const uint8_t*>(mapped) + size);
            if constexpr (std::is_same<Buffer, DeviceVertexBuffer>::value)
                device->UnlockVertexBuffer(buffer);
            else
                device->UnlockIndexBuffer(buffer);
        });
        return bytes;
    }
};
}  // namespace

TEST_F(MeshDataCreationJobTest, VertexBuffersAreMadeAndRefilledInPlace)
{
    // Two steps below trip these assertions on purpose: the 65-byte write into a 64-byte buffer,
    // and the job with a dynamic usage.
    const TestSupport::ExpectedAssertions assertionsExpected{
        "(Usage&D3DUSAGE_DYNAMIC)==0",
        "DataSize <= VertexBuffer->Size && \"Vertex data larger than its buffer\""};
    // The values run from 0 to 189 without wrapping in a byte, so all 64 differ and a shifted copy
    // would be noticed.
    std::vector<uint8_t> vertices(64);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = uint8_t(i * 3);
    // The job gets 48 bytes of data for a buffer of 64. The source really holds 64, with non-zero
    // bytes after the first 48, so a job that copied the whole buffer size would fail the
    // comparison below.
    VertexBufferCreationJob create(vertices.data(), 48, 64, 0, 0, 1, nullptr, false);
    EXPECT_EQ(create.GetCost(), 1000u);
    create.Submit(true);
    ASSERT_NE(create.VertexBuffer, nullptr);
    EXPECT_EQ(create.VertexBuffer->Size, 64u);
    std::vector<uint8_t> expected(vertices.begin(), vertices.begin() + 48);
    expected.resize(64, 0);  // the bytes the job did not get are zero, never read past its data
    EXPECT_EQ(Contents(create.VertexBuffer, 64), expected);

    // Refill the start of the same buffer.
    const uint8_t update[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // Passing an existing buffer makes the job write into it instead of creating one, hence the
    // pointer comparison below. Only bytes 0 to 7 change, and bytes 8 to 63 must keep what the
    // first job wrote.
    VertexBufferCreationJob refill(update, sizeof(update), 64, 0, 0, 1, create.VertexBuffer, false);
    refill.Submit(true);
    EXPECT_EQ(refill.VertexBuffer, create.VertexBuffer);
    std::memcpy(expected.data(), update, sizeof(update));
    EXPECT_EQ(Contents(create.VertexBuffer, 64), expected);

    // Nothing to write maps nothing and is finished at once.
    VertexBufferCreationJob empty(nullptr, 0, 64, 0, 0, 1, create.VertexBuffer, false);
    // Null data goes with size 0 here, and the contents check afterwards shows that the earlier
    // bytes were left alone.
    empty.Submit(true);
    EXPECT_TRUE(empty.IsDone());
    EXPECT_EQ(Contents(create.VertexBuffer, 64), expected);

    // More bytes than the buffer holds are refused.
    std::vector<uint8_t> big(65, 1);
    // One byte over the 64 the buffer holds is the smallest size that must be refused. The refusal
    // is total: not even the first 64 bytes are written, as the unchanged contents show.
    VertexBufferCreationJob tooBig(big.data(), 65, 64, 0, 0, 1, create.VertexBuffer, false);
    gltest::CapturedLog log;
    tooBig.Submit(true);
    EXPECT_NE(log.Take().find("Vertex data larger than its buffer"), std::string::npos);
    EXPECT_EQ(Contents(create.VertexBuffer, 64), expected);

    // A dynamic usage is reported.
    VertexBufferCreationJob dynamic(vertices.data(), 16, 16, D3DUSAGE_DYNAMIC, 0, 0, nullptr, false);
    gltest::CapturedLog dynamicLog;
    dynamic.Submit(true);
    // The assertion only reports the usage. The job still creates its buffer, marked as dynamic,
    // so it has to be released below as well.
    EXPECT_NE(dynamicLog.Take().find("(Usage&D3DUSAGE_DYNAMIC)==0"), std::string::npos);
    EXPECT_TRUE(dynamic.VertexBuffer->Dynamic);

    // The refill, empty and oversized jobs all worked on the first buffer, so only two distinct
    // buffers exist and each is released once.
    DeviceVertexBuffer* buffers[2] = {create.VertexBuffer, dynamic.VertexBuffer};
    OnRenderThread([&] {
        for (DeviceVertexBuffer* buffer : buffers)
            buffer->Release();
    });
}

// The detached job is allocated with new, and the test neither keeps its pointer nor deletes it.
// It must not be touched after Submit.
TEST_F(MeshDataCreationJobTest, DetachedVertexBufferJobsRunAndGo)
{
    const uint8_t bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    VertexBufferCreationJob create(bytes, 16, 16, 0, 0, 1, nullptr, false);
    create.Submit(true);
    const uint8_t update[4] = {40, 41, 42, 43};
    (new VertexBufferCreationJob(update, 4, 16, 0, 0, 1, create.VertexBuffer, true))->Submit(false);
    // Submit(false) does not promise that the job has run, so the queue is flushed before the
    // contents are compared. The update array is still in scope at this point.
    gBrenilRenderer.FlushTasks(true);
    std::vector<uint8_t> expected(bytes, bytes + 16);
    std::memcpy(expected.data(), update, 4);
    EXPECT_EQ(Contents(create.VertexBuffer, 16), expected);
    DeviceVertexBuffer* buffer = create.VertexBuffer;
    OnRenderThread([buffer] { buffer->Release(); });
}

TEST_F(MeshDataCreationJobTest, IndexBuffersHoldTheJobsIndices)
{
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    IndexBufferCreationJob job(indices, sizeof(indices), sizeof(indices), 0, 0, 1);
    job.Submit(true);
    ASSERT_NE(job.IndexBuffer, nullptr);
    const std::vector<uint8_t> bytes = Contents(job.IndexBuffer, sizeof(indices));
    // Has to stop the test on a mismatch, because memcmp would otherwise read past the empty
    // vector that a failed lock returns.
    ASSERT_EQ(bytes.size(), sizeof(indices));
    EXPECT_EQ(std::memcmp(bytes.data(), indices, sizeof(indices)), 0);
    DeviceIndexBuffer* buffer = job.IndexBuffer;
    OnRenderThread([buffer] { buffer->Release(); });
}

TEST_F(MeshDataCreationJobTest, DeclarationsComeFromTheDevicesCache)
{
    VertexDeclarationDesc desc;
    desc.VertexElements[0] = VertexElement{0, 0, VERTEXTYPE_FLOAT3, 0, VERTEXUSAGE_POSITION, 0};
    // One three-float position at offset 0. The count of exactly 2 checked below would be wrong if
    // any other code held the same declaration.
    desc.Strides[0] = 44;  // a layout nothing else in the renderer uses
    VertexDeclarationCreationJob first(desc);
    VertexDeclarationCreationJob second(desc);
    first.Submit(true);
    second.Submit(true);
    EXPECT_EQ(first.Signature, nullptr) << "the copy is used and freed";
    ASSERT_NE(first.VertexDeclaration, nullptr);
    // Equal descriptions must give the same object, not merely equal ones, so the second job finds
    // what the first one created.
    EXPECT_EQ(first.VertexDeclaration, second.VertexDeclaration);
    // Each of the two jobs holds one reference, and the two Release calls at the end give them
    // back.
    EXPECT_EQ(first.VertexDeclaration->ReferenceCount, 2);
    // The cast relies on the fixture running the OpenGL device, whose declarations are of this
    // type.
    const GLVertexDeclaration* own = static_cast<const GLVertexDeclaration*>(first.VertexDeclaration);
    EXPECT_EQ(own->Attributes[0][VERTEXATTRIB_POSITION].Components, 3);
    DeviceVertexDeclaration* declaration = first.VertexDeclaration;
    OnRenderThread([declaration] {
        declaration->Release();
        declaration->Release();
    });
}

TEST_F(MeshDataCreationJobTest, ADeclarationJobThatNeverRanIsReported)
{
    // The assertion is expected because the job goes out of scope without Submit, with its
    // signature copy still held.
    const TestSupport::ExpectedAssertions assertionsExpected{"!Signature"};
    VertexDeclarationDesc desc;
    gltest::CapturedLog log;
    {
        // The inner block ends the job's life before the log is taken, so a message from its
        // destructor is included.
        VertexDeclarationCreationJob unused(desc);
    }
    EXPECT_NE(log.Take().find("!Signature"), std::string::npos);
}
