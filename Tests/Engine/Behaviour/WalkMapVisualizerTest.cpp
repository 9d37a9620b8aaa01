// The walk-map visualiser over a recording device: the path drawn as red
// points of size 7 half a unit above the tiles, a cleared path drawing
// nothing, Close releasing both buffers, and the controller sending its
// finished path when "Render pathfinder debug" is on; the engine releasing
// its rendering resources releases the buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Behaviour/CharacterController.h"
#include "Engine/Behaviour/TileMap.h"
#include "Engine/Behaviour/WalkMapVisualizer.h"
#include "Engine/Graphics/EngineRendering.h"
#include "Engine/Scene/EntityManager.h"
#include "Tests/Engine/Renderer/RendererTestSupport.h"

namespace
{
// Copies the value out byte by byte, so the offset needs no alignment. The caller must keep offset
// + sizeof(T) within the data, as nothing here checks it.
template <class T>
T At(const std::vector<uint8_t>& data, size_t offset)
{
    T value;
    std::memcpy(&value, data.data() + offset, sizeof(T));
    return value;
}

class WalkMapVisualizerTest : public RendererTestSupport::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        RendererTestSupport::UseFakeSimpleShaders();
        Start(64, 64);
    }
    // Posts a draw and returns what the device was asked.
    std::vector<std::string> DrawnCalls(WalkMapVisualizer& visualizer)
    {
        // The first flush runs what earlier calls such as SetPath posted, and only then is the log
        // cleared. After the second flush the log holds the calls of this one draw; without the
        // first, upload work could mix into it.
        gBrenilRenderer.FlushTasks(true);
        RendererTestSupport::gLog.Clear();
        visualizer.Draw();
        gBrenilRenderer.FlushTasks(true);
        return RendererTestSupport::gLog.Calls;
    }
    bool HoldsBuffers(const WalkMapVisualizer& visualizer)
    {
        // The buffers are looked at on the render thread, and the result comes back through the
        // captured reference. Starting from true makes a release check fail if the lambda did not
        // run.
        bool held = true;
        OnRenderThread([&](BrenilRenderer&) { held = visualizer.HasBuffers(); });
        return held;
    }
};

// Matches the text at position 0 only. A prefix ending in a number also matches longer numbers:
// "DrawPrimitive 0 0 3" would count a draw of 30 points as well.
int CountStartingWith(const std::vector<std::string>& calls, const std::string& prefix)
{
    int n = 0;
    for (const std::string& c : calls)
        n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}
}  // namespace

TEST_F(WalkMapVisualizerTest, DrawsThePathAsRedPoints)
{
    WalkMapVisualizer visualizer;
    EXPECT_EQ(CountStartingWith(DrawnCalls(visualizer), "DrawPrimitive"), 0);  // nothing yet

    const Vector path[3] = {Vector(1, 0, 1, 1), Vector(2, 0, 1, 1), Vector(3, 0, 2, 1)};
    visualizer.SetPath(3, path);
    const std::vector<std::string> calls = DrawnCalls(visualizer);
    // These are prefixes of the logged calls, in the order they must come. The 96 bytes of
    // uniforms are a 64-byte matrix followed by two 16-byte vectors, read back below at offsets 64
    // and 80.
    const std::vector<std::string> expected = {"SetPipelineState", "SetVertexShaderUniforms 2 96", "SetPointSize 7",
                                               "SetVertexBuffers 36 0 0 0", "DrawPrimitive 0 0 3"};
    std::vector<std::string> drawing;
    // Depth-stencil calls are left out, so neither their number nor their place affects the
    // comparison.
    for (const std::string& c : calls)
        if (c.rfind("ApplyDepthStencilState", 0) != 0)
            drawing.push_back(c);
    ASSERT_EQ(drawing.size(), expected.size()) << ::testing::PrintToString(calls);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(drawing[i].rfind(expected[i], 0), 0u) << drawing[i];
    // The prefix comparison would also accept "SetPipelineState none", so a real pipeline state is
    // asked for separately.
    EXPECT_NE(drawing[0], "SetPipelineState none");

    // The block: points lifted by (0, 0.5, 0), mapping (1, 1, 0, 0), red.
    const RecordedUniforms* block = RendererTestSupport::gLog.LastUniforms(false, UNIFORMFREQUENCY_PER_DRAW_CALL);
    // An assertion rather than an expectation, because the lines below dereference the block.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->ObjectMatrix.v[3], Vector(0, 0.5f, 0, 1));
    EXPECT_EQ(At<Vector>(block->Data, 64), Vector(1, 1, 0, 0));
    EXPECT_EQ(At<Vector>(block->Data, 80), Vector(1, 0, 0, 0));

    // A cleared path draws nothing; Close lets every buffer go.
    visualizer.SetPath(0, nullptr);
    EXPECT_EQ(CountStartingWith(DrawnCalls(visualizer), "DrawPrimitive"), 0);
    // The path is set again so that Close has buffers to release; the check before Close gives the
    // one after it a meaning.
    visualizer.SetPath(3, path);
    EXPECT_TRUE(HoldsBuffers(visualizer));
    visualizer.Close();
    EXPECT_FALSE(HoldsBuffers(visualizer));
    EXPECT_EQ(CountStartingWith(DrawnCalls(visualizer), "DrawPrimitive"), 0);
}

TEST_F(WalkMapVisualizerTest, TheControllerSendsItsPathWhenAsked)
{
    // A ringed 8 x 5 map of free tiles, tile size 1.
    const uint32_t width = 8, height = 5;
    std::vector<char> block(TileMap::HeaderSize);
    const uint32_t head[4] = {TileMap::TileMapFileMagic, TileMap::TileMapFileVersion, width, height};
    const float tail[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(block.data(), head, 16);
    std::memcpy(block.data() + 16, tail, 20);
    // The outer ring gets 0 and the inside 1, leaving x 1 to 6 and z 1 to 3 free. With the origin
    // at 0 and tile size 1, world positions equal tile indices, so the walk from (1, 1) to (6, 3)
    // joins opposite corners of the free area.
    for (uint32_t z = 0; z < height; ++z)
        for (uint32_t x = 0; x < width; ++x)
            block.push_back(x > 0 && z > 0 && x + 1 < width && z + 1 < height ? 1 : 0);
    auto* map = new TileMap();
    ASSERT_EQ(map->Load(block.data(), block.data() + block.size(), false), block.size());
    gEntityManager.SetTileMap(map);

    // The setting is tried off first, while the shared visualiser has no path from this test, so a
    // draw in that round could not be a leftover of the debug round.
    for (const bool debug : {false, true})
    {
        SCOPED_TRACE(debug ? "debug on" : "debug off");
        Config.RenderPathfinderDebug = debug;
        VerySimpleCharacterController walker(nullptr, 0.25f);
        walker.SetPosition(Vector(1, 0, 1, 1));
        walker.InitPathfinder();
        walker.MoveToPoint(Vector(6, 0, 3, 1), 400.0f);
        walker.Tick();
        // The path's length is compared only once the walker follows a path, which a single tick
        // must achieve.
        ASSERT_EQ(walker.GetState(), VerySimpleCharacterController::STATE_FOLLOWING);
        const std::vector<std::string> calls = DrawnCalls(gWalkMapVisualizer);
        if (debug)
            EXPECT_EQ(CountStartingWith(calls, "DrawPrimitive 0 0 " + std::to_string(walker.GetPath().Size())), 1)
                << ::testing::PrintToString(calls);
        else
            EXPECT_EQ(CountStartingWith(calls, "DrawPrimitive"), 0);
        walker.Stop(true);  // clears the displayed path
        EXPECT_EQ(CountStartingWith(DrawnCalls(gWalkMapVisualizer), "DrawPrimitive"), 0);
    }
    // The visualiser is a global that outlives this test, so its buffers are released while the
    // fixture's renderer is still up, and the map is detached from the entity manager.
    gWalkMapVisualizer.Close();
    gEntityManager.SetTileMap(nullptr);
}

TEST_F(WalkMapVisualizerTest, ReleasingTheRenderingResourcesReleasesThePathBuffers)
{
    const Vector path[2] = {Vector(1, 0, 1, 1), Vector(2, 0, 1, 1)};
    gWalkMapVisualizer.SetPath(2, path);
    gWalkMapVisualizer.Draw();
    // Confirms that buffers exist before the release; otherwise the check after it would pass
    // without anything having been released.
    EXPECT_TRUE(HoldsBuffers(gWalkMapVisualizer));
    EngineRendering::ReleaseRenderingResources();
    EXPECT_FALSE(HoldsBuffers(gWalkMapVisualizer));
    EngineRendering::RestoreRenderingResources();
    // The next path sent is drawn again.
    gWalkMapVisualizer.SetPath(2, path);
    // The path is sent again after the restore and must be drawn once with its 2 points, which
    // shows that a release does not disable the visualiser for good.
    EXPECT_EQ(CountStartingWith(DrawnCalls(gWalkMapVisualizer), "DrawPrimitive 0 0 2"), 1);
    gWalkMapVisualizer.Close();
}
