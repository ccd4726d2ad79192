#pragma once
// Wraps every entry of the device's GL function table: each call is written to a log as
// "Name(arg, arg, ...)" and then passed on to the driver. GL enums are printed in hexadecimal.
#include "SDK/Graphics/GLFunctions.h"

#include <sstream>
#include <string>
#include <vector>

class GLRecorder
{
public:
    GLRecorder();  // installs the wrappers
    ~GLRecorder(); // restores the real table

    // The calls since the last Take (or since construction), oldest first.
    std::vector<std::string> Take();
    void Clear() { Log().clear(); }

    static std::vector<std::string>& Log();
    static GLFunctions& Real();

private:
    GLFunctions m_saved;
};

namespace glrec
{
inline void Put(std::ostringstream& out, const void* p) { out << (p ? "ptr" : "null"); }
inline void Put(std::ostringstream& out, float v) { out << v; }
inline void Put(std::ostringstream& out, unsigned char v) { out << static_cast<int>(v); }
inline void Put(std::ostringstream& out, int v) { out << v; }
inline void Put(std::ostringstream& out, unsigned v) { out << "0x" << std::hex << v << std::dec; }
template <typename T>
void Put(std::ostringstream& out, T* p)
{
    Put(out, static_cast<const void*>(p));
}

template <typename... Args>
std::string Format(const char* name, Args... args)
{
    std::ostringstream out;
    out << name << "(";
    bool first = true;
    ((out << (first ? "" : ", "), Put(out, args), first = false), ...);
    out << ")";
    return out.str();
}
}

inline std::vector<std::string>& GLRecorder::Log()
{
    static std::vector<std::string> log;
    return log;
}

inline GLFunctions& GLRecorder::Real()
{
    static GLFunctions real;
    return real;
}

namespace glrec
{
#define KV_GL_RECORD(ret, name, params, args)                                                                 \
    inline ret Record##name params                                                                                    \
    {                                                                                                          \
        GLRecorder::Log().push_back(glrec::Format(#name KV_GL_RECORD_ARGS args));                             \
        return GLRecorder::Real().name args;                                                                   \
    }
#define KV_GL_RECORD_ARGS(...) __VA_OPT__(, ) __VA_ARGS__
KV_GL_FUNCTIONS(KV_GL_RECORD)
#undef KV_GL_RECORD
}

inline GLRecorder::GLRecorder() : m_saved(gl)
{
    Real() = gl;
    Log().clear();
#define KV_GL_INSTALL(ret, name, params, args) gl.name = glrec::Record##name;
    KV_GL_FUNCTIONS(KV_GL_INSTALL)
#undef KV_GL_INSTALL
}

inline GLRecorder::~GLRecorder() { gl = m_saved; }

inline std::vector<std::string> GLRecorder::Take()
{
    std::vector<std::string> calls;
    calls.swap(Log());
    return calls;
}
