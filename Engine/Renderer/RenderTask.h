// Render tasks: the wire format between the game thread and the render thread.
// A task is a u32 opcode at a 4-byte-aligned offset of a task chunk, followed
// at once by its packed little-endian payload. Pointers travel as u64.
#pragma once

#include <cstdint>
#include <cstring>

class BrenilRenderer;

enum RenderTaskOpcode : uint32_t
{
    RENDERTASK_END_OF_CHUNK = 0,
    RENDERTASK_END_OF_CHUNK_SYNC = 1,
    RENDERTASK_INIT_DEVICE = 2,
    RENDERTASK_CREATE_DEVICE_STATES = 3,
    RENDERTASK_RELEASE_DEVICE_STATES = 4,
    RENDERTASK_CLOSE_DEVICE = 5,
    RENDERTASK_CHANGE_SCREEN_LAYOUT = 6,
    RENDERTASK_CREATE_SUBDIVISION_GRID = 7,
    RENDERTASK_SET_SUBDIVISION_GRID_PARAMETERS = 8,
    RENDERTASK_SYNC_POINT = 9,
    RENDERTASK_SET_GAME_DELEGATE = 10,
    RENDERTASK_RELEASE_RENDER_TARGETS = 11,
    RENDERTASK_RECREATE_RENDER_TARGETS = 12,
    RENDERTASK_SET_LOADING_SCREEN = 13,
    RENDERTASK_SET_OPTION_14 = 14,
    RENDERTASK_ENABLE_FRONT_TO_BACK_SORTING = 15,
    RENDERTASK_RESET_SHADER_STATE = 16,
    RENDERTASK_SET_FRAME_PARAMETERS = 17,
    RENDERTASK_BEGIN_SCENE = 18,
    RENDERTASK_END_SCENE = 19,
    RENDERTASK_SET_RENDER_LAYER_MASK = 20,
    RENDERTASK_SET_TECHNIQUE_ENABLED = 21,
    RENDERTASK_SET_OUTLINE_PARAMETERS = 22,
    RENDERTASK_RUN_POSTPROCESS = 23,
    RENDERTASK_RENDER_SHADOW_MAP = 24,
    RENDERTASK_RENDER_CASCADED_SHADOW_MAPS = 25,
    RENDERTASK_SET_BRIGHTNESS = 26,
    RENDERTASK_SET_CAMERA = 27,
    RENDERTASK_SET_VIEWPORT_PARAMETERS = 28,
    RENDERTASK_SET_CAMERA_SCALE = 29,
    RENDERTASK_SET_VISUALIZATION_MODE = 30,
    RENDERTASK_SET_OPTION_31 = 31,
    RENDERTASK_PRESENT = 32,
    RENDERTASK_SLEEP = 33,
    RENDERTASK_SCHEDULE_FRAME = 34,
    RENDERTASK_RESERVED_35 = 35,
    RENDERTASK_RESERVED_36 = 36,
    RENDERTASK_RESERVED_37 = 37,
    RENDERTASK_DRAW_TEXT = 38,
    RENDERTASK_ADD_VISIBLE_LIGHT = 39,
    RENDERTASK_CALL = 40,
    RENDERTASK_BEGIN_GATHERING = 41,
    RENDERTASK_RENDER_GATHERED = 42,
    RENDERTASK_DELETE_OBJECT = 43,
    RENDERTASK_RUN_JOB = 44,
    // 45 has no constant: the first unknown value.
    RENDERTASK_EFFECTS_END = 46,
    RENDERTASK_RESERVED_47 = 47,
    RENDERTASK_DEBUG_BOX = 48,
    RENDERTASK_DEBUG_BOX_EX = 49,
    RENDERTASK_DEBUG_SPHERE = 50,
    RENDERTASK_DEBUG_SOLID_SPHERE = 51,
    RENDERTASK_DEBUG_POINT_LIGHT = 52,
    RENDERTASK_DEBUG_SPOT_LIGHT = 53,
    RENDERTASK_DEBUG_TUBE_LIGHT = 54,
    RENDERTASK_DEBUG_LIGHT_MARKER = 55,
    RENDERTASK_DEBUG_AXES = 56,
    RENDERTASK_DEBUG_GRID = 57,
    RENDERTASK_DEBUG_FLAG = 58,
    RENDERTASK_RENDER_MESH_INSTANCE = 59,
    RENDERTASK_RENDER_MESH_INSTANCE_SKINNED = 60,
    RENDERTASK_RENDER_MESH_TEMPLATE = 61,
    RENDERTASK_RENDER_MESH_TEMPLATE_SKINNED = 62,
    RENDERTASK_RENDER_PARTICLE_SYSTEM = 63,
    RENDERTASK_REGISTER_RENDER_OBJECT = 64,
    RENDERTASK_RESERVED_65 = 65,
    RENDERTASK_NOP = 66,
    RENDERTASK_COUNT = 67
};

// Sizes of the stream.
enum : uint32_t
{
    RENDERTASK_CHUNK_MESSAGE = 9,     // queue message type of a task chunk
    RENDERTASK_CHUNK_SIZE = 4096,     // payload bytes reserved per chunk
    RENDERTASK_MAX_PAYLOAD = 4088,    // opcode and terminator must fit beside it
    RENDERTASK_CALL_HEADER = 20,      // u64 handler, u64 adjustment, u32 argument
    RENDERTASK_BONE_MATRIX_SIZE = 48, // three rows of four floats
    RENDERTASK_BONE_SLACK = 16,       // alignment padding plus the rest, per skinned task
    RENDERTASK_MESH_INSTANCE_SIZE = 193,
    RENDERTASK_MESH_TEMPLATE_SIZE = 88,
    RENDERTASK_SCREEN_LAYOUT_SIZE = 104,
    RENDERTASK_OUTLINE_PARAMS_SIZE = 40,
    RENDERTASK_DRAW_TEXT_HEADER = 97,
};

// Largest bone palettes that fit one chunk (render tasks 60 and 62).
enum : uint32_t
{
    RENDERTASK_MAX_INSTANCE_BONES = (RENDERTASK_MAX_PAYLOAD - RENDERTASK_MESH_INSTANCE_SIZE - RENDERTASK_BONE_SLACK) /
                                    RENDERTASK_BONE_MATRIX_SIZE,  // 80
    RENDERTASK_MAX_TEMPLATE_BONES = (RENDERTASK_MAX_PAYLOAD - RENDERTASK_MESH_TEMPLATE_SIZE - RENDERTASK_BONE_SLACK) /
                                    RENDERTASK_BONE_MATRIX_SIZE,  // 83
};

// Payload bytes of an opcode with a fixed payload; RENDERTASK_SIZE_VARIABLE for
// 37, 38, 40, 60 and 62, RENDERTASK_SIZE_UNKNOWN for 45 and values above 66.
enum : int32_t
{
    RENDERTASK_SIZE_VARIABLE = -1,
    RENDERTASK_SIZE_UNKNOWN = -2,
};
int32_t GetRenderTaskPayloadSize(uint32_t opcode);

// Bounded reader of one task chunk on the render thread. A read past the end
// reads nothing, marks the stream failed and leaves the cursor where it was;
// the dispatcher then abandons the chunk.
class RenderTaskStream
{
public:
    RenderTaskStream(const uint8_t* data, uint32_t length) : Base(data), Cursor(data), End(data + length) {}

    bool Read(void* destination, uint32_t length)
    {
        if (!Require(length))
            return false;
        std::memcpy(destination, Cursor, length);
        Cursor += length;
        return true;
    }
    template <class T>
    bool Read(T& value)
    {
        return Read(&value, sizeof(T));
    }
    template <class T>
    T Get()
    {
        T value{};
        Read(&value, sizeof(T));
        return value;
    }
    bool GetBool() { return Get<uint8_t>() != 0; }
    template <class T>
    T* GetPointer()
    {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(Get<uint64_t>()));
    }
    // The next `length` bytes in place (unaligned), or null.
    const uint8_t* Take(uint32_t length)
    {
        if (!Require(length))
            return nullptr;
        const uint8_t* at = Cursor;
        Cursor += length;
        return at;
    }
    bool Skip(uint32_t length) { return Take(length) != nullptr || length == 0; }
    // Pads to the next multiple of 4 or 16 from the start of the chunk; the
    // writer pads the same offsets. Returns the bytes skipped.
    uint32_t AlignTo4() { return AlignTo(4); }
    uint32_t AlignTo16() { return AlignTo(16); }

    uint32_t GetOffset() const { return static_cast<uint32_t>(Cursor - Base); }
    uint32_t GetRemaining() const { return static_cast<uint32_t>(End - Cursor); }
    const uint8_t* GetCursor() const { return Cursor; }
    bool HasFailed() const { return Failed; }
    void Fail() { Failed = true; }

private:
    bool Require(uint32_t length)
    {
        if (Failed || static_cast<uint32_t>(End - Cursor) < length)
        {
            Failed = true;
            return false;
        }
        return true;
    }
    uint32_t AlignTo(uint32_t alignment)
    {
        const uint32_t pad = (alignment - (GetOffset() & (alignment - 1))) & (alignment - 1);
        if (pad > GetRemaining())
        {
            // A chunk may end without padding before its last word.
            Cursor = End;
            return pad;
        }
        Cursor += pad;
        return pad;
    }

    const uint8_t* Base;
    const uint8_t* Cursor;
    const uint8_t* End;
    bool Failed = false;
};

// Sequential writer of one task's payload into the open chunk. A refused task
// (null position) writes nothing.
class RenderTaskWriter
{
public:
    RenderTaskWriter(uint8_t* chunkBase, uint8_t* position) : Base(chunkBase), Cursor(position) {}

    bool IsValid() const { return Cursor != nullptr; }
    RenderTaskWriter& PutBytes(const void* data, uint32_t length)
    {
        if (Cursor && length)
        {
            std::memcpy(Cursor, data, length);
            Cursor += length;
        }
        return *this;
    }
    template <class T>
    RenderTaskWriter& Put(const T& value)
    {
        return PutBytes(&value, sizeof(T));
    }
    RenderTaskWriter& PutBool(bool value) { return Put<uint8_t>(value ? 1 : 0); }
    RenderTaskWriter& PutPointer(const void* pointer)
    {
        return Put<uint64_t>(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer)));
    }
    // Slack bytes that the reader skips; written as zeros.
    RenderTaskWriter& Skip(uint32_t length)
    {
        if (Cursor)
        {
            std::memset(Cursor, 0, length);
            Cursor += length;
        }
        return *this;
    }
    // Pads to the next 16-byte offset from the start of the chunk.
    uint32_t AlignTo16()
    {
        if (!Cursor)
            return 0;
        const uint32_t pad = (16u - (static_cast<uint32_t>(Cursor - Base) & 15u)) & 15u;
        std::memset(Cursor, 0, pad);
        Cursor += pad;
        return pad;
    }
    uint8_t* GetCursor() const { return Cursor; }

private:
    uint8_t* Base;
    uint8_t* Cursor;
};

// The handler of a deferred call (render task 40, the creation queue's call
// entries): runs on the render thread with the 32-bit argument and reads its
// own payload from the stream, exactly as its sender wrote it.
typedef void (*RenderTaskCallHandler)(BrenilRenderer* renderer, uint32_t argument, RenderTaskStream& stream);
