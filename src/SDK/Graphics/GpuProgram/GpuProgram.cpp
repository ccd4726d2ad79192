/*
 * Builds GLSL programs from cached or composed shader texts and keeps their uniforms up to date.
 * Both creation functions end in the same steps: compile two stages, link, look up locations, bind
 * the uniform blocks. CreateGpuProgram runs them at once, while CreateGpuProgramLinkLater stores
 * the inputs in a DeferredLink that FinishLink consumes on first use. For drawing, Use makes the
 * program current, then CommitUniforms compares change counters and uploads what moved. The static
 * s_current mirrors the program current in GL, and the file-level shader body and counters are
 * shared by all programs.
 */
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/ShaderCache.h"
#include "SDK/Graphics/GLFunctions.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/utils/Debug.h"

#include <GL/glew.h>
#include <cstdio>
#include <cstring>
#include <vector>

// The index in this table is the attribute location, so the order must agree with the vertex
// layouts and with kInstanceAttribMask: att_inst0 to att_inst3 sit at 7 to 10, which are the bits
// of 0x780.
const char* const kVertexAttributeNames[VA_COUNT] = {"att_pos",   "att_nor",   "att_col",   "att_uv0",  "att_uv1",
                                                     "att_tan",   "att_binor", "att_inst0", "att_inst1", "att_inst2",
                                                     "att_inst3", "att_boneI", "att_boneW"};

namespace
{
// Goes first in every composed text because GLSL accepts #version only ahead of other code. The
// empty precision macros and the texture aliases let a body written with the older names compile
// as version 140.
const char kGpuPreamble[] = "#version 140 \n#define USE_GL300\n#define lowp \n#define mediump \n#define highp \n"
                            "#define texture2D texture\n#define textureCube texture\n#define texture2DLod textureLod\n"
                            "#define OGLPC\n";

// What composed programs draw with until a body is set: position through the frame's projection-view
// and the object rows of the parameters, an optional texture and vertex colour, the colour parameter.
const char kGpuDefaultBody[] = R"(
#if NUM_PARAM > 0
uniform vec4 param[NUM_PARAM];
#endif
struct FrameBlock { vec4 pvMatT[4]; vec4 camPos; vec4 playerBB; };
uniform FrameBlock frame;
#ifdef VERT_SHADER
in vec4 att_pos;
in vec4 att_col;
in vec2 att_uv0;
out vec4 v_col;
out vec2 v_uv;
void main()
{
    vec4 p = vec4(att_pos.xyz, 1.0);
#if NUM_PARAM >= 4
    p = vec4(dot(param[0], p), dot(param[1], p), dot(param[2], p), 1.0);
#endif
    gl_Position = vec4(dot(frame.pvMatT[0], p), dot(frame.pvMatT[1], p), dot(frame.pvMatT[2], p), dot(frame.pvMatT[3], p));
#ifdef USE_COLOR
    v_col = att_col;
#else
    v_col = vec4(1.0);
#endif
    v_uv = att_uv0;
}
#else
uniform sampler2D tex0;
in vec4 v_col;
in vec2 v_uv;
out vec4 FragColor;
void main()
{
    vec4 c = v_col;
#if NUM_PARAM > 0
    c *= param[NUM_PARAM - 1];
#endif
#ifdef USE_TEX
    c *= texture(tex0, v_uv);
#endif
    FragColor = c;
}
#endif
)";

std::string g_gpuShaderBody;
GpuProgramCounters g_gpuCounters;
// Kept apart from the string so that a body set to an empty text still counts as set and does not
// bring back the default one.
bool g_gpuShaderBodySet = false;

// A plain substring test, so "#USE_BONES" is also found in "#USE_BONES 4". A null text contains
// nothing.
bool GpuContains(const char* text, const char* word) { return text && strstr(text, word) != nullptr; }

// The object is a shader or a program name, and isShader must say which, since GL has separate
// queries for the two.
void GpuLogInfo(bool isShader, uint32_t object, const char* what)
{
    GLint length = 0;
    if (isShader)
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    // The zero fill keeps the buffer printable when GL has no message: a length of 0 gives two
    // zero bytes, logged as an empty string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1) + 1, '\0');
    if (length > 0)
    {
        if (isShader)
            glGetShaderInfoLog(object, length, nullptr, log.data());
        else
            glGetProgramInfoLog(object, length, nullptr, log.data());
    }
    DebugLog("\n%s failed: %s", what, log.data());
}

// Compiles one stage; 0 (after logging the compiler's message) when it does not compile.
uint32_t GpuCompileStage(GLenum type, const std::string& text)
{
    // The caller owns the returned shader and has to delete it, also when the other stage of the
    // pair fails.
    const uint32_t shader = glCreateShader(type);
    if (!shader)
        return 0;
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        GpuLogInfo(true, shader, type == GL_VERTEX_SHADER ? "Vertex shader compile" : "Fragment shader compile");
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Sends one block member if its counter differs from the value this program last saw. The test is
// for inequality, not for greater, so a counter that wraps around still triggers an upload. As
// seen starts at 0, a counter still at 0 counts as sent. glUniform4fv writes to the program
// current in GL, so the owner of the location must be current by then.
void GpuUpload(int32_t location, int32_t vec4Count, const void* data, uint32_t& seen, uint32_t counter)
{
    if (counter == seen)
        return;
    // Updated even when the uniform is inactive (location -1), so an unused member is not examined
    // again until its next change.
    seen = counter;
    if (location >= 0 && vec4Count > 0)
        glUniform4fv(location, vec4Count, static_cast<const GLfloat*>(data));
}
}

// The blocks a program binds once linked, chosen when it is created.
struct GpuBlockChoice
{
    SceneData* scene = nullptr; // null without a device
    FrameData* frame = nullptr;
    CSMData* csm = nullptr; // null without a renderer
    int32_t paramCount = 0;
    // Null asks BindBlocks to make a block of paramCount elements that the program owns.
    UniformData<Vector4>* paramBlock = nullptr;
    UniformData<Matrix3x4>* boneBlock = nullptr;
    // Set when the third define string asks for skinning. It matters when no bone block was given:
    // the program then gets one of its own.
    bool skinDefine = false;
    bool builtInBody = false;
};

// GpuProgram names this struct as a friend, which is what lets BindBlocks fill the protected
// binding pointers from outside the class.
struct GpuProgramFactory
{
    static void BindBlocks(GpuProgramOGL* program, const GpuBlockChoice& choice);
};

GpuProgramCounters& GetGpuProgramCounters() { return g_gpuCounters; }

// The text is copied, so the caller may free its buffer. Texts composed earlier do not change, and
// a pointer obtained from GetShaderBody before this call must no longer be used.
void SetShaderBody(const char* body)
{
    g_gpuShaderBodySet = body != nullptr;
    g_gpuShaderBody = body ? body : "";
}

const char* GetShaderBody() { return g_gpuShaderBodySet ? g_gpuShaderBody.c_str() : kGpuDefaultBody; }

// Cuts the text at each '#'. For "#A#B 2" the first round finds the next '#' at index 2 and copies
// one character, "A"; the second finds none and copies the remaining three, "B 2". A value can
// therefore not contain a '#' itself.
std::string ExpandDefines(const char* text)
{
    std::string out;
    if (!text)
        return out;
    const char* p = strchr(text, '#');
    while (p)
    {
        const char* next = strchr(p + 1, '#');
        const size_t length = next ? static_cast<size_t>(next - (p + 1)) : strlen(p + 1);
        out += "#define ";
        out.append(p + 1, length);
        out += '\n';
        p = next;
    }
    return out;
}

// Nothing is put between the parts, so each needs its own leading '#': "#A" and "#B" give two
// defines, but "#A" and "B" give the single define AB.
std::string ConcatDefines(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f)
{
    std::string out;
    for (const char* part : {a, b, c, d, e, f})
        if (part)
            out += part;
    return out;
}

std::string ComposeShaderText(ShaderStage stage, int32_t paramCount, int32_t maxBones, const char* const defines[4],
                              const char* body)
{
    // Everything the body tests with #if or #ifdef has to be defined ahead of it, so the body is
    // appended last.
    std::string text = kGpuPreamble;
    text += stage == SHADER_STAGE_VERTEX ? "#define VERT_SHADER\n" : "#define FRAG_SHADER\n";
    // Two integers of up to 11 characters with their fixed text take 60 characters and the
    // terminator, so 96 bytes cannot be overrun.
    char counts[96];
    snprintf(counts, sizeof(counts), "#define NUM_PARAM %d\n#define MAX_BONES %d\n", paramCount, maxBones);
    text += counts;
    for (int i = 0; i < 4; ++i)
        text += ExpandDefines(defines[i]);
    if (body)
        text += body;
    return text;
}

// --- GpuProgram ----------------------------------------------------------------------------------------

GpuProgram::~GpuProgram()
{
    // Without this, GetCurrent would return a deleted program, and Link would try to restore it.
    if (s_current == this)
        s_current = nullptr;
    // The block hangs off the binding, so it goes before the binding is deleted below. Blocks
    // passed in by the caller, and the scene, frame and shadow blocks of the device, are left
    // alone; just the small binding structs are freed.
    if (m_param && m_param->owned)
        delete m_param->block;
    if (m_bones && m_bones->owned)
        delete m_bones->block;
    delete m_scene;
    delete m_frame;
    delete m_param;
    delete m_bones;
    delete m_csm;
}

// What a program made on first use keeps until then: the texts of its stages (the shader cache's, or
// composed when it was created), what to compose should the cache's not compile, and the blocks to bind.
struct GpuProgramOGL::DeferredLink
{
    std::string texts[2];
    bool fromCache = false;
    int32_t paramCount = 0;
    int32_t maxBones = kDefaultMaxBones;
    // Copies, since the caller's strings may be gone by the first use. hasDefine keeps a null
    // define distinct from an empty one.
    std::string defines[4];
    bool hasDefine[4] = {false, false, false, false};
    GpuBlockChoice blocks;
};

// Both stages must already be attached to programName, because the link happens right here.
GpuProgramOGL::GpuProgramOGL(uint32_t programName) : GpuProgram(programName) { Link(true); }

// Takes ownership of later: FinishLink deletes it, or the destructor does if the program was never
// used.
GpuProgramOGL::GpuProgramOGL(uint32_t programName, DeferredLink* later) : GpuProgram(programName), m_later(later)
{
    m_linkPending = true;
}

void GpuProgramOGL::Link(bool leaveCurrent)
{
    // Name bindings take effect at the next link, so these and the output bindings below must come
    // before glLinkProgram. Names the shaders do not use are ignored.
    for (int i = 0; i < VA_COUNT; ++i)
        glBindAttribLocation(m_program, static_cast<GLuint>(i), kVertexAttributeNames[i]);
    glBindFragDataLocation(m_program, 0, "FragColor");
    glBindFragDataLocation(m_program, 1, "FragColor2");
    glBindFragDataLocation(m_program, 2, "FragColor3");
    glLinkProgram(m_program);
    GLint ok = GL_FALSE;
    glGetProgramiv(m_program, GL_LINK_STATUS, &ok);
    m_linked = ok == GL_TRUE;
    if (!m_linked)
    {
        // Returning here leaves the masks at 0 and the current program untouched.
        GpuLogInfo(false, m_program, "Program link");
        return;
    }
    // An attribute the linker dropped reports -1 and stays out of the mask. With att_pos, att_uv0
    // and the four instance attributes in use, the full mask is 0x789 with highest location 10;
    // without the instance bits it is 0x009 with highest location 3.
    for (int i = 0; i < VA_COUNT; ++i)
        if (glGetAttribLocation(m_program, kVertexAttributeNames[i]) >= 0)
            m_fullMask |= 1u << i;
    m_maskNoInstance = m_fullMask & ~kInstanceAttribMask;
    // An empty mask gives 0, the same result as a mask with just location 0.
    auto highestBit = [](uint32_t mask) {
        uint32_t highest = 0;
        for (uint32_t i = 0; i < 32; ++i)
            if (mask & (1u << i))
                highest = i;
        return highest;
    };
    m_highestFull = highestBit(m_fullMask);
    m_highestNoInstance = highestBit(m_maskNoInstance);
    m_activeMask = m_fullMask;
    m_activeHighest = m_highestFull;
    // A link on first use happens in the middle of someone's drawing: the program current before it (and
    // the attributes the device set up for it) must still be current after it.
    GpuProgram* previous = s_current;
    // glUniform1i acts on the current program, so the sampler units below can be set only after
    // this switch.
    gl.UseProgram(m_program);
    s_current = this;
    if (leaveCurrent)
        if (Graphics* device = Graphics::GetInstance())
            device->SetProgramAttributes(m_activeMask, m_activeHighest);
    for (int i = 0; i < 16; ++i)
    {
        char name[8];
        snprintf(name, sizeof(name), "tex%d", i);
        const GLint location = glGetUniformLocation(m_program, name);
        // Sampler units are program state that persists, so setting them once per link is enough.
        if (location >= 0)
            glUniform1i(location, i);
    }
    if (!leaveCurrent)
    {
        // The previous program became current after its own link, so GetName does not start
        // another link here.
        gl.UseProgram(previous ? previous->GetName() : 0);
        s_current = previous;
    }
}

void GpuProgramOGL::FinishLink()
{
    // Cleared first because BindBlocks below calls GetUniform, whose EnsureLinked would otherwise
    // enter this method again.
    m_linkPending = false;
    // From here this method owns the data, and both exits below delete it.
    DeferredLink* later = m_later;
    m_later = nullptr;
    if (!later)
        return;
    ++g_gpuCounters.linkedLater;
    // These pointers reach into later, so they are valid until it is deleted.
    const char* defines[4];
    for (int i = 0; i < 4; ++i)
        defines[i] = later->hasDefine[i] ? later->defines[i].c_str() : nullptr;
    uint32_t shaders[2] = {GpuCompileStage(GL_VERTEX_SHADER, later->texts[0]),
                           GpuCompileStage(GL_FRAGMENT_SHADER, later->texts[1])};
    bool fromCache = later->fromCache;
    // Composed texts get no second try. If one cached stage compiled and the other did not, both
    // are dropped, so that the pair comes from a single source.
    if ((!shaders[0] || !shaders[1]) && fromCache)
    {
        // A cached text that does not compile: this program is composed instead.
        for (uint32_t& shader : shaders)
            if (shader)
                glDeleteShader(shader);
        // This fallback uses the shader body set at this moment, which may differ from the one in
        // place when the program was created.
        shaders[0] = GpuCompileStage(GL_VERTEX_SHADER, ComposeShaderText(SHADER_STAGE_VERTEX, later->paramCount,
                                                                         later->maxBones, defines, GetShaderBody()));
        shaders[1] = GpuCompileStage(GL_FRAGMENT_SHADER, ComposeShaderText(SHADER_STAGE_FRAGMENT, later->paramCount,
                                                                           later->maxBones, defines, GetShaderBody()));
        fromCache = false;
        // Creation had already counted this program as cached, so it moves from one total to the
        // other: 10 cached and 2 composed become 9 and 3.
        --g_gpuCounters.fromCache;
        ++g_gpuCounters.composed;
    }
    const std::string named = std::string(defines[0] ? defines[0] : "") + " | " + (defines[1] ? defines[1] : "") +
                              " | " + (defines[2] ? defines[2] : "") + " | " + (defines[3] ? defines[3] : "");
    if (!shaders[0] || !shaders[1])
    {
        // The object itself stays alive with m_linked false, since callers already hold it; Use
        // then selects program 0.
        for (uint32_t shader : shaders)
            if (shader)
                glDeleteShader(shader);
        DebugLog("\nProgram not created (defines %s)", named.c_str());
        ++g_gpuCounters.failed;
        m_linked = false;
        delete later;
        return;
    }
    glAttachShader(m_program, shaders[0]);
    glAttachShader(m_program, shaders[1]);
    // False restores the program that was current, so a first use through a mere accessor does not
    // disturb drawing in progress.
    Link(false);
    // The linked program no longer needs its stages: detached and deleted, the driver frees them now.
    for (uint32_t shader : shaders)
    {
        glDetachShader(m_program, shader);
        glDeleteShader(shader);
    }
    if (m_linked)
    {
        // Worked out again because the fallback above may have swapped a cached text for the
        // built-in body, for which BindBlocks must not insist on a bones uniform.
        later->blocks.builtInBody = !fromCache && !g_gpuShaderBodySet;
        GpuProgramFactory::BindBlocks(this, later->blocks);
    }
    else
    {
        DebugLog("\nProgram not linked (defines %s)", named.c_str());
        ++g_gpuCounters.failed;
    }
    delete later;
}

GpuProgramOGL::~GpuProgramOGL()
{
    // Reads m_program directly instead of calling GetName, which would compile and link a pending
    // program just to destroy it.
    if (s_current == this)
    {
        gl.UseProgram(0);
        s_current = nullptr;
    }
    delete m_later;
    if (m_program)
        glDeleteProgram(m_program);
}

int32_t GpuProgramOGL::GetUniform(const char* name) const
{
    // A name that is not an active uniform gives -1, which GpuUpload and BindBlocks treat as
    // absent.
    EnsureLinked();
    return glGetUniformLocation(m_program, name);
}

void GpuProgramOGL::Use()
{
    EnsureLinked();
    if (!m_linked)
    {
        // A program that did not link draws nothing rather than with whatever was current.
        gl.UseProgram(0);
        s_current = nullptr;
        return;
    }
    // Skips the GL call when this program is already current. That relies on s_current matching
    // GL, so code that switches programs by other means has to call ForgetCurrent.
    if (s_current != this)
    {
        gl.UseProgram(m_program);
        s_current = this;
    }
    // Sent even when the program did not change, so the device is given this program's attribute
    // set on every successful Use.
    if (Graphics* device = Graphics::GetInstance())
        device->SetProgramAttributes(m_activeMask, m_activeHighest);
}

// Any nonzero set selects all attributes, and 0 leaves out the instance ones. The choice persists;
// if the program is not current, the device learns of it at the next Use.
void GpuProgramOGL::SelectAttribSet(int32_t set)
{
    EnsureLinked();
    m_activeMask = set ? m_fullMask : m_maskNoInstance;
    m_activeHighest = set ? m_highestFull : m_highestNoInstance;
    if (s_current == this)
        if (Graphics* device = Graphics::GetInstance())
            device->SetProgramAttributes(m_activeMask, m_activeHighest);
}

// Call it with this program current, since the uploads go to whatever program GL has selected.
// Uniform values belong to each program separately, which is why the seen counters live in the
// bindings and not in the shared blocks. Bone matrices are not sent from here.
void GpuProgramOGL::CommitUniforms()
{
    EnsureLinked();
    if (SceneUniformBinding* s = m_scene)
    {
        const uint32_t total = s->block->GetChangeCount();
        // One comparison skips the whole block when nothing moved. It depends on the block's total
        // changing whenever a member's counter does; a member that changed alone would not be
        // sent.
        if (total != s->seenTotal)
        {
            s->seenTotal = total;
            GpuUpload(s->locAsParam, s->block->asParam.GetVec4Count(), s->block->asParam.Data(), s->seenAsParam,
                      s->block->asParam.GetChangeCount());
            GpuUpload(s->locSunDir, s->block->sunDir.GetVec4Count(), s->block->sunDir.Data(), s->seenSunDir,
                      s->block->sunDir.GetChangeCount());
        }
    }
    if (FrameUniformBinding* f = m_frame)
    {
        const uint32_t total = f->block->GetChangeCount();
        if (total != f->seenTotal)
        {
            f->seenTotal = total;
            GpuUpload(f->locPvMatT, f->block->pvMatT.GetVec4Count(), f->block->pvMatT.Data(), f->seenPvMatT,
                      f->block->pvMatT.GetChangeCount());
            GpuUpload(f->locCamPos, 1, f->block->camPos.Data(), f->seenCamPos, f->block->camPos.GetChangeCount());
            GpuUpload(f->locPlayerBB, 1, f->block->playerBB.Data(), f->seenPlayerBB,
                      f->block->playerBB.GetChangeCount());
        }
    }
    if (ParamUniformBinding* p = m_param)
        GpuUpload(p->location, p->block->GetVec4Count(), p->block->Data(), p->seen, p->block->GetChangeCount());
    if (CsmUniformBinding* c = m_csm)
    {
        const uint32_t total = c->block->GetChangeCount();
        if (total != c->seenTotal)
        {
            c->seenTotal = total;
            // Three vec4s, or twelve floats, for each shadow matrix.
            GpuUpload(c->locPrjMat0, 3, c->block->prjMat0.Data(), c->seenPrjMat0, c->block->prjMat0.GetChangeCount());
            GpuUpload(c->locPrjMat1, 3, c->block->prjMat1.Data(), c->seenPrjMat1, c->block->prjMat1.GetChangeCount());
        }
    }
}

// Needs this program to be current, as it uploads at once. A program without a bone binding
// ignores the call, as it does null matrices or a negative count.
void GpuProgramOGL::SetBoneMatrices(const Matrix3x4* matrices, int32_t count)
{
    EnsureLinked();
    if (!m_bones || !matrices || count < 0)
        return;
    UniformData<Matrix3x4>* block = m_bones->block;
    // The direct path leaves the block and its counter as they were, so GetBones does not show
    // these matrices. With a block count of 60, a call with 60 sends 180 vec4s from the caller's
    // memory, while a call with 40 goes through the copy below.
    if (count == block->GetCount())
    {
        if (m_bones->location >= 0)
            glUniform4fv(m_bones->location, count * 3, matrices[0].m);
        return;
    }
    // Limits the copy to what the block can hold: 200 matrices for a capacity of 128 copy the
    // first 128. With fewer matrices than the block holds, the entries after them keep their
    // earlier values.
    const int32_t copied = count < block->GetCapacity() ? count : block->GetCapacity();
    KV_ASSERT_MSG(count <= block->GetCapacity(), "more bone matrices than the bone block holds");
    Matrix3x4* data = block->GetForWrite();
    memcpy(data, matrices, sizeof(Matrix3x4) * static_cast<size_t>(copied));
    RefreshBoneMatrices();
}

// After writing to the block from GetBones, call this to send it, because CommitUniforms does not
// cover bones. It uploads nothing while the block's counter equals the one last seen.
void GpuProgramOGL::RefreshBoneMatrices()
{
    EnsureLinked();
    if (!m_bones)
        return;
    UniformData<Matrix3x4>* block = m_bones->block;
    GpuUpload(m_bones->location, block->GetVec4Count(), block->Data(), m_bones->seen, block->GetChangeCount());
}

// --- the factory ---------------------------------------------------------------------------------------

namespace
{
// Compiles the program's two stages (the next two shader-cache texts, or composed ones); false, after
// logging and counting the failure, when either does not compile.
bool GpuCompileProgramStages(int32_t paramCount, UniformData<Matrix3x4>* boneBlock, const char* const defines[4],
                             uint32_t shaders[2], bool* fromCache)
{
    shaders[0] = shaders[1] = 0;
    if (ShaderCache::IsOpen())
    {
        // The cache advances by two records whatever happens to them.
        std::string texts[2];
        ShaderCache::ReadRecord(texts[0]);
        ShaderCache::ReadRecord(texts[1]);
        // One empty record discards both, as a cached stage is not paired with a composed one.
        if (!texts[0].empty() && !texts[1].empty())
        {
            shaders[0] = GpuCompileStage(GL_VERTEX_SHADER, texts[0]);
            shaders[1] = GpuCompileStage(GL_FRAGMENT_SHADER, texts[1]);
        }
        if (!shaders[0] || !shaders[1])
        {
            // A cached text that is missing or does not compile: compose this program instead.
            for (int i = 0; i < 2; ++i)
                if (shaders[i])
                    glDeleteShader(shaders[i]);
            // Zeroing both makes shaders[0] alone tell whether the cached pair was accepted, which
            // the next two steps rely on.
            shaders[0] = shaders[1] = 0;
        }
    }
    *fromCache = shaders[0] != 0;
    if (!shaders[0])
    {
        // The array size compiled into the shader follows the given block, so the block needs its
        // final count before the program is created.
        const int32_t maxBones = boneBlock ? boneBlock->GetCount() : kDefaultMaxBones;
        shaders[0] = GpuCompileStage(GL_VERTEX_SHADER,
                                     ComposeShaderText(SHADER_STAGE_VERTEX, paramCount, maxBones, defines, GetShaderBody()));
        shaders[1] = GpuCompileStage(
            GL_FRAGMENT_SHADER, ComposeShaderText(SHADER_STAGE_FRAGMENT, paramCount, maxBones, defines, GetShaderBody()));
    }
    if (!shaders[0] || !shaders[1])
    {
        for (int i = 0; i < 2; ++i)
            if (shaders[i])
                glDeleteShader(shaders[i]);
        DebugLog("\nProgram not created (defines %s | %s | %s | %s)", defines[0] ? defines[0] : "",
                 defines[1] ? defines[1] : "", defines[2] ? defines[2] : "", defines[3] ? defines[3] : "");
        ++g_gpuCounters.failed;
        return false;
    }
    return true;
}

GpuBlockChoice GpuChooseBlocks(int32_t paramCount, UniformData<Vector4>* paramBlock, UniformData<Matrix3x4>* boneBlock,
                               const char* define3, bool fromCache)
{
    // With no device the scene, frame and shadow pointers stay null, and BindBlocks skips all
    // three.
    GpuBlockChoice c;
    if (Graphics* device = Graphics::GetInstance())
    {
        c.scene = &device->sceneData;
        c.frame = &device->frameData;
        // The addresses point into the renderer, which must therefore outlive the programs bound
        // to it.
        if (GraphicsExtensions* renderer = device->renderer)
            c.csm = GpuContains(define3, "#USE_VEGETATION") ? &renderer->uniforms.csmVegetation : &renderer->uniforms.csm;
    }
    c.paramCount = paramCount;
    c.paramBlock = paramBlock;
    c.boneBlock = boneBlock;
    c.skinDefine = GpuContains(define3, "#USE_SKIN") || GpuContains(define3, "#USE_PALETTE") ||
                   GpuContains(define3, "#USE_BONES");
    // The built-in body, the fallback when no shader data exists, draws without skinning: a missing bone
    // block is then expected, not a fault of the data.
    c.builtInBody = !fromCache && !g_gpuShaderBodySet;
    return c;
}
}

void GpuProgramFactory::BindBlocks(GpuProgramOGL* ogl, const GpuBlockChoice& c)
{
    GpuProgram* program = ogl;
    if (c.scene)
    {
        // Requires a successful link. Each binding is made if at least one of its uniforms is
        // active; members that are not keep -1 and are skipped on upload. The "[0]" asks for the
        // start of an array, from which one call fills several elements.
        const int32_t asParam = ogl->GetUniform("scene.asParam[0]");
        const int32_t sunDir = ogl->GetUniform("scene.sunDir");
        if (asParam >= 0 || sunDir >= 0)
            program->m_scene = new SceneUniformBinding{c.scene, asParam, sunDir};
        const int32_t pv = ogl->GetUniform("frame.pvMatT[0]");
        const int32_t cam = ogl->GetUniform("frame.camPos");
        const int32_t bb = ogl->GetUniform("frame.playerBB");
        if (pv >= 0 || cam >= 0 || bb >= 0)
            program->m_frame = new FrameUniformBinding{c.frame, pv, cam, bb};
        if (c.csm)
        {
            const int32_t m0 = ogl->GetUniform("csm.prjMat0[0]");
            const int32_t m1 = ogl->GetUniform("csm.prjMat1[0]");
            if (m0 >= 0 || m1 >= 0)
                program->m_csm = new CsmUniformBinding{c.csm, m0, m1};
        }
    }
    if (c.paramCount > 0)
    {
        const int32_t location = ogl->GetUniform("param[0]");
        // When the shaders do not use param, no binding is made even for a block the caller
        // passed, and GetParams returns null.
        if (location >= 0)
        {
            // Records who frees the block: the destructor deletes one made here and leaves a given
            // one to its owner.
            const bool owned = c.paramBlock == nullptr;
            program->m_param = new ParamUniformBinding{owned ? new UniformData<Vector4>(c.paramCount) : c.paramBlock,
                                                       owned, location};
        }
    }
    const int32_t bonesLocation = ogl->GetUniform("bones[0]");
    if (c.boneBlock)
    {
        if (!c.builtInBody)
            KV_ASSERT_MSG(bonesLocation >= 0, "Expression: prgm->GetUniform(\"bones[0]\") >= 0");
        if (bonesLocation >= 0)
            program->m_bones = new BoneUniformBinding{c.boneBlock, false, bonesLocation};
    }
    else if (c.skinDefine)
    {
        if (!c.builtInBody)
            KV_ASSERT_MSG(bonesLocation >= 0, "Expression: prgm->GetUniform(\"bones[0]\") >= 0");
        // The new block has kDefaultMaxBones elements, the same number that composed texts receive
        // as MAX_BONES when no bone block is given.
        if (bonesLocation >= 0)
            program->m_bones =
                new BoneUniformBinding{new UniformData<Matrix3x4>(kDefaultMaxBones), true, bonesLocation};
    }
}

GpuProgram* CreateGpuProgram(int32_t paramCount, UniformData<Vector4>* paramBlock, UniformData<Matrix3x4>* boneBlock,
                             const char* define1, const char* define2, const char* define3, const char* define4)
{
    const char* defines[4] = {define1, define2, define3, define4};
    uint32_t shaders[2] = {0, 0};
    bool fromCache = false;
    if (!GpuCompileProgramStages(paramCount, boneBlock, defines, shaders, &fromCache))
        return nullptr;
    const uint32_t name = glCreateProgram();
    glAttachShader(name, shaders[0]);
    glAttachShader(name, shaders[1]);
    // The constructor links, so both stages have to be attached by this point. On success it also
    // leaves the new program current.
    GpuProgramOGL* program = new GpuProgramOGL(name);
    // Attached shaders are just marked for deletion, and GL frees them along with the program.
    glDeleteShader(shaders[0]);
    glDeleteShader(shaders[1]);
    if (!program->Linked())
    {
        DebugLog("\nProgram not linked (defines %s | %s | %s | %s)", define1 ? define1 : "", define2 ? define2 : "",
                 define3 ? define3 : "", define4 ? define4 : "");
        delete program;
        ++g_gpuCounters.failed;
        return nullptr;
    }
    // Counted after the link, so a program that fails here adds to the failed total alone.
    ++(fromCache ? g_gpuCounters.fromCache : g_gpuCounters.composed);
    GpuProgramFactory::BindBlocks(program, GpuChooseBlocks(paramCount, paramBlock, boneBlock, define3, fromCache));
    return program;
}

GpuProgram* CreateGpuProgramLinkLater(int32_t paramCount, UniformData<Vector4>* paramBlock,
                                      UniformData<Matrix3x4>* boneBlock, const char* define1, const char* define2,
                                      const char* define3, const char* define4)
{
    const char* defines[4] = {define1, define2, define3, define4};
    auto* later = new GpuProgramOGL::DeferredLink();
    later->paramCount = paramCount;
    // Read now, so a later change to the bone block's count does not reach the deferred compile.
    later->maxBones = boneBlock ? boneBlock->GetCount() : kDefaultMaxBones;
    for (int i = 0; i < 4; ++i)
    {
        later->hasDefine[i] = defines[i] != nullptr;
        if (defines[i])
            later->defines[i] = defines[i];
    }
    if (ShaderCache::IsOpen())
    {
        // The cache advances by two records whatever happens to them.
        ShaderCache::ReadRecord(later->texts[0]);
        ShaderCache::ReadRecord(later->texts[1]);
        // Both texts must be present; otherwise the loop below replaces the pair, including one
        // that was read.
        later->fromCache = !later->texts[0].empty() && !later->texts[1].empty();
    }
    if (!later->fromCache)
        for (int i = 0; i < 2; ++i)
            later->texts[i] = ComposeShaderText(i == 0 ? SHADER_STAGE_VERTEX : SHADER_STAGE_FRAGMENT, paramCount,
                                                later->maxBones, defines, GetShaderBody());
    // Counted before anything is compiled. FinishLink corrects the totals if a cached text has to
    // be replaced, and adds to the failed total if the program cannot be made.
    ++(later->fromCache ? g_gpuCounters.fromCache : g_gpuCounters.composed);
    later->blocks = GpuChooseBlocks(paramCount, paramBlock, boneBlock, define3, later->fromCache);
    // Just reserves a name. No stage is compiled or attached until FinishLink runs.
    const uint32_t name = glCreateProgram();
    if (!name)
    {
        delete later;
        ++g_gpuCounters.failed;
        return nullptr;
    }
    // The program owns later from here on. A result that is not null does not mean the shaders
    // compile; calling Linked settles that, at the cost of doing the link.
    return new GpuProgramOGL(name, later);
}
