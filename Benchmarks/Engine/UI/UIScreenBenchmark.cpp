// The UI on screen. A 1000-element screen (plain coloured elements, alpha
// blended) walked and drawn by the render thread through the UI batch and the
// OpenGL ES device on Mesa's software rasteriser at 640 x 480, one frame per
// iteration; beside it, the reference: a minimal GLES program drawing the same
// quads (vertices built each frame in client memory, as the batch does) in
// 64-quad batches. The same pair for a HUD-shaped tree: panels nesting icons,
// badges and bars four levels deep, with hidden menus whose subtrees the walk
// passes over, beside its visible quads drawn directly. And GetElementAt over
// 256 candidates beside a plain loop of the same two-triangle tests.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cfloat>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Engine/Framework/ProjectConfig.h"
#include "Engine/UI/UIScreen.h"
#include "Tests/Engine/Graphics/OpenGLFrameSupport.h"

namespace
{
const uint32_t kWidth = 640, kHeight = 480;
// 40 x 25 = 1000 elements in cells of 16 x 19, which take 640 x 475 of the 640 x 480 screen.
const int kColumns = 40, kRows = 25, kElements = kColumns * kRows;
const int kBatchQuads = 64;
// Black, because CoveredShare counts a pixel as covered when its colour is anything else.
const float kClear[4] = {0.0f, 0.0f, 0.0f, 1.0f};

std::string SourceRoot()
{
    // The path has to contain "/Benchmarks/" with both slashes; without it rfind finds nothing and
    // the whole path comes back.
    const std::string file = __FILE__;
    return file.substr(0, file.rfind("/Benchmarks/"));
}

// Given to SetClock by UIRig::Start: returns at once whatever time it is asked for.
void NoSleep(uint32_t) {}

// The process has one GL context that each benchmark's device starts from
// anew: the UI clip stack's stencil and mask states and the reference's
// bindings go back to GL's defaults before it passes on.
void RestoreDefaultGLState()
{
    // GL calls need a current context on this thread; without one there is no state to reset here.
    if (!EGLContextStandin::SetCurrentContext())
        return;
    for (GLenum cap : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST})
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glStencilMask(~0u);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glBlendFunc(GL_ONE, GL_ZERO);
    glUseProgram(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A context can be current on one thread at a time, so it is let go here for the next device
    // to take.
    EGLContextStandin::ClearCurrentContext();
}

// The rectangle and colour of element i.
struct QuadSpec
{
    // Top left corner and size, y down, then the colour as red, green, blue, alpha from 0 to 1.
    float X, Y, W, H;
    float Color[4];
};
QuadSpec SpecOf(int i)
{
    // Row by row from the top left. Element 41 is column 1, row 1: at (16, 19), 14 x 17, colour
    // (0.025, 0.04, 0.5, 0.8). Blue is 0.5 throughout, so no element is black and all of them
    // count in CoveredShare.
    const int column = i % kColumns, row = i / kColumns;
    return QuadSpec{float(column) * 16.0f, float(row) * 19.0f, 14.0f, 17.0f,
                    {float(column) / kColumns, float(row) / kRows, 0.5f, 0.8f}};
}

std::vector<QuadSpec> GridSpecs()
{
    std::vector<QuadSpec> specs;
    for (int i = 0; i < kElements; ++i)
        specs.push_back(SpecOf(i));
    return specs;
}

// One element of the HUD-shaped tree: its parent (-1: the screen), its place
// relative to the parent, and whether it is shown.
struct HudNode
{
    // Index into the same list. A parent comes before its children, which lets the tree be built
    // and placed in one forward pass.
    int Parent;
    float X, Y, W, H;
    bool Visible;
};

// A top bar of six icons with badges, a clock of two half discs and a hand,
// four portraits with three bars and a name plate each, an action bar of
// eight buttons with icons, and two hidden menus (weapons, notices).
std::vector<HudNode> HudTree()
{
    std::vector<HudNode> nodes;
    // Returns the new node's index, so a nested call adds a parent and then its child:
    // add(add(top, ...), ...) makes an icon on the bar and a badge on the icon.
    auto add = [&](int parent, float x, float y, float w, float h, bool visible = true) {
        nodes.push_back(HudNode{parent, x, y, w, h, visible});
        return int(nodes.size()) - 1;
    };
    const int top = add(-1, 0, 0, 640, 40);
    for (int i = 0; i < 6; ++i)
        add(add(top, 8.0f + 40.0f * i, 4, 32, 32), 22, 0, 12, 12);
    const int clock = add(-1, 560, 50, 72, 72);
    add(clock, 0, 0, 36, 72);
    add(clock, 36, 0, 36, 72);
    add(clock, 34, 8, 4, 30);
    const int column = add(-1, 4, 60, 80, 320);
    for (int i = 0; i < 4; ++i)
    {
        const int portrait = add(column, 8, 8.0f + 78.0f * i, 64, 64);
        for (int b = 0; b < 3; ++b)
            add(portrait, 2, 44.0f + 6.0f * b, 60, 4);
        add(portrait, 0, 0, 64, 12);
    }
    const int actions = add(-1, 96, 420, 480, 56);
    for (int i = 0; i < 8; ++i)
        add(add(actions, 4.0f + 59.0f * i, 4, 56, 48), 12, 8, 32, 32);
    // Hidden, and a child of the action bar 60 above its top. The buttons and icons below it keep
    // Visible true; they are out of sight only through this node.
    const int weapons = add(actions, 0, -60, 480, 56, false);
    for (int i = 0; i < 6; ++i)
        add(add(weapons, 4.0f + 59.0f * i, 4, 56, 48), 12, 8, 32, 32);
    const int notice = add(-1, 160, 180, 320, 120, false);
    add(notice, 8, 8, 304, 24);
    add(notice, 8, 40, 304, 72);
    return nodes;
}

QuadSpec HudColor(int i, float x, float y, float w, float h)
{
    // The three remainders repeat together after 7 * 5 * 3 = 105 nodes, so the 71 nodes of the
    // tree have different colours. Node 0, the top bar, comes out black and adds nothing to
    // CoveredShare by itself.
    return QuadSpec{x, y, w, h, {float(i % 7) / 7.0f, float(i % 5) / 5.0f, float(i % 3) / 3.0f, 0.85f}};
}

// The quads the HUD shows: its visible nodes whose ancestors are all shown,
// placed on screen, in tree order.
std::vector<QuadSpec> HudVisibleSpecs()
{
    const std::vector<HudNode> nodes = HudTree();
    std::vector<QuadSpec> specs;
    // Absolute places, kept for hidden nodes too, as their children read them by index. The first
    // badge is node 2: the bar's 0 + the icon's 8 + its own 22 gives x = 30, and 0 + 4 + 0 gives y
    // = 4.
    std::vector<float> x(nodes.size()), y(nodes.size());
    std::vector<bool> shown(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const HudNode& n = nodes[i];
        // The parent's entry already accounts for its own ancestors, so one look up covers the
        // whole chain.
        const bool parentShown = n.Parent < 0 || shown[size_t(n.Parent)];
        x[i] = n.X + (n.Parent < 0 ? 0.0f : x[size_t(n.Parent)]);
        y[i] = n.Y + (n.Parent < 0 ? 0.0f : y[size_t(n.Parent)]);
        shown[i] = parentShown && n.Visible;
        if (shown[i])
            specs.push_back(HudColor(int(i), x[i], y[i], n.W, n.H));
    }
    return specs;
}

// Runs the renderer for one benchmark. Stop has to follow Start even when Start fails, since the
// project's screen size has been changed by then.
class UIRig
{
public:
    bool Start(std::string& error)
    {
        // Saved before anything can fail, so that Stop puts back the real values after a failed
        // Start as well.
        SavedWidth = gProjectConfig.UIScreenWidth;
        SavedHeight = gProjectConfig.UIScreenHeight;
        gProjectConfig.UIScreenWidth = float(kWidth);
        gProjectConfig.UIScreenHeight = float(kHeight);
        if (!Rig.Start(SourceRoot(), kWidth, kHeight, 1.0f))
        {
            error = Rig.Error;
            return false;
        }
        gBrenilRenderer.CreateDeviceStates();
        gBrenilRenderer.SetClock(nullptr, NoSleep);
        // Waits until the device states are made, so their cost stays out of the first frame.
        gBrenilRenderer.FlushTasks(true);
        return true;
    }
    void Stop()
    {
        // The teardown runs in reverse: the screen goes while the renderer still works and the
        // flush lets the render thread finish with it, then the device states, then the renderer
        // itself. Screen stays null in the plain GLES benchmarks.
        if (Screen)
        {
            Screen->Release();
            Screen = nullptr;
            gBrenilRenderer.FlushTasks(true);
        }
        // False when Start failed before the renderer came up; there are no device states to
        // release then.
        if (gBrenilRenderer.IsThreadInterfaceInitialized())
        {
            gBrenilRenderer.ReleaseDeviceStates();
            gBrenilRenderer.FlushTasks(true);
        }
        Rig.Stop();
        // Only after the rig has stopped, because this thread now takes the GL context.
        RestoreDefaultGLState();
        gProjectConfig.UIScreenWidth = SavedWidth;
        gProjectConfig.UIScreenHeight = SavedHeight;
    }
    // One frame around the UI pass that `drawPass` sends; waits for the render
    // thread to finish it.
    void Frame(const std::function<void()>& drawPass)
    {
        gBrenilRenderer.BeginScene(nullptr, false);
        glframe::SendBeginPass(25, kClear);
        drawPass();
        glframe::SendEndPass(25);
        gBrenilRenderer.EndScene();
        // Queued behind the drawing and ahead of Present: GL may otherwise only have accepted the
        // commands, and the frame's time would miss part of the rasterising.
        gBrenilRenderer.BeginCall(FinishHandler, 0, 0);
        gBrenilRenderer.Present(0);
        gBrenilRenderer.FlushTasks(true);
    }
    static void FinishHandler(BrenilRenderer* renderer, uint32_t, RenderTaskStream&) { renderer->GetDevice()->Finish(); }
    // Share of the pixels of one captured frame that are not black: both
    // benchmarks must draw the same quads.
    double CoveredShare(const std::function<void()>& drawPass)
    {
        // Capture is on for this one frame only, so the timed frames do not pay for the copy.
        EAGLViewStandin::SetFrameCaptureEnabled(true);
        Frame(drawPass);
        EAGLViewStandin::SetFrameCaptureEnabled(false);
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        // No frame or an empty one gives 0, which also keeps the division below from dividing by
        // zero.
        if (!EAGLViewStandin::CopyLastFrame(rgba, width, height) || !width || !height)
            return 0.0;
        size_t covered = 0;
        // Four bytes per pixel. Alpha is left out of the sum, because the cleared background has
        // full alpha too.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 0)
                ++covered;
        return double(covered) / (double(width) * double(height));
    }

    glframe::FrameRig Rig;
    UIScreen* Screen = nullptr;
    float SavedWidth = 0.0f, SavedHeight = 0.0f;
};

void BM_UIScreen1000Elements(benchmark::State& state)
{
    UIRig rig;
    std::string error;
    if (!rig.Start(error))
    {
        state.SkipWithError(error.c_str());
        rig.Stop();
        return;
    }
    rig.Screen = new UIScreen();
    for (int i = 0; i < kElements; ++i)
    {
        const QuadSpec s = SpecOf(i);
        UIElement* element = new UIElement();
        element->SetSizeXY(s.W, s.H);
        element->SetPositionXYZ(s.X, s.Y, 0.0f);
        element->SetLinearColorRGBA(s.Color[0], s.Color[1], s.Color[2], s.Color[3]);
        rig.Screen->AddChild(element);
    }
    // Both times stay 0, so the frames are alike and nothing moves between the measured one and
    // the captured one.
    auto drawPass = [&] {
        rig.Screen->RenderWithTimes(float(kWidth), float(kHeight), Time(0), Time(0), Vector(0.0f, 0.0f, 0.0f, 0.0f));
    };
    // Comparable with the plain benchmark's counter. With one unit per pixel the grid covers 1000
    // * 14 * 17 = 238000 of 307200 pixels, about 0.775. The call also draws one frame before
    // timing starts.
    state.counters["covered"] = rig.CoveredShare(drawPass);
    for (auto _ : state)
        rig.Frame(drawPass);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kElements);
    rig.Stop();
}
// Wall time, because the drawing is done on the render thread and this thread's CPU time would not
// include it.
BENCHMARK(BM_UIScreen1000Elements)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_UIHudRenderWalk(benchmark::State& state)
{
    UIRig rig;
    std::string error;
    if (!rig.Start(error))
    {
        state.SkipWithError(error.c_str());
        rig.Stop();
        return;
    }
    rig.Screen = new UIScreen();
    const std::vector<HudNode> nodes = HudTree();
    std::vector<UIElement*> elements;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const HudNode& n = nodes[i];
        // Only the colour of s is used below; the place given here is still relative to the
        // parent.
        const QuadSpec s = HudColor(int(i), n.X, n.Y, n.W, n.H);
        UIElement* element = new UIElement();
        element->SetSizeXY(n.W, n.H);
        element->SetPositionXYZ(n.X, n.Y, 0.0f);
        element->SetLinearColorRGBA(s.Color[0], s.Color[1], s.Color[2], s.Color[3]);
        (n.Parent < 0 ? static_cast<UIElement*>(rig.Screen) : elements[size_t(n.Parent)])->AddChild(element);
        // Hides this node alone. Its descendants are not marked, so leaving them out is up to the
        // walk.
        if (!n.Visible)
            element->Hide();
        // Added for hidden nodes too: the list must keep the same indices as nodes, or Parent
        // would pick the wrong element.
        elements.push_back(element);
    }
    auto drawPass = [&] {
        rig.Screen->RenderWithTimes(float(kWidth), float(kHeight), Time(0), Time(0), Vector(0.0f, 0.0f, 0.0f, 0.0f));
    };
    state.counters["covered"] = rig.CoveredShare(drawPass);
    for (auto _ : state)
        rig.Frame(drawPass);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Counts the 55 quads that show, not all 71 nodes, so the rate compares with
    // BM_PlainGLESHudQuads.
    state.SetItemsProcessed(state.iterations() * int64_t(HudVisibleSpecs().size()));
    rig.Stop();
}
BENCHMARK(BM_UIHudRenderWalk)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- Reference: the same quads from a minimal GLES program ------------------

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Create, Draw and Destroy make GL calls and therefore run on the render thread, in that order,
// through the handlers below.
struct PlainUI
{
    std::vector<QuadSpec> Quads;  // drawn in this order
    GLuint Program = 0, Indices = 0;
    GLint Projection = -1;
    std::vector<float> Vertices;  // colour (4), position (3) per vertex

    void Create()
    {
        const char* vertexSource = "uniform mat4 Projection; attribute vec4 Color; attribute vec3 Position;"
                                   "varying vec4 color; void main() { color = Color;"
                                   " gl_Position = Projection * vec4(Position, 1.0); }";
        const char* pixelSource = "precision mediump float; varying vec4 color; void main() { gl_FragColor = color; }";
        Program = glCreateProgram();
        glAttachShader(Program, Compile(GL_VERTEX_SHADER, vertexSource));
        glAttachShader(Program, Compile(GL_FRAGMENT_SHADER, pixelSource));
        // Attribute locations take effect at the next link, so they are bound before
        // glLinkProgram. Draw relies on position being 0 and colour 1.
        glBindAttribLocation(Program, 0, "Position");
        glBindAttribLocation(Program, 1, "Color");
        glLinkProgram(Program);
        Projection = glGetUniformLocation(Program, "Projection");
        std::vector<uint16_t> indices;
        // Two triangles per quad: quad 1 gets 4, 5, 6 and 4, 6, 7. The highest index is 64 * 4 - 1
        // = 255, well within 16 bits.
        for (int q = 0; q < kBatchQuads; ++q)
            for (int k : {0, 1, 2, 0, 2, 3})
                indices.push_back(uint16_t(q * 4 + k));
        glGenBuffers(1, &Indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Room for one batch, 64 * 4 * 7 = 1792 floats. Draw hands GL pointers into this memory,
        // so it must not be resized while drawing.
        Vertices.resize(size_t(kBatchQuads) * 4 * 7);
    }
    void Destroy()
    {
        glDeleteBuffers(1, &Indices);
        glDeleteProgram(Program);
    }

    // Render thread, inside the UI pass.
    void Draw()
    {
        // The device keeps its own record of GL state, so bindings and switches changed below are
        // read first and put back at the end.
        GLint program = 0, arrayBuffer = 0, elementBuffer = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        const GLboolean blend = glIsEnabled(GL_BLEND), depth = glIsEnabled(GL_DEPTH_TEST);
        GLint attributeEnabled[2] = {};
        for (GLuint a = 0; a < 2; ++a)
            glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attributeEnabled[a]);

        glUseProgram(Program);
        // Pixels (y down) to clip space.
        const float projection[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
        // Column by column, as GLES 2 requires. x = 0 goes to -1 and x = 640 to 1; y = 0 goes to 1
        // and y = 480 to -1.
        glUniformMatrix4fv(Projection, 1, GL_FALSE, projection);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        // With no array buffer bound, the pointers below are addresses in client memory; with one
        // bound GL would take them as offsets into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Indices);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // A vertex is 7 floats, 28 bytes: colour first, so position starts 4 floats in.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 28, Vertices.data() + 4);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 28, Vertices.data());
        int inBatch = 0;
        const int count = int(Quads.size());
        for (int i = 0; i < count; ++i)
        {
            const QuadSpec& s = Quads[size_t(i)];
            // Clockwise on screen from the top left, so the index pattern splits the quad along
            // the diagonal from corner 0 to corner 2.
            const float corners[4][2] = {{s.X, s.Y}, {s.X + s.W, s.Y}, {s.X + s.W, s.Y + s.H}, {s.X, s.Y + s.H}};
            // 28 counts floats here, four vertices of 7, and not the bytes of the stride above.
            float* v = &Vertices[size_t(inBatch) * 28];
            for (int k = 0; k < 4; ++k, v += 7)
            {
                v[0] = s.Color[0];
                v[1] = s.Color[1];
                v[2] = s.Color[2];
                v[3] = s.Color[3];
                v[4] = corners[k][0];
                v[5] = corners[k][1];
                v[6] = 0.0f;
            }
            // Draws when the batch is full or the quads run out. 1000 quads make 15 batches of 64
            // and one of 40; the HUD's 55 fit in one; an empty list draws nothing.
            if (++inBatch == kBatchQuads || i + 1 == count)
            {
                // The null pointer is offset 0 in the bound index buffer. GL has read the client
                // vertices by the time the call returns, so the next batch may overwrite them.
                glDrawElements(GL_TRIANGLES, inBatch * 6, GL_UNSIGNED_SHORT, nullptr);
                inBatch = 0;
            }
        }
        // Back to what the device's caches believe.
        for (GLuint a = 0; a < 2; ++a)
            if (!attributeEnabled[a])
                glDisableVertexAttribArray(a);
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementBuffer));
        glUseProgram(GLuint(program));
        (blend ? glEnable : glDisable)(GL_BLEND);
        (depth ? glEnable : glDisable)(GL_DEPTH_TEST);
    }
};

// The handlers reach the drawing object through this pointer. It has to be set before the first of
// them is queued and stay set until the last has run.
PlainUI* gPlain = nullptr;
void PlainCreateHandler(BrenilRenderer*, uint32_t, RenderTaskStream&) { gPlain->Create(); }
void PlainDrawHandler(BrenilRenderer*, uint32_t, RenderTaskStream&) { gPlain->Draw(); }
void PlainDestroyHandler(BrenilRenderer*, uint32_t, RenderTaskStream&) { gPlain->Destroy(); }

void RunPlainQuads(benchmark::State& state, std::vector<QuadSpec> quads)
{
    UIRig rig;
    std::string error;
    if (!rig.Start(error))
    {
        state.SkipWithError(error.c_str());
        rig.Stop();
        return;
    }
    PlainUI plain;
    // Filled before any handler is queued and not changed afterwards, so the render thread reads
    // it without a lock.
    plain.Quads = std::move(quads);
    gPlain = &plain;
    gBrenilRenderer.BeginCall(PlainCreateHandler, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    auto drawPass = [] { gBrenilRenderer.BeginCall(PlainDrawHandler, 0, 0); };
    state.counters["covered"] = rig.CoveredShare(drawPass);
    for (auto _ : state)
        rig.Frame(drawPass);
    // The GL objects go while the renderer still runs, and the flush comes before the pointer is
    // cleared and plain leaves scope.
    gBrenilRenderer.BeginCall(PlainDestroyHandler, 0, 0);
    gBrenilRenderer.FlushTasks(true);
    gPlain = nullptr;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * int64_t(plain.Quads.size()));
    rig.Stop();
}

void BM_PlainGLES1000Quads(benchmark::State& state) { RunPlainQuads(state, GridSpecs()); }
BENCHMARK(BM_PlainGLES1000Quads)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

// Takes only the quads that show, already placed, so the difference to BM_UIHudRenderWalk includes
// the cost of walking the tree.
void BM_PlainGLESHudQuads(benchmark::State& state) { RunPlainQuads(state, HudVisibleSpecs()); }
BENCHMARK(BM_PlainGLESHudQuads)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- GetElementAt over 256 candidates ----------------------------------------

const int kCandidates = 256;
const int kPoints = 1024;

struct HitInput
{
    std::vector<SelectionCandidate> Candidates;
    std::vector<Vector> Points;
    HitInput()
    {
        // A fixed seed: both hit test benchmarks build their own HitInput and get the same
        // candidates and points.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kCandidates; ++i)
        {
            // Clockwise in clip space (y up), as the walk registers them.
            const float x = unit(random) * 1.8f - 1.0f, y = unit(random) * 1.8f - 1.0f;
            // x and y lie from -1 to 0.8 and the sizes from 0.05 to 0.25, so a quad may reach
            // slightly past the clip edge at 1.
            const float w = 0.05f + unit(random) * 0.2f, h = 0.05f + unit(random) * 0.2f;
            SelectionCandidate c;
            c.Corners[0] = Vector(x, y + h, 0.0f, 1.0f);
            c.Corners[1] = Vector(x + w, y + h, 0.0f, 1.0f);
            c.Corners[2] = Vector(x + w, y, 0.0f, 1.0f);
            c.Corners[3] = Vector(x, y, 0.0f, 1.0f);
            // Starts at 1, because an id of 0 means that nothing was hit.
            c.ElementId = i + 1;
            c.Flags = 0;
            Candidates.push_back(c);
        }
        // Points are fractions of the screen, 0 to 1, and not in clip space like the candidates.
        for (int i = 0; i < kPoints; ++i)
            Points.push_back(Vector(unit(random), unit(random), 0.0f, 1.0f));
    }
};

void BM_UIGetElementAt256(benchmark::State& state)
{
    const HitInput input;
    UIScreen* screen = new UIScreen();
    // input outlives the screen, so the pointer stays valid for all of the lookups.
    screen->SetSelectionCandidates(input.Candidates.data(), kCandidates);
    int64_t hits = 0;
    for (auto _ : state)
        for (const Vector& p : input.Points)
            hits += screen->GetElementAt(p) != 0;
    benchmark::DoNotOptimize(hits);
    screen->Release();
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_UIGetElementAt256);

// The same Moeller-Trumbore tests in a plain loop: ray (ox, oy, 0) along +z.
inline bool PlainHit(float ox, float oy, const Vector& a, const Vector& b, const Vector& c, float& t)
{
    const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    // p = d x e2 with d = (0, 0, 1)
    const float px = -e2y, py = e2x;
    // Positive only for corners clockwise with y up, and twice the triangle's area as seen along
    // z. A quad of 0.2 x 0.1 gives e1 = (0.2, 0), e2 = (0.2, -0.1) and det = 0.02; the reverse
    // order gives -0.02 and is rejected below, as are triangles seen edge on.
    const float det = e1x * px + e1y * py;
    if (det < 1e-6f)
        return false;
    const float inv = 1.0f / det;
    const float sx = ox - a.x, sy = oy - a.y, sz = -a.z;
    // u and v are the weights of b and c. The point is inside when neither is negative and their
    // sum is at most 1, so points on an edge count as hits.
    const float u = (sx * px + sy * py) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const float qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
    const float v = qz * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    // Distance along the ray, written only on a hit; a miss leaves the caller's value alone. For
    // candidates at z = 0 it is 0.
    t = (e2x * qx + e2y * qy + e2z * qz) * inv;
    return true;
}

void BM_PlainLoopHitTest256(benchmark::State& state)
{
    const HitInput input;
    int64_t hits = 0;
    for (auto _ : state)
        for (const Vector& p : input.Points)
        {
            // From screen fractions with y down to clip space with y up: (0.25, 0.25) becomes
            // (-0.5, 0.5).
            const float ox = 2.0f * p.x - 1.0f, oy = 1.0f - 2.0f * p.y;
            int32_t id = 0;
            float best = FLT_MAX, t = 0.0f;
            // There is no early exit, so all 256 candidates are tested and the last one hit in
            // list order gives the id. The second triangle is tested only when the first is
            // missed.
            for (const SelectionCandidate& c : input.Candidates)
                if (PlainHit(ox, oy, c.Corners[0], c.Corners[1], c.Corners[2], t) ||
                    PlainHit(ox, oy, c.Corners[0], c.Corners[2], c.Corners[3], t))
                {
                    id = c.ElementId;
                    best = t;
                }
            benchmark::DoNotOptimize(best);
            // Adds 1 for a point over at least one candidate, as the GetElementAt loop does, so
            // both do the same count.
            hits += id != 0;
        }
    benchmark::DoNotOptimize(hits);
    // An item is one point looked up, not one candidate tested: 1024 per iteration.
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PlainLoopHitTest256);
}  // namespace
