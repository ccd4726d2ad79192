#pragma once
// A linked GLSL program with fixed attribute locations, three fragment outputs, sixteen samplers
// ("tex0".."tex15" on units 0..15) and up to five uniform-block bindings. Programs never set single
// uniforms: CommitUniforms (called by every draw) uploads the block members whose change counters moved
// since this program last sent them. Registered in ManagedArray<GpuProgram,1024>. Main thread only.
//
// Programs are variants of shared shader texts picked by define strings ("#USE_TEX#USE_INST"). While the
// shader cache is open every creation takes the next two texts of the cache (vertex, fragment); otherwise
// the text is composed from the shader body and the defines.
//
// The device's program sets are made with CreateGpuProgramLinkLater: only their texts are taken at once (the
// cache's records, in order); the compile and the link, where the driver spends a program's time and most
// of its memory, wait for the program's first use, as a screen draws with few of them. Every accessor below
// that needs the linked program makes it first.
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/Graphics/VertexBufferType.h"

#include <cstdint>
#include <string>

class GpuProgramOGL;

// Attribute locations (VertexAttribute of VertexBufferType.h) are bound by these names before linking.
constexpr int VA_COUNT = 13;
constexpr uint32_t kInstanceAttribMask = 0x780; // locations 7..10
extern const char* const kVertexAttributeNames[VA_COUNT];

// Bone limit of programs created without a bone block.
constexpr int32_t kDefaultMaxBones = 128;

struct SceneUniformBinding
{
    SceneData* block;
    int32_t locAsParam, locSunDir;
    uint32_t seenTotal = 0, seenAsParam = 0, seenSunDir = 0;
};
struct FrameUniformBinding
{
    FrameData* block;
    int32_t locPvMatT, locCamPos, locPlayerBB;
    uint32_t seenTotal = 0, seenPvMatT = 0, seenCamPos = 0, seenPlayerBB = 0;
};
struct CsmUniformBinding
{
    CSMData* block;
    int32_t locPrjMat0, locPrjMat1;
    uint32_t seenTotal = 0, seenPrjMat0 = 0, seenPrjMat1 = 0;
};
struct ParamUniformBinding
{
    UniformData<Vector4>* block;
    bool owned;
    int32_t location;
    uint32_t seen = 0;
};
struct BoneUniformBinding
{
    UniformData<Matrix3x4>* block;
    bool owned;
    int32_t location;
    uint32_t seen = 0;
};

class GpuProgram : public ManagedArray<GpuProgram, 1024>
{
public:
    explicit GpuProgram(uint32_t programName) : m_program(programName) {}
    ~GpuProgram() override;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual void Use() = 0;
    virtual void CommitUniforms() = 0;
    // 0: attributes without the instance locations; 1: all of them.
    virtual void SelectAttribSet(int32_t set) = 0;
    virtual GpuProgramOGL* GetOGL() { return nullptr; }
    virtual void* GetOtherImpl() { return nullptr; }
    // A count equal to the bone block's is uploaded straight from `matrices`; any other count is copied
    // into the block first.
    virtual void SetBoneMatrices(const Matrix3x4* matrices, int32_t count) = 0;
    virtual void RefreshBoneMatrices() = 0;

    uint32_t GetName() const
    {
        EnsureLinked();
        return m_program;
    }
    // The parameter block (null when the program has none).
    UniformData<Vector4>* GetParams() const
    {
        EnsureLinked();
        return m_param ? m_param->block : nullptr;
    }
    UniformData<Matrix3x4>* GetBones() const
    {
        EnsureLinked();
        return m_bones ? m_bones->block : nullptr;
    }
    bool HasSceneBinding() const
    {
        EnsureLinked();
        return m_scene != nullptr;
    }
    bool HasFrameBinding() const
    {
        EnsureLinked();
        return m_frame != nullptr;
    }
    CSMData* GetCsmBlock() const
    {
        EnsureLinked();
        return m_csm ? m_csm->block : nullptr;
    }
    // True while the link waits for the first use (CreateGpuProgramLinkLater).
    bool LinkPending() const { return m_linkPending; }

    // The program made current last (process-wide), or null.
    static GpuProgram* GetCurrent() { return s_current; }
    // Forgets the current program, so the next Use sends glUseProgram whatever was current.
    static void ForgetCurrent() { s_current = nullptr; }

protected:
    friend struct GpuProgramFactory;

    void EnsureLinked() const
    {
        if (m_linkPending)
            const_cast<GpuProgram*>(this)->FinishLink();
    }
    virtual void FinishLink() { m_linkPending = false; }

    uint32_t m_program;
    bool m_linkPending = false;
    SceneUniformBinding* m_scene = nullptr;
    FrameUniformBinding* m_frame = nullptr;
    ParamUniformBinding* m_param = nullptr;
    BoneUniformBinding* m_bones = nullptr;
    CsmUniformBinding* m_csm = nullptr;

    inline static GpuProgram* s_current = nullptr;
};

class GpuProgramOGL : public GpuProgram
{
public:
    // Binds the attribute and fragment-output names, links the (attached) program and reads the link
    // status; the samplers are set and the program is left current. Linked() is false on failure.
    explicit GpuProgramOGL(uint32_t programName);
    // A program compiled and linked on its first use; see FinishLink.
    struct DeferredLink;
    GpuProgramOGL(uint32_t programName, DeferredLink* later);
    ~GpuProgramOGL() override;

    void Use() override;
    void CommitUniforms() override;
    void SelectAttribSet(int32_t set) override;
    GpuProgramOGL* GetOGL() override { return this; }
    void SetBoneMatrices(const Matrix3x4* matrices, int32_t count) override;
    void RefreshBoneMatrices() override;

    bool Linked() const
    {
        EnsureLinked();
        return m_linked;
    }
    int32_t GetUniform(const char* name) const;
    uint32_t GetAttribMask() const
    {
        EnsureLinked();
        return m_activeMask;
    }
    uint32_t GetFullAttribMask() const
    {
        EnsureLinked();
        return m_fullMask;
    }
    uint32_t GetHighestLocation() const
    {
        EnsureLinked();
        return m_activeHighest;
    }

private:
    // Compiles and links the program (the current program stays current), then binds its blocks as
    // CreateGpuProgram would have; a program that does not compile or link is logged and counted as failed,
    // and draws nothing.
    void FinishLink() override;
    void Link(bool leaveCurrent);

    DeferredLink* m_later = nullptr;
    uint32_t m_maskNoInstance = 0;
    uint32_t m_fullMask = 0;
    uint32_t m_highestNoInstance = 0;
    uint32_t m_highestFull = 0;
    uint32_t m_activeMask = 0;
    uint32_t m_activeHighest = 0;
    bool m_linked = false;
};

// Creates a program from the next two shader-cache texts, or composes it from the shader body with
// NUM_PARAM = paramCount, MAX_BONES = the bone block's size (128 without one) and the four define
// strings. Returns null (after logging the compiler's or linker's message) when a stage does not compile
// or the program does not link. Bindings: scene and frame blocks of the device, the renderer's shadow
// block (the vegetation one when define3 has "#USE_VEGETATION"), a parameter block (the given one or a new
// one of paramCount elements) and a bone block (the given one, or a new one of 128 when define3 asks for
// skinning, palettes or bones).
GpuProgram* CreateGpuProgram(int32_t paramCount, UniformData<Vector4>* paramBlock, UniformData<Matrix3x4>* boneBlock,
                             const char* define1 = nullptr, const char* define2 = nullptr,
                             const char* define3 = nullptr, const char* define4 = nullptr);
// The same, but only the texts are taken now (the next two cache records, or composed from the current body);
// compiling, linking and binding the blocks follow on the program's first use, where a failure is logged and
// counted and leaves a program that draws nothing. The blocks given must outlive the program; the renderer's
// shadow block is chosen now, from the renderer the device has at this moment.
GpuProgram* CreateGpuProgramLinkLater(int32_t paramCount, UniformData<Vector4>* paramBlock,
                                      UniformData<Matrix3x4>* boneBlock, const char* define1 = nullptr,
                                      const char* define2 = nullptr, const char* define3 = nullptr,
                                      const char* define4 = nullptr);

// How the programs made so far came about (tests and the start-up log read them).
struct GpuProgramCounters
{
    int32_t fromCache = 0; // both texts from the shader cache
    int32_t composed = 0;  // composed from the shader body (no cache, or its texts missing or broken)
    int32_t failed = 0;    // not created, or (made on first use) not compiled or not linked
    int32_t linkedLater = 0; // of those made on first use, how many have been made so far
};
GpuProgramCounters& GetGpuProgramCounters();

// "#A#B 2" -> "#define A\n#define B 2\n": every word from one '#' to the next becomes a define line.
// Text before the first '#' is skipped; null or empty input gives an empty string.
std::string ExpandDefines(const char* text);
// The non-null parts one after another.
std::string ConcatDefines(const char* a, const char* b = nullptr, const char* c = nullptr, const char* d = nullptr,
                          const char* e = nullptr, const char* f = nullptr);

enum ShaderStage : int32_t
{
    SHADER_STAGE_VERTEX = 0,
    SHADER_STAGE_FRAGMENT = 1,
};
// The full text of one stage: the GLSL 1.40 preamble, the stage define, NUM_PARAM and MAX_BONES, the
// expanded defines in order, then the body. Used by the program factory and by the cache generator.
std::string ComposeShaderText(ShaderStage stage, int32_t paramCount, int32_t maxBones, const char* const defines[4],
                              const char* body);

// The body composed programs use when no cache supplies their texts. A small default body (position,
// optional texture and colour) is used until someone sets another; null restores it.
void SetShaderBody(const char* body);
const char* GetShaderBody();
