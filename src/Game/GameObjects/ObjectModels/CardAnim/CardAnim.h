#pragma once
// CardAnim: one 3D playing card. Its model, clips and frame-timed events come from the text script
// "data/anims/cardflip_01.anm"; its face plane is drawn with the card's picture, its soft shadow under it and
// one material mesh per card quality. Card tiles flip one when tapped, the card-pack frames play its clips and
// the card row owns several.
//
// Script lines (split at single spaces, at most five tokens, at most 255 characters, fewer than two tokens
// ignored); an optional first token "@n" gives the event frame n:
//   LoadPOD <file>                       the model "data/models/cards/<file>"
//   SetAnim <clip name or 0..4> <start> <end>
//   @n PlayPSC <name>                    a particle event at frame n
//   PlaySND <file> <frame>               a sound event
// Other commands are skipped. Clips play at 30 frames per second.
#include <cstddef>
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

class Frustum;
class GameObjectModel;
class SoundSourceBuffered;
class Texture2D;
struct ModelPart;

class CardAnim
{
  public:
    enum Clip : int32_t
    {
        IDLE_UP = 0,
        IDLE_DOWN = 1,
        FLIP_UP = 2,
        FLIP_DOWN = 3,
        REVEAL_UP = 4,
        CLIP_COUNT = 5,
    };
    static constexpr float kClipFps = 30.0f;
    static constexpr int kRevealSoundFrame = 45;
    static constexpr int kFlipSoundFrame = 90;
    static constexpr const char* kScriptFile = "data/anims/cardflip_01.anm";
    static constexpr const char* kFlipSoundFile = "data/sounds/cards/flip2.wav";
    static constexpr int kLineMax = 255;

    struct TEvent
    {
        int32_t frame = 0;
        int32_t kind = 0;                     // 0 sound, 1 particle system
        SoundSourceBuffered* sound = nullptr; // preloaded, not owned; null for script events
        char name[64] = {};
    };

    // What Render draws: the world matrix, the pass (0 alpha, 1 opaque), the picture of the face (none: no
    // face plane) and the card's quality.
    struct RenderParams
    {
        Matrix matrix;
        int32_t pass = 1;
        Texture2D* picture = nullptr;
        int32_t quality = 0;
    };

    CardAnim() = default;
    ~CardAnim();
    CardAnim(const CardAnim&) = delete;
    CardAnim& operator=(const CardAnim&) = delete;

    // The card of the script; null when the script is missing or names no model (reported).
    static CardAnim* Load();
    // One script line (no line end), and a whole script.
    void ParseLine(const char* line);
    void ParseScript(const char* bytes, size_t size);
    // The clips from clipRanges, the meshes sorted into their roles; false without a model.
    bool FinishLoad();

    void SetTransform(const Matrix& m) { transform = m; }
    const Matrix& GetTransform() const { return transform; }
    // Starts the clip from its first frame (when a model exists).
    void PlayClip(int clip, float speed);
    // The card rests in FLIP_DOWN's last pose.
    void ShowFlipDownEnd();
    bool IsPlaying() const;
    // Each fixed step: the model's animation, then the sound events passed over.
    void Update();
    // The sound events with lastFrame < frame <= f (none on the first step), then lastFrame = f; the count
    // of sounds started.
    int StepEvents(int f);
    void SetRevealSound(int quality, SoundSourceBuffered* sound);
    void AddFlipSound();
    void Render(const RenderParams& p);
    // The card's four screen corners (pixels, y down) under the current scene's camera.
    void ComputeScreenCorners();
    // The same under the given camera frustum, for a screen of w x h pixels.
    void ComputeScreenCorners(const Frustum& frustum, int w, int h);
    // Whether the point lies on the central half of the card, each way.
    bool HitTest(int x, int y);
    bool HitTest(int x, int y, const Frustum& frustum, int w, int h);
    static bool HitTestCorners(const Vector3 corners[4], int x, int y);
    static const char* QualityMaterialName(int quality);
    static int ClipIndex(const char* token);
    // The current animation frame of the model (0 without one).
    float GetFrame() const;

    GameObjectModel* model = nullptr; // owned
    ModelPart* planeMesh = nullptr;   // the face plane
    ModelPart* shadowMesh = nullptr;  // "shadow_ah"
    Array<TEvent> events;
    int32_t clipRanges[CLIP_COUNT][2] = {{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};
    int32_t lastFrame = -1;
    Matrix transform;
    bool soundsEnabled = false;
    // The card-pack table's first card stands out until the shuffle has ended (the frame reads it).
    bool highlight = false;
    Vector3 corners[4];

  private:
    void LoadModelFile(const char* file);
    void AddEvent(int frame, int kind, SoundSourceBuffered* sound, const char* name);
};
