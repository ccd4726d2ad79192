/*
 * Keeps one list of OpenGL functions and builds code from it by passing in a macro X that is
 * applied to each row. GLFunctions expands the list into typed pointers, and LoadGLFunctions
 * expands it again to fill them, so a new row reaches both with no other edit. Device code then
 * calls through gl, which needs a successful load first. The member and load expansions leave the
 * argument column unused; it is there for an expansion that forwards a call. Every row but the
 * last must end in a backslash, or the list stops early.
 */
#pragma once
// The OpenGL entry points the device uses, called through one table so that a test can wrap every call
// (record it, then pass it on) without touching the driver. LoadGLFunctions fills the table from GLEW
// once a context is current; until then every entry is null.
#include <GL/glew.h>

// X(return type, name without the gl prefix, parameter list, argument list)
#define KV_GL_FUNCTIONS(X)                                                                                     \
    X(void, Enable, (GLenum cap), (cap))                                                                       \
    X(void, Disable, (GLenum cap), (cap))                                                                      \
    X(void, BlendFunc, (GLenum s, GLenum d), (s, d))                                                           \
    X(void, BlendFuncSeparate, (GLenum s, GLenum d, GLenum sa, GLenum da), (s, d, sa, da))                     \
    X(void, DepthMask, (GLboolean on), (on))                                                                   \
    X(void, DepthFunc, (GLenum f), (f))                                                                        \
    X(void, StencilFunc, (GLenum f, GLint ref, GLuint mask), (f, ref, mask))                                   \
    X(void, StencilOp, (GLenum sf, GLenum df, GLenum p), (sf, df, p))                                          \
    X(void, StencilMask, (GLuint mask), (mask))                                                                \
    X(void, StencilFuncSeparate, (GLenum face, GLenum f, GLint ref, GLuint mask), (face, f, ref, mask))       \
    X(void, StencilOpSeparate, (GLenum face, GLenum sf, GLenum df, GLenum p), (face, sf, df, p))              \
    X(void, StencilMaskSeparate, (GLenum face, GLuint mask), (face, mask))                                     \
    X(void, CullFace, (GLenum mode), (mode))                                                                   \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                            \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                   \
    X(void, Viewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                  \
    X(void, Scissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))                                   \
    X(void, ColorMaski, (GLuint i, GLboolean r, GLboolean g, GLboolean b, GLboolean a), (i, r, g, b, a))       \
    X(void, BindFramebuffer, (GLenum target, GLuint fb), (target, fb))                                         \
    X(void, ClearBufferfv, (GLenum buffer, GLint i, const GLfloat* v), (buffer, i, v))                         \
    X(void, ClearBufferiv, (GLenum buffer, GLint i, const GLint* v), (buffer, i, v))                           \
    X(void, ClearBufferfi, (GLenum buffer, GLint i, GLfloat d, GLint s), (buffer, i, d, s))                    \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei w, GLsizei h, GLenum f, GLenum t, void* p),                \
      (x, y, w, h, f, t, p))                                                                                   \
    X(void, BindBuffer, (GLenum target, GLuint name), (target, name))                                          \
    X(void, UseProgram, (GLuint program), (program))                                                           \
    X(void, BindTexture, (GLenum target, GLuint name), (target, name))                                         \
    X(void, ActiveTexture, (GLenum unit), (unit))                                                              \
    X(void, BindRenderbuffer, (GLenum target, GLuint name), (target, name))                                    \
    X(void, VertexAttribPointer, (GLuint i, GLint n, GLenum t, GLboolean norm, GLsizei stride, const void* p), \
      (i, n, t, norm, stride, p))                                                                              \
    X(void, EnableVertexAttribArray, (GLuint i), (i))                                                          \
    X(void, DisableVertexAttribArray, (GLuint i), (i))                                                         \
    X(void, VertexAttribDivisor, (GLuint i, GLuint d), (i, d))                                                 \
    X(void, VertexAttrib2f, (GLuint i, GLfloat x, GLfloat y), (i, x, y))                                       \
    X(void, VertexAttrib3fv, (GLuint i, const GLfloat* v), (i, v))                                             \
    X(void, VertexAttrib4f, (GLuint i, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (i, x, y, z, w))           \
    X(void, VertexAttrib4fv, (GLuint i, const GLfloat* v), (i, v))                                             \
    X(void, GenVertexArrays, (GLsizei n, GLuint* names), (n, names))                                           \
    X(void, BindVertexArray, (GLuint name), (name))                                                            \
    X(void, DeleteVertexArrays, (GLsizei n, const GLuint* names), (n, names))                                  \
    X(void, DrawElements, (GLenum mode, GLsizei n, GLenum type, const void* idx), (mode, n, type, idx))        \
    X(void, DrawElementsInstanced, (GLenum mode, GLsizei n, GLenum type, const void* idx, GLsizei inst),       \
      (mode, n, type, idx, inst))                                                                              \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei n), (mode, first, n))                               \
    X(void, DrawArraysInstanced, (GLenum mode, GLint first, GLsizei n, GLsizei inst), (mode, first, n, inst))  \
    X(void, GetIntegerv, (GLenum what, GLint* out), (what, out))                                               \
    X(void, GetFloatv, (GLenum what, GLfloat* out), (what, out))                                               \
    X(const GLubyte*, GetString, (GLenum what), (what))                                                        \
    X(void, Finish, (), ())                                                                                    \
    X(void, Flush, (), ())                                                                                     \
    X(void, BlitFramebuffer,                                                                                   \
      (GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1, GLbitfield m,   \
       GLenum f),                                                                                              \
      (sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, m, f))                                                          \
    X(void, CopyTexSubImage2D,                                                                                 \
      (GLenum t, GLint level, GLint xo, GLint yo, GLint x, GLint y, GLsizei w, GLsizei h),                     \
      (t, level, xo, yo, x, y, w, h))                                                                          \
    X(void, PixelStorei, (GLenum what, GLint value), (what, value))                                            \
    X(GLenum, GetError, (), ())

// A plain set of pointers with no behaviour of its own, so a single entry can be saved, replaced
// by a wrapper and put back later. The null initialisers are constants, which means the global
// table is already null before any run-time initialisation begins. Calling an entry that is still
// null is undefined behaviour, so the load must come before the first call. Member names drop the
// gl prefix because GLEW defines many prefixed names as macros, which would rewrite a member of
// the same name.
struct GLFunctions
{
// The row for Enable becomes void(GLAPIENTRY* Enable)(GLenum cap) = nullptr, which is then called
// as gl.Enable(cap). The parameter column carries its own parentheses for two reasons: they form
// the parameter list here, and they keep the commas inside from splitting the row into more macro
// arguments. An empty pair, as for Finish, declares a function without parameters. GLAPIENTRY is
// the calling convention of the driver's functions, so a wrapper stored in the table must be
// declared with it too.
#define KV_GL_MEMBER(ret, name, params, args) ret(GLAPIENTRY* name) params = nullptr;
    // Members appear in the order of the rows, and each expansion brings its own semicolon, so
    // none is needed here. Adding, removing or moving a row changes the layout of the struct, so
    // everything that includes this header has to be rebuilt together. The helper macro is dropped
    // right after use, while KV_GL_FUNCTIONS stays defined because the loader needs it. The name
    // column must match the OpenGL name without its prefix exactly, as the loader pastes gl in
    // front of it.
    KV_GL_FUNCTIONS(KV_GL_MEMBER)
#undef KV_GL_MEMBER
};

// The table the device calls through.
extern GLFunctions gl;

// Fills the table from GLEW (which must be initialised with a current context). Returns false, after
// reporting which entry point is missing, when the driver lacks one.
bool LoadGLFunctions();
