// The thin layer between the OpenGL ES device and the graphics library: every
// GL call of the device goes through one of these functions, which counts it
// and forwards it unchanged. Extension entry points that the library does not
// export are looked up once through the platform when its context is made
// current; a missing one makes its call do nothing.
//
// Only the thread that holds the GL context calls these; the counters are
// that thread's too (read them after handing the context back, or on it).
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdint>

// return type, name without "gl", parameters, arguments
#define BR_GL_CORE_FUNCTIONS(X)                                                                                       \
    X(void, ActiveTexture, (GLenum texture), (texture))                                                                 \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                                           \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name))              \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                               \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))                                \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))                             \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                                            \
    X(void, BlendEquation, (GLenum mode), (mode))                                                                       \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                            \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage))  \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                                                        \
    X(void, Clear, (GLbitfield mask), (mask))                                                                           \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                     \
    X(void, ClearDepthf, (GLfloat d), (d))                                                                              \
    X(void, ClearStencil, (GLint s), (s))                                                                               \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                              \
    X(void, CompileShader, (GLuint shader), (shader))                                                                   \
    X(void, CompressedTexImage2D,                                                                                       \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,                  \
       GLsizei imageSize, const void* data),                                                                            \
      (target, level, internalformat, width, height, border, imageSize, data))                                          \
    X(GLuint, CreateProgram, (), ())                                                                                    \
    X(GLuint, CreateShader, (GLenum type), (type))                                                                      \
    X(void, CullFace, (GLenum mode), (mode))                                                                            \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                                            \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))                             \
    X(void, DeleteProgram, (GLuint program), (program))                                                                 \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))                          \
    X(void, DeleteShader, (GLuint shader), (shader))                                                                    \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                                         \
    X(void, DepthFunc, (GLenum func), (func))                                                                           \
    X(void, DepthMask, (GLboolean flag), (flag))                                                                        \
    X(void, Disable, (GLenum cap), (cap))                                                                               \
    X(void, DisableVertexAttribArray, (GLuint index), (index))                                                          \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                                \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), (mode, count, type, indices))  \
    X(void, Enable, (GLenum cap), (cap))                                                                                \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                                           \
    X(void, Finish, (), ())                                                                                             \
    X(void, FramebufferRenderbuffer, (GLenum target, GLenum attachment, GLenum rbtarget, GLuint renderbuffer),          \
      (target, attachment, rbtarget, renderbuffer))                                                                     \
    X(void, FramebufferTexture2D, (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),    \
      (target, attachment, textarget, texture, level))                                                                  \
    X(void, GenBuffers, (GLsizei n, GLuint* buffers), (n, buffers))                                                     \
    X(void, GenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers))                                      \
    X(void, GenRenderbuffers, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))                                   \
    X(void, GenTextures, (GLsizei n, GLuint* textures), (n, textures))                                                  \
    X(GLenum, GetError, (), ())                                                                                         \
    X(void, GetIntegerv, (GLenum pname, GLint* data), (pname, data))                                                    \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog),                     \
      (program, bufSize, length, infoLog))                                                                              \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint* params), (program, pname, params))                      \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog),                       \
      (shader, bufSize, length, infoLog))                                                                               \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint* params), (shader, pname, params))                         \
    X(void, GetShaderPrecisionFormat, (GLenum shadertype, GLenum precisiontype, GLint* range, GLint* precision),        \
      (shadertype, precisiontype, range, precision))                                                                    \
    X(const GLubyte*, GetString, (GLenum name), (name))                                                                 \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))                                 \
    X(void, LinkProgram, (GLuint program), (program))                                                                   \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                                   \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                            \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),     \
      (x, y, width, height, format, type, pixels))                                                                      \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),                 \
      (target, internalformat, width, height))                                                                          \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                          \
    X(void, ShaderSource, (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),             \
      (shader, count, string, length))                                                                                  \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                                      \
    X(void, StencilMask, (GLuint mask), (mask))                                                                         \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))                                 \
    X(void, TexImage2D,                                                                                                 \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format,    \
       GLenum type, const void* pixels),                                                                                \
      (target, level, internalformat, width, height, border, format, type, pixels))                                     \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))                          \
    X(void, Uniform1f, (GLint location, GLfloat v0), (location, v0))                                                    \
    X(void, Uniform1i, (GLint location, GLint v0), (location, v0))                                                      \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))                \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),               \
      (location, count, transpose, value))                                                                              \
    X(void, UseProgram, (GLuint program), (program))                                                                    \
    X(void, ValidateProgram, (GLuint program), (program))                                                               \
    X(void, VertexAttribPointer,                                                                                        \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),               \
      (index, size, type, normalized, stride, pointer))                                                                 \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// Extension entry points: return type, name, parameters, arguments, value when missing.
#define BR_GL_EXTENSION_FUNCTIONS(X)                                                                                  \
    X(void*, MapBufferRangeEXT, (GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access),                 \
      (target, offset, length, access), nullptr)                                                                        \
    X(void, FlushMappedBufferRangeEXT, (GLenum target, GLintptr offset, GLsizeiptr length), (target, offset, length), ) \
    X(GLboolean, UnmapBufferOES, (GLenum target), (target), GL_FALSE)                                                   \
    X(void, DiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments),                  \
      (target, numAttachments, attachments), )                                                                          \
    X(void, PushGroupMarkerEXT, (GLsizei length, const GLchar* marker), (length, marker), )                             \
    X(void, PopGroupMarkerEXT, (), (), )

namespace GL
{
// Ids double as indices into gCallCounts. They follow the order of the two lists, core functions
// first and extensions after them, so inserting an entry shifts the ids behind it. Refer to an id
// by its FUNCTION_ name, not by its number. FUNCTION_COUNT comes last, which makes it both the
// size of the counter table and the first value that is out of range.
enum Function : uint32_t
{
// The trailing dots let one macro serve both lists: a core entry passes four arguments, an
// extension entry passes a fifth, its value when missing. Only the name is used here. The comma at
// the end of each expansion separates the enumerators and also joins the core list to the
// extension list.
#define BR_GL_FUNCTION_ID(ret, name, params, args, ...) FUNCTION_##name,
    // ActiveTexture opens the core list and becomes FUNCTION_ActiveTexture = 0, AttachShader
    // becomes 1, and so on. MapBufferRangeEXT takes the number after Viewport, the last core
    // entry. A function added to either list gets its id, its counter and its wrapper without
    // further edits, since those are generated from the same lists.
    BR_GL_CORE_FUNCTIONS(BR_GL_FUNCTION_ID) BR_GL_EXTENSION_FUNCTIONS(BR_GL_FUNCTION_ID)
#undef BR_GL_FUNCTION_ID
    FUNCTION_COUNT
};

// Calls per function since the last reset.
extern uint32_t gCallCounts[FUNCTION_COUNT];
// Sets the whole table to zero, extension counters included. Calling it at the start of a span of
// work and reading the counts at its end gives the calls of that span. The counters are plain
// 32-bit integers without locking, so a reset has to happen on the thread that makes the GL calls,
// or while that thread makes none.
void ResetCallCounts();
// Returns the count of one function, or 0 for a value at or above FUNCTION_COUNT. The count
// includes calls of an extension function that did nothing because its entry point was missing, so
// a number above zero does not prove that the library was reached.
uint32_t GetCallCount(Function function);
// Every counted call since the last reset.
uint32_t GetTotalCallCount();

// Looks the extension entry points up through the platform's resolver.
typedef void* (*ProcAddressResolver)(const char* name);
// Call it with the context current and before relying on an extension wrapper; until then the
// pointers are null and the wrappers return their missing values. The resolver is asked for the
// full name, for example "glUnmapBufferOES". Calling it again replaces each pointer, also with
// null when the new lookup finds nothing, so no entry point of an earlier context stays behind. A
// null resolver clears the whole set.
void LoadExtensionFunctions(ProcAddressResolver resolver);
// Whether an extension entry point was found.
bool HasFunction(Function function);

// BindTexture, for example, becomes an inline GL::BindTexture(target, texture) that raises
// gCallCounts[FUNCTION_BindTexture] and returns glBindTexture(target, texture). Both the parameter
// list and the argument list carry their own parentheses in the table, which is why none appear
// here. Returning the call also works for void functions, because C++ allows a void function to
// return a void expression. No error is read after the call: glGetError is reached only when a
// caller uses GL::GetError, and that call is counted like the others.
#define BR_GL_CORE_WRAPPER(ret, name, params, args)                                                                   \
    inline ret name params                                                                                              \
    {                                                                                                                   \
        ++gCallCounts[FUNCTION_##name];                                                                                 \
        return gl##name args;                                                                                           \
    }
// The expansion has to come after the ids and the counter table, which the bodies name. The
// functions are inline because each source file that includes this header gets its own copy of the
// definition. They share their names with the GL functions minus the prefix and live in namespace
// GL, so a call written with the gl prefix still compiles but bypasses the counters; write
// GL::Clear, not glClear.
BR_GL_CORE_FUNCTIONS(BR_GL_CORE_WRAPPER)
#undef BR_GL_CORE_WRAPPER

namespace Extension
{
// Declares a function pointer type and a pointer for each extension entry. GL_APIENTRY gives the
// type the calling convention the GL library uses, which matters on platforms where it differs
// from the compiler's default. The pointers are only declared here; their single definition, with
// null as the starting value, comes from the same list in the source file. The missing value plays
// no part in this step.
#define BR_GL_EXTENSION_POINTER(ret, name, params, args, missing) \
    typedef ret(GL_APIENTRY* name##Function) params;               \
    extern name##Function name;
// The nested namespace lets a pointer and its wrapper share one name:
// GL::Extension::UnmapBufferOES is the pointer, GL::UnmapBufferOES the counted function. Code that
// calls through the pointer directly skips both the counter and the null test, so device code
// should use the wrapper.
BR_GL_EXTENSION_FUNCTIONS(BR_GL_EXTENSION_POINTER)
#undef BR_GL_EXTENSION_POINTER
}  // namespace Extension

// The count rises before the pointer is tested, so a call that finds no entry point is counted
// too. The fifth table column is what the caller then gets: nullptr from MapBufferRangeEXT,
// GL_FALSE from UnmapBufferOES. For void functions the column is empty, and the line expands to a
// plain return.
#define BR_GL_EXTENSION_WRAPPER(ret, name, params, args, missing)                                                     \
    inline ret name params                                                                                              \
    {                                                                                                                   \
        ++gCallCounts[FUNCTION_##name];                                                                                 \
        if (!Extension::name)                                                                                           \
            return missing;                                                                                             \
        return Extension::name args;                                                                                    \
    }
// A missing function fails quietly, so a caller that depends on its effect has to ask HasFunction
// first or look at the result. A null from MapBufferRangeEXT, for instance, can mean a missing
// entry point as well as a failed mapping, and no GL error is raised in the first case. Markers
// and framebuffer discards are hints whose absence leaves the picture as it is, so they can be
// called without asking. The pointer is tested on each call, which means that a later
// LoadExtensionFunctions takes effect at once.
BR_GL_EXTENSION_FUNCTIONS(BR_GL_EXTENSION_WRAPPER)
#undef BR_GL_EXTENSION_WRAPPER
}  // namespace GL
