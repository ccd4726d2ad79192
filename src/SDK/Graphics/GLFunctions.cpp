/*
 * Fills the shared table by expanding the function list once more, one assignment and null check
 * per row.
 */
#include "SDK/Graphics/GLFunctions.h"
#include "SDK/utils/Debug.h"

GLFunctions gl;

bool LoadGLFunctions()
{
    // A missing entry clears this but does not stop the loop of rows, so one run reports them all
    // and still fills the rest.
    bool complete = true;
#define KV_GL_LOAD(ret, name, params, args)                                                                   \
    gl.name = gl##name;                                                                                        \
    if (!gl.name)                                                                                              \
    {                                                                                                          \
        DebugLog("\nMissing OpenGL entry point gl%s", #name);                                                 \
        complete = false;                                                                                      \
    }
    KV_GL_FUNCTIONS(KV_GL_LOAD)
#undef KV_GL_LOAD
    return complete;
}
