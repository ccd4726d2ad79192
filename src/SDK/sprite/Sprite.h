#pragma once
// CSprite: the image primitive of the 2D layer. One texture atlas plus modules (texture rectangles),
// frames (lists of module placements, "pieces") and animations, read from a .bspr file (SpriteFile.h) or
// built in memory. Drawing goes through CLib2D; measure mode runs the same drawing code but only grows a
// bounding box, which is how every size query works. Colour, tint and scale are attributes callers set
// before drawing and save around their changes with PushAttributes/PopAttributes.
//
// A file is checked as it is read: block sizes against the file, every index and name offset against its
// table, the texture name terminated and free of "..". A bad file is refused (Load returns false) and the
// sprite stays empty. Frame or module numbers outside the tables are reported ("RANGE ERROR") and draw
// nothing. Nested frames are followed at most kSpriteMaxNesting deep. Main thread only; drawing never
// allocates.
#include "SDK/DataStructures/Array.h"
#include "SDK/sprite/SpriteFile.h"
#include "SDK/sprite/Transform2D.h"

#include <cstddef>
#include <cstdint>

class File;
class Texture2D;

class CSprite
{
public:
    struct TAttr
    {
        uint8_t color[4];
        uint8_t tint[4];
        float scaleX, scaleY;
    };
    static_assert(sizeof(TAttr) == 16);

    struct Rect
    {
        int x, y, w, h;
    };

    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // --- loading and lifetime ----------------------------------------------------------------------------
    // Reads the header and blocks from an open file; false (and empty) for a file that fails the checks.
    virtual bool Load(File* file);
    // Frees the blocks; releaseTexture also drops the texture reference. Clears the loaded flag.
    virtual bool FreeData(bool releaseTexture);
    virtual void PushAttributes();
    // Ignored on an empty stack.
    virtual void PopAttributes();
    virtual void CheckPushPopAttributesIntegrity();

    // The description and its texture ("<folder of path>/<texture name>"). False when the file cannot be
    // opened or is refused; a missing texture still loads (draws bind a null texture).
    bool LoadFromFile(const char* path, float scale, bool pvrFlag, bool lowFlag);
    // The texture file LoadFromFile would load for the description at path (the first texture extension
    // found), without loading the texture; false when the description cannot be read or names no texture.
    // Called on a spare object of the kind that will load the file (its Load reads the description).
    bool FindSheetTextureFile(const char* path, bool pvrFlag, char* out, int capacity);
    // A heap sprite over an existing texture (no reference taken), with room for the given records.
    static CSprite* CreateEmpty(Texture2D* texture, float scale, int numModules, int numFrameModules, int numFrames,
                                int numAnimFrames, int numAnims);
    int AddModule(int x, int y, int w, int h);
    int AddFrameModule(int module, int x, int y);
    int AddFrame(int firstFrameModule);
    int AddAnimFrame(int frame, int x, int y, int duration);
    int AddAnim(int first, int count);
    int AddSingleModuleFrame(int module, int y) { return AddFrame(AddFrameModule(module, 0, y)); }

    void ReleaseTexture();
    void SetTexture(Texture2D* texture);
    void RestoreTexture();
    void ReplaceTextureUnreferenced(Texture2D* texture);
    Texture2D* GetTexture() const { return m_texture; }

    // --- attributes --------------------------------------------------------------------------------------
    void SetColor(const uint8_t rgba[4]);
    void SetColorU32(uint32_t value);
    uint32_t GetColorU32() const;
    void GetColor(uint8_t out[4]) const;
    void MultiplyColor(float factor);
    void SetTint(const uint8_t rgba[4]);
    void SetHiddenModules(const Array<int>& modules) { m_hiddenModules = modules; }
    void SetHiddenFrameModules(const Array<int>& positions) { m_hiddenFrameModules = positions; }
    void ClearHiddenModules() { m_hiddenModules.Clear(); }
    void ClearHiddenFrameModules() { m_hiddenFrameModules.Clear(); }

    // --- drawing (layout units; s = sprite scale, sx/sy = the scale attributes) ---------------------------
    void DrawFrame(float x, float y, int frame, float angle, int flags, bool recurse, bool snapNear, bool snapFar);
    void DrawFrameRotated(float x, float y, int frame, float angle, bool recurse)
    {
        DrawFrame(x, y, frame, angle, 0, recurse, true, true);
    }
    void DrawFrameFiltered(float x, float y, int frame, float angle, int flags, int minHeight, int maxHeight);
    void DrawAnimFrame(int anim, int k, float x, float y);
    void DrawModuleEx(float x, float y, int module, float pivotX, float pivotY, float angle, int flags, float width,
                      float height);
    void DrawModuleAt(float x, float y, int module, int flags) { DrawModuleEx(x, y, module, 0, 0, 0, flags, 0, 0); }
    void DrawModuleCentered(int module, float x, float y, float angle);
    void DrawModuleInRect(int module, float left, float top, float right, float bottom, float pivotX, float pivotY,
                          float angle, int flags);
    void DrawModuleArc(int module, float x, float y, float start, float end);
    void DrawModuleQuarterTurn(int module, int x, int y, int width, int height, int flags);
    void DrawModuleInWorld(const float position[3], int module, const float size[2], const float axisA[3],
                           const float axisB[3]);

    // --- composites (nine-piece panels, bars, rows) --------------------------------------------------------
    void DrawFrameStretched(int frame, int x, int y, int width, int height);
    void DrawNineSliceTiled(int x, int y, int width, int height);
    void DrawFrameTiled9(const int frames[9], int x, int y, int width, int height);
    void GetTiled9Size(const int frames[9], int width, int height, int* outW, int* outH);
    void GetTiled9Size(int firstFrame, int width, int height, int* outW, int* outH);
    void DrawBarTiled(int left, int middle, int right, int x, int y, int length);
    void DrawBarTiledVertical(int left, int middle, int right, int x, int y, int length);
    void DrawBarFitted(int left, int middle, int right, int x, int y, int length);
    void DrawBarStretched(int left, int middle, int right, int x, int y, int length);
    void DrawFrameRowTiled(int left, int middle, int right, int x, int y, int length);
    int GetTiledSize(int left, int middle, int right, int length);
    void DrawConnector(int first, int x1, int y1, int x2, int y2, int variant);

    // --- measuring ---------------------------------------------------------------------------------------
    void BeginMeasure();
    void EndMeasure(int* w, int* h);
    void EndMeasureF(float* w, float* h);
    bool IsMeasureMode() const { return m_measureMode; }
    void GetFrameSize(int frame, int* w, int* h);
    void GetFrameSizeF(int frame, float* w, float* h);
    void GetFrameSizeSnapped(int frame, float* w, float* h);
    void GetFrameBounds(float x, float y, int frame, int* left, int* top, int* w, int* h);

    // --- queries (sizes and offsets x sprite scale, truncated) ---------------------------------------------
    int GetFrameCount() const { return m_header.numFrames; }
    int GetAnimCount() const { return m_header.numAnims; }
    int GetModuleCount() const { return m_header.numModules; }
    int GetFrameModuleCount(int frame) const;
    int GetFrameModuleIndex(int frame, int k) const;
    int GetFrameModuleIndexChecked(int frame, int k) const;
    bool CheckFrameModuleIndex(int frame, int k) const;
    int GetFrameModuleSubframe(int frame, int k) const;
    int GetFrameModuleFlags(int frame, int k) const;
    int GetFrameModuleX(int frame, int k) const;
    int GetFrameModuleY(int frame, int k) const;
    void GetFrameModuleOffset(int frame, int k, int* x, int* y) const;
    int GetFrameModuleWidth(int frame, int k) const;
    int GetFrameModuleHeight(int frame, int k) const;
    const char* GetFrameModuleName(int frame, int k) const;
    int GetModuleX(int module) const;
    int GetModuleY(int module) const;
    int GetModuleWidth(int module) const;
    int GetModuleHeight(int module) const;
    int FindFrameModuleByModule(int frame, int module) const;
    int GetFrameModuleXByModule(int frame, int module) const;
    int GetFrameModuleYByModule(int frame, int module) const;
    int GetFrameModuleWidthByModule(int frame, int module) const;
    int GetFrameModuleHeightByModule(int frame, int module) const;
    int FindFrameModuleByName(int frame, const char* name) const;
    int GetFrameModuleIndexByName(int frame, const char* name) const;
    // A new array the caller deletes.
    Array<int>* FindFrameModulesByName(int frame, const char* name) const;
    bool GetFrameModuleRect(int frame, int k, Rect* out);
    bool GetFrameModuleRectByName(int frame, const char* name, Rect* out);
    bool GetFrameModuleAtlasRect(int frame, int k, Rect* out) const;
    bool GetFrameModulesBounds(int frame, int firstK, int lastK, Rect* out);
    void GetFrameMinOffset(int frame, float* x, float* y) const;
    bool HitTestFrame(int frame, float x, float y) const;
    bool GetModuleUV(int module, float* u0, float* v0, float* u1, float* v1, float* aspect) const;
    bool GetFrameUV(int frame, float* u0, float* v0, float* u1, float* v1, float* aspect) const;
    bool GetAnimUV(float fraction, int anim, float* u0, float* v0, float* u1, float* v1, float* aspect) const;
    int GetAnimFrameCount(int anim) const;
    int GetAnimFrameDuration(int anim, int k) const;

    bool IsLoaded() const { return m_loaded; }
    float GetScale() const { return m_scale; }
    const char* GetTextureName() const { return m_textureName; }
    const SpriteFileHeader& GetHeader() const { return m_header; }

    // --- fields callers use directly ---------------------------------------------------------------------
    int32_t m_kind = -1;   // the sprite table's id, -1 for a free sprite
    int32_t m_fontId = -1; // the font table's id, -1 otherwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    uint8_t m_color[4] = {255, 255, 255, 255};
    uint8_t m_tint[4] = {255, 255, 255, 255};
    uint8_t m_glowColor[4] = {255, 255, 255, 188};
    float m_glowWidthFactor = 2.4f;
    float m_glowHeightFactor = 2.1f;
    Transform2D m_transform;
    bool m_useTransform = false;

protected:
    // "<folder of path>/<texture name>" (the effects sheet's file by texture quality; ".pvr" when asked).
    void ComposeTexturePath(const char* path, char* texturePath, size_t capacity) const;
    const SpriteFrame* FrameAt(int frame) const;
    const SpriteFrameModule* PieceAt(int frame, int k) const;
    const SpriteModule* ModuleAt(int module) const;
    // The range reports: true when the index is good.
    bool CheckFrame(int frame, bool* once) const;
    bool CheckModule(int module, bool* once) const;
    void DrawFrameNested(float x, float y, int frame, float angle, int flags, bool recurse, bool snapNear, bool snapFar,
                         int depth);
    void GrowMeasure(float left, float top, float right, float bottom);
    // Measures a frame drawn at (x, y) (both snaps when snap is set). A measurement already running (a text
    // or a panel being measured) goes on afterwards with its own box. left/top may be null.
    void MeasureFrame(float x, float y, int frame, bool recurse, bool snap, float* w, float* h, float* left, float* top);
    // Makes sure of the texture's GPU copy and binds it as the 2D batch's texture.
    void BindForDraw();
    void QuadColor(uint8_t out[4]) const;
    // One quad of a module's texture over the corners in that colour (measuring only grows the box).
    void PutModuleQuad(int module, float x0, float y0, float x1, float y1, int texFlags, const uint8_t color[4],
                       float pivotX, float pivotY, float angle);
    void ModuleTexCoords(const SpriteModule& m, int flags, float uv[4]) const;
    bool ValidateTables() const;
    // False (logged) when drawing some frame would visit more than kSpriteMaxFrameWork pieces.
    bool FramesDrawWithinBound() const;
    // Grows a record array to hold one more (16, then twice); false when it cannot.
    template <typename T> bool GrowRecords(T*& records, int count, int& capacity);

    SpriteFileHeader m_header = {};
    SpriteModule* m_modules = nullptr;
    SpriteFrameModule* m_frameModules = nullptr;
    SpriteFrame* m_frames = nullptr;
    SpriteAnimFrame* m_animFrames = nullptr;
    SpriteAnim* m_anims = nullptr;
    char* m_textureName = nullptr;
    char* m_namePool = nullptr;
    int m_capacity[5] = {}; // records allocated by CreateEmpty and the builders

    Texture2D* m_texture = nullptr;
    Texture2D* m_loadTexture = nullptr;
    bool m_textureReferenced = false;
    float m_scale = 1.0f;
    bool m_loaded = false;
    bool m_pvr = false;
    bool m_low = false;

    bool m_measureMode = false;
    float m_measureBox[4] = {0, 0, 0, 0}; // min x, min y, max x, max y
    Array<TAttr> m_attrStack;
    Array<int> m_hiddenModules;
    Array<int> m_hiddenFrameModules;
};

// Plays one animation of a table sprite.
struct SpriteAnimPlayer
{
    explicit SpriteAnimPlayer(int spriteId) : spriteId(spriteId) {}
    void Play(int animation, bool loop);
    void Stop() { playing = false; }
    void Update(float dt);
    void Draw(float x, float y);
    int GetFrameDuration(int animation, int k);

    int spriteId;
    int32_t spare = 0;
    int animation = 0;
    int frame = 0;
    float elapsed = 0.0f;
    bool loop = false;
    bool playing = false;
    int tickRate = 30;
    float tickLength = 1.0f / 30.0f;
};
