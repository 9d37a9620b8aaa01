// Stand-in for Metal on hosts without it, behind Engine/Graphics/MetalAPI.h.
//
// It is the only place that knows it is not Metal. Every encoder command is
// recorded and checked against the rules Metal's validation enforces (buffer
// offset alignment, bindings inside their buffer, a pipeline whose formats fit
// the pass, no draw without a pipeline); each breach logs one "Metal stand-in:"
// error and is counted. Buffers are plain memory read when a command buffer
// executes. Committed command buffers execute in commit order on the stand-in's
// own "GPU" thread, which then runs their completion handlers.
//
// With the replay on, the GPU thread also draws every executed pass with
// OpenGL ES on Mesa (the process's one EGL context, taken for each command
// buffer), keeping Metal's conventions: a viewport's origin is its top left
// corner, clip depth runs 0..1 and front faces are clockwise. Shaders are the
// game's own: a library function names its shader resource, whose source the
// shader manager builds. Written for OpenGL, they sample drawn textures in
// OpenGL's row order, bottom row first, which the replay keeps for every
// target, drawables too (the device says so, and what copies a drawn texture
// to the screen turns it over as on OpenGL); targets read back top row first.
// Not replayed: sRGB encoding (sRGB formats run in linear form, as the OpenGL
// ES device does on Mesa) and compressed or 10-bit textures, which sample as
// black.
#pragma once

#include "Engine/Graphics/MetalAPI.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MetalStandin
{
enum CommandKind : uint8_t
{
    CommandSetPipelineState,
    CommandSetDepthStencilState,
    CommandSetStencilReference,
    CommandSetCullMode,
    CommandSetViewport,
    CommandSetVertexBuffer,
    CommandSetFragmentBuffer,
    CommandSetFragmentTexture,
    CommandSetFragmentSampler,
    CommandDrawPrimitives,
    CommandDrawIndexedPrimitives,
};

// One recorded encoder command; fields a kind does not use stay 0.
struct Command
{
    CommandKind Kind;
    uint32_t Index = 0;   // buffer, texture or sampler index; primitive type of a draw
    uint64_t Offset = 0;  // buffer offset; index-buffer offset of an indexed draw
    uint32_t Start = 0;   // first vertex of a draw
    uint32_t Count = 0;   // vertex or index count of a draw; value of a state setting
    // The buffer, texture, sampler or state bound, held as the command buffer
    // holds it until completion.
    std::shared_ptr<void> Object;
};

// One render pass as it was encoded and committed.
struct RecordedPass
{
    uint32_t CommandBufferSerial = 0;  // 1 for the first command buffer made, then +1
    MetalAPI::PixelFormat ColorFormat = MetalAPI::PixelFormatInvalid;
    const void* ColorTarget = nullptr;
    MetalAPI::LoadAction ColorLoad = MetalAPI::LoadActionDontCare;
    float ClearColor[4] = {0, 0, 0, 0};
    std::vector<Command> Commands;
    // The attachments, held until the pass has executed.
    std::shared_ptr<MetalAPI::Texture> Color, Depth, Stencil;
    MetalAPI::LoadAction DepthLoad = MetalAPI::LoadActionDontCare;
    MetalAPI::LoadAction StencilLoad = MetalAPI::LoadActionDontCare;
    double ClearDepth = 1.0;
    uint32_t ClearStencil = 0;
};

// Validation errors since start or the last reset (any thread).
uint32_t GetViolationCount();
void ResetViolationCount();

// Passes are kept for tests only while recording is on (off at start).
void SetKeepRecordedPasses(bool keep);
// The passes of the command buffers executed since the last call, in order.
std::vector<RecordedPass> TakeRecordedPasses();

// Called on the GPU thread for every pass as it executes, before the command
// buffer's completion handlers: buffers then hold what the GPU reads.
void SetPassExecutionObserver(std::function<void(const RecordedPass&)> observer);
// Drawables presented by executed command buffers.
uint32_t GetPresentedDrawableCount();

// Holds the GPU thread before it executes its next command buffer, until
// released. Committed buffers queue up meanwhile.
void HoldGPUThread();
void ReleaseGPUThread();
// Returns once every command buffer committed so far has completed and its
// handlers have run. Not while the GPU thread is held.
void WaitUntilIdle();
// Number of command buffers committed and not yet completed.
uint32_t GetPendingCommandBufferCount();

// Layers hand out no drawable while this is off (on at start).
void SetDrawablesAvailable(bool available);
// Presents in step: the commit of every Nth command buffer that presents a
// drawable, counted from this call, returns only once the GPU thread has
// executed it and run the present hook (0: every commit returns at once, as
// at start). A frame writer that names its frames in the game's log sets it,
// so that the line of a written frame stands where its frame was presented.
void SetPresentsInStep(uint32_t every);
uint32_t GetPresentsInStep();
// Commits of presents in step waiting for the GPU thread right now.
uint32_t GetCommitsWaitingInStep();
// The default library lacks the function of this name (empty: none lacks).
void SetMissingFunction(const std::string& name);

// The text the stand-in gives when a pipeline lacks a function.
extern const char* const MissingFunctionError;

// Draws executed passes with OpenGL ES (off at start). While it is on, no
// other thread may hold the process's EGL context when a command buffer runs.
void SetReplayEnabled(bool enabled);
bool IsReplayEnabled();
// Called on the GPU thread for every drawable presented, once the passes
// before it have executed.
void SetPresentHook(std::function<void(MetalAPI::Texture* drawable)> hook);
// Called on the thread of a layer's NextDrawable that finds every drawable
// in use, as it begins to wait for one (null: none).
void SetDrawableWaitObserver(std::function<void()> observer);
// GPU thread, replay on: the texture's pixels as RGBA, top row first; false
// for a texture the replay has not drawn or cannot read.
bool ReadTexturePixels(MetalAPI::Texture* texture, std::vector<uint8_t>& rgba, uint32_t& width, uint32_t& height);
// The replay compiles the function from this GLSL text instead of the game's
// shader of its name (empty: the game's again).
void SetFunctionSource(const std::string& function, const std::string& source);
// Any thread, replay on: runs on the GPU thread between command buffers and
// waits for it (the GPU thread must not be held).
void RunOnGPUThread(std::function<void()> work);
}  // namespace MetalStandin
