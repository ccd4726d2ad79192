/*
 * Builds one animated 3D card from a text script, steps it, draws it and tests taps against it.
 * Load reads the script, ParseScript cuts it into lines, and ParseLine fills the model, clipRanges
 * and events. FinishLoad has to come after the last line, because it registers the collected
 * ranges as clips and finds the special meshes by name. After that PlayClip and Update drive the
 * model's node animation, and StepEvents compares its frame with lastFrame to start sounds.
 * Drawing and hit testing share transform, but only Render applies the caller's matrix as well.
 */
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Frustum.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace card_anim_detail
{
const char* const kClipNames[CardAnim::CLIP_COUNT] = {"IDLE_UP", "IDLE_DOWN", "FLIP_UP", "FLIP_DOWN", "REVEAL_UP"};
const char* const kQualityMeshes[5] = {"q_common_oh", "q_uncommon_oh", "q_rare_oh", "q_epic_oh", "q_legendary_oh"};

// A decimal number filling the whole token (sign allowed); false otherwise.
bool ParseInt(const char* token, int32_t& out)
{
    if (!token || !*token)
        return false;
    // The end pointer must reach the terminator, so "12a" fails, and so does a lone "-", where
    // nothing is converted and end stays on the sign. The lower bound also refuses -2147483648.
    char* end = nullptr;
    const long v = std::strtol(token, &end, 10);
    if (!end || *end || v < -2147483647L || v > 2147483647L)
        return false;
    out = int32_t(v);
    return true;
}

const char* PartName(const ModelPart* part)
{
    return part && part->name ? part->name : "";
}

// Script names go under a fixed folder: a name climbing out of it, rooted or holding a drive is refused.
bool SafeModelName(const char* name)
{
    // The ".." test is a plain substring search, so a name such as "a..b" is refused too.
    return name && *name && name[0] != '/' && name[0] != '\\' && !std::strstr(name, "..") && !std::strchr(name, ':');
}
} // namespace card_anim_detail

CardAnim::~CardAnim()
{
    // planeMesh and shadowMesh point at parts of the model, so they are not deleted on their own.
    // Freeing the events leaves their preloaded sounds alone, as the card does not own them.
    delete model;
    model = nullptr;
    events.Free();
}

int CardAnim::ClipIndex(const char* token)
{
    using namespace card_anim_detail;
    // The name must match exactly, upper case included. Only then is the token tried as a number:
    // "2" gives FLIP_UP, while "5" and "flip_up" give -1.
    for (int i = 0; i < CLIP_COUNT; ++i)
        if (std::strcmp(token, kClipNames[i]) == 0)
            return i;
    int32_t index = -1;
    if (ParseInt(token, index) && index >= 0 && index < CLIP_COUNT)
        return index;
    return -1;
}

const char* CardAnim::QualityMaterialName(int quality)
{
    return quality >= 0 && quality <= 4 ? card_anim_detail::kQualityMeshes[quality] : "";
}

void CardAnim::AddEvent(int frame, int kind, SoundSourceBuffered* sound, const char* name)
{
    TEvent e;
    e.frame = frame;
    e.kind = kind;
    e.sound = sound;
    // Longer names are cut to the field.
    std::snprintf(e.name, sizeof(e.name), "%s", name ? name : "");
    events.Add(e);
}

void CardAnim::LoadModelFile(const char* file)
{
    // The old model goes before the new name is checked, so a refused name or a failed load leaves
    // the card without a model. The two mesh pointers are reset with it because they pointed into
    // the deleted model.
    delete model;
    model = nullptr;
    planeMesh = shadowMesh = nullptr;
    if (!card_anim_detail::SafeModelName(file))
    {
        DebugLog("\nCard animation: model name refused: %s", file ? file : "");
        return;
    }
    char path[320];
    if (std::snprintf(path, sizeof(path), "data/models/cards/%s", file) >= int(sizeof(path)))
        return;
    // Asynchronous texture loading is never switched on in this program: the textures arrive with the load.
    Model* loaded = LoadModel(path, true, FilterState::Trilinear, nullptr);
    if (!loaded)
        return;
    model = new GameObjectModel();
    model->Load(loaded);
    model->LoadNormalMaps();
}

void CardAnim::ParseLine(const char* line)
{
    using namespace card_anim_detail;
    if (!line)
        return;
    // The tokens are cut in place by writing terminators, so the work is done on a copy of the
    // caller's line.
    char buffer[kLineMax + 1];
    std::snprintf(buffer, sizeof(buffer), "%s", line);
    // Single spaces split; at most five tokens (the rest stays in the fifth).
    const char* tokens[5] = {};
    int count = 0;
    // Two spaces in a row yield an empty token between them and push the later arguments one place
    // on, so script columns cannot be padded.
    char* p = buffer;
    while (count < 5)
    {
        tokens[count++] = p;
        if (count == 5)
            break;
        char* space = std::strchr(p, ' ');
        if (!space)
            break;
        *space = '\0';
        p = space + 1;
    }
    if (count < 2)
        return;
    int first = 0;
    int32_t frame = 0;
    // "@45 PlayPSC name" sets frame to 45 and moves the command to token 1. An unreadable number
    // counts as frame 0, and the rest of the line is still used.
    if (tokens[0][0] == '@')
    {
        if (!ParseInt(tokens[0] + 1, frame))
            frame = 0;
        first = 1;
    }
    const char* command = tokens[first];
    // Arguments count from the command, so arg(1) is the same argument with or without a frame
    // token. It is null when the line ends too early.
    auto arg = [&](int i) -> const char* { return first + i < count ? tokens[first + i] : nullptr; };
    if (std::strcmp(command, "LoadPOD") == 0)
    {
        if (arg(1))
            LoadModelFile(arg(1));
    }
    else if (std::strcmp(command, "SetAnim") == 0)
    {
        // Everything is checked before clipRanges is written, so a bad line leaves the clip's
        // earlier range in place. A later valid line for the same clip replaces it.
        int32_t start = 0, end = 0;
        if (!arg(1) || !arg(2) || !arg(3) || !ParseInt(arg(2), start) || !ParseInt(arg(3), end))
            return;
        const int clip = ClipIndex(arg(1));
        if (clip < 0)
            return;
        clipRanges[clip][0] = start;
        clipRanges[clip][1] = end;
    }
    else if (std::strcmp(command, "PlayPSC") == 0)
    {
        // Without the frame token the event is at frame 0.
        if (arg(1))
            AddEvent(frame, 1, nullptr, arg(1));
    }
    else if (std::strcmp(command, "PlaySND") == 0)
    {
        // The frame of a sound comes from its own last argument and a leading "@n" has no effect
        // on it: "@10 PlaySND x.wav 45" plays at frame 45. Without a readable frame the line is
        // dropped.
        int32_t at = 0;
        if (arg(1) && arg(2) && ParseInt(arg(2), at))
            AddEvent(at, 0, nullptr, arg(1));
    }
}

bool CardAnim::FinishLoad()
{
    using namespace card_anim_detail;
    if (!model || !model->model)
        return false;
    Model& m = *model->model;
    model->StopNodeAnimation();
    // The list is emptied first so that the clips added next get indices equal to the Clip values.
    // PlayClip and ShowFlipDownEnd index the animations by those values, so kClipNames must keep
    // the order of the enum.
    m.ClearAnimations();
    for (int i = 0; i < CLIP_COUNT; ++i)
        m.AddAnimation(kClipNames[i], float(clipRanges[i][0]), float(clipRanges[i][1]), kClipFps);
    // A clip ends in its last pose; it does not start over.
    model->SetNodeAnimationLoop(false);
    // The null device has no picture to put on the card: the metal plane stands in for it there. This
    // device always draws pictures.
    const char* facePlane = "plane_oh";
    const char* otherPlane = "plane_metal_oh";
    planeMesh = shadowMesh = nullptr;
    // The face plane and the shadow are hidden from the model's own drawing because Render draws
    // them itself, with the picture and with a fixed alpha. A mesh that is absent leaves its
    // pointer null, which Render accepts.
    for (ModelPart* part : model->parts)
    {
        const char* name = PartName(part);
        if (std::strcmp(name, facePlane) == 0)
        {
            planeMesh = part;
            part->visible = false;
            part->kind = PART_KIND_ALPHA;
        }
        else if (std::strcmp(name, otherPlane) == 0)
            part->visible = false;
        else if (std::strcmp(name, "shadow_ah") == 0)
        {
            shadowMesh = part;
            part->visible = false;
        }
        else if (std::strcmp(name, "light_01_ah") == 0 || std::strcmp(name, "light_02_ah") == 0 ||
                 std::strcmp(name, "light_plane_ah") == 0)
        {
            part->visible = true;
            part->kind = PART_KIND_ALPHA;
        }
    }
    model->forceHighDetail = false;
    model->alphaBlendState = static_cast<BlendStateSeparate*>(BlendState::AlphaBlend);
    return true;
}

void CardAnim::ParseScript(const char* bytes, size_t size)
{
    // Any run of '\n' and '\r' ends a line; a longer line than the limit is cut there.
    std::string line;
    // The loop runs one step past the last byte and sees a line end there, so a final line without
    // one is still parsed. Empty lines are skipped, which is why "\r\n" does not produce an extra
    // line.
    for (size_t i = 0; i <= size; ++i)
    {
        const char c = i < size ? bytes[i] : '\n';
        if (c == '\n' || c == '\r')
        {
            if (!line.empty())
                ParseLine(line.c_str());
            line.clear();
        }
        else if (c != '\0' && line.size() < size_t(kLineMax))
            line.push_back(c);
    }
}

CardAnim* CardAnim::Load()
{
    File* file = FileSystem::Open(kScriptFile);
    if (!file)
        return nullptr;
    CardAnim* anim = new CardAnim();
    const int size = file->GetSize();
    std::vector<char> bytes(size_t(size > 0 ? size : 0));
    // An empty file or a short read parses nothing. The model then stays null, FinishLoad fails
    // and the caller gets null.
    const bool read = size > 0 && file->Read(bytes.data(), size) == size;
    file->Close();
    delete file;
    if (read)
        anim->ParseScript(bytes.data(), bytes.size());
    KV_ASSERT_MSG(anim->model, "Expression: anim->m_model");
    // A script without a model gives no card: nothing of it could be drawn or hit.
    if (!anim->FinishLoad())
    {
        delete anim;
        return nullptr;
    }
    return anim;
}

// The clip number is handed on unchecked, so it must be one of the Clip values. lastFrame is left
// as it is; StepEvents copes with the frame jumping back.
void CardAnim::PlayClip(int clip, float speed)
{
    if (!model)
        return;
    model->SetNodeAnimationIndex(clip);
    for (ModelPart* part : model->parts)
        part->nodeAnimated = true;
    model->SetNodeAnimationSpeed(speed);
    model->PlayNodeAnimation();
}

void CardAnim::ShowFlipDownEnd()
{
    if (!model || !model->model)
        return;
    // The time is moved after PlayClip, since that starts the clip from its beginning. Looping is
    // off, so the card stays in the end pose.
    PlayClip(FLIP_DOWN, 1.0f);
    const Model& m = *model->model;
    if (FLIP_DOWN < m.animations.Length())
        model->nodeAnimTime = m.animations[FLIP_DOWN]->duration;
}

bool CardAnim::IsPlaying() const
{
    return model && model->nodeAnimPlaying;
}

float CardAnim::GetFrame() const
{
    return model ? model->nodeAnimFrame : 0.0f;
}

int CardAnim::StepEvents(int f)
{
    int started = 0;
    // With lastFrame at 45 or above, an event at 45 is not repeated: a step from 43 to 46 plays
    // it, the next one from 46 does not. When a new clip moves the frame back, nothing matches and
    // lastFrame follows it down.
    if (lastFrame != -1)
        for (const TEvent& e : events)
        {
            if (e.kind != 0 || !soundsEnabled || !(lastFrame < e.frame && e.frame <= f))
                continue;
            if (e.sound)
            {
                e.sound->Play();
                ++started;
            }
            else if (e.name[0])
            {
                if (SoundSourceStreamed* s = CreateStreamedSound(e.name, 1.0f))
                    s->Play();
                ++started;
            }
        }
    // This advances even while sounds are disabled, so enabling them later does not replay what
    // was passed over.
    lastFrame = f;
    return started;
}

void CardAnim::Update()
{
    if (!model)
        return;
    // The animation moves first so that the events are tested against the new frame. The fraction
    // is cut: frame 45.9 counts as 45.
    model->UpdateNodeAnimation(FrameTime);
    StepEvents(int(model->nodeAnimFrame));
}

void CardAnim::SetRevealSound(int /*quality*/, SoundSourceBuffered* sound)
{
    // This drops all events, those of the script and the flip sound included, so AddFlipSound has
    // to be called after it.
    events.Clear();
    AddEvent(kRevealSoundFrame, 0, sound, "");
}

void CardAnim::AddFlipSound()
{
    // Each call appends another event; calling it twice plays the sound twice at frame 90.
    AddEvent(kFlipSoundFrame, 0, nullptr, kFlipSoundFile);
}

void CardAnim::Render(const RenderParams& p)
{
    Graphics* device = Graphics::GetInstance();
    if (!model || !device)
        return;
    const Matrix world = Matrix::Multiply(p.matrix, transform);
    if (p.pass == 0)
    {
        float saved[4];
        // drawFlat overwrites the device colour, which is put back below. The depth, blend and
        // rasterizer states it sets are not, so a caller that needs them must keep them itself, as
        // CardAnimRow::Render does with a snapshot.
        std::memcpy(saved, device->color, sizeof(saved));
        auto drawFlat = [&](ModelPart* part, Texture2D* texture, float alpha)
        {
            if (!part || !part->currentMesh)
                return;
            device->depthState = DepthState::TestLessEqual;
            device->blendState = BlendState::AlphaBlend;
            device->rasterizerState = RasterizerState::CullNone;
            device->SetPendingTexture(0, texture ? texture : GetSceneWhiteTexture());
            device->color[0] = device->color[1] = device->color[2] = 1.0f;
            device->color[3] = alpha;
            part->currentMesh->DrawWithProgram(Matrix::Multiply(world, part->world));
        };
        if (p.picture)
            drawFlat(planeMesh, p.picture, 1.0f);
        if (shadowMesh)
            drawFlat(shadowMesh, shadowMesh->diffuse, 0.6f);
        std::memcpy(device->color, saved, sizeof(saved));
    }
    const char* quality = QualityMaterialName(p.quality);
    for (ModelPart* part : model->parts)
    {
        const char* name = card_anim_detail::PartName(part);
        // Among the quality meshes only the one matching the requested quality stays visible. This
        // is decided anew on each call, so the quality may change from one draw to the next.
        if (std::strstr(name, "q_"))
            part->visible = *quality && std::strcmp(name, quality) == 0;
    }
    model->Render(world, p.pass);
}

void CardAnim::ComputeScreenCorners()
{
    // Without a scene the corners keep their previous values.
    Scene* scene = GetScene();
    if (scene)
        ComputeScreenCorners(scene->frustum, ScreenWidth, ScreenHeight);
}

void CardAnim::ComputeScreenCorners(const Frustum& frustum, int w, int h)
{
    if (!model || !model->model)
        return;
    const Model& m = *model->model;
    const Vector3 c = m.boundsCentre;
    const Vector3 half = (m.boundsMax - m.boundsMin) * 0.5f;
    // The corners lie in the card's own plane y = 0 and run around it: 0 to 1 along x, 1 to 2
    // along z. HitTestCorners relies on this order. The animated positions of the parts are not
    // consulted.
    const Vector3 local[4] = {Vector3(c.x - half.x, 0.0f, c.z - half.z), Vector3(c.x + half.x, 0.0f, c.z - half.z),
                              Vector3(c.x + half.x, 0.0f, c.z + half.z), Vector3(c.x - half.x, 0.0f, c.z + half.z)};
    for (int i = 0; i < 4; ++i)
    {
        Vector3 ndc;
        frustum.ProjectPointFlipped(transform.TransformPoint(local[i]), ndc);
        // Maps -1..1 to pixels: with w = 800, an ndc.x of 0 becomes 400.
        corners[i] = Vector3((ndc.x + 1.0f) * float(w) * 0.5f, (ndc.y + 1.0f) * float(h) * 0.5f, ndc.z);
    }
}

bool CardAnim::HitTestCorners(const Vector3 c[4], int x, int y)
{
    // For corners at x = 100 and 180, dx is 80 and the hit range is 120 < x < 160, both ends
    // excluded. Corner 1 must be right of corner 0 and corner 2 below it; otherwise the range is
    // empty and nothing hits.
    const int dx = int(c[1].x - c[0].x);
    const int dy = int(c[2].y - c[0].y);
    const float fx = float(x), fy = float(y);
    return c[0].x + float(dx / 4) < fx && fx < c[0].x + float(dx / 4) + float(dx / 2) && c[0].y + float(dy / 4) < fy &&
           fy < c[1].y + float(dy / 4) + float(dy / 2);
}

bool CardAnim::HitTest(int x, int y)
{
    if (!model)
        return false;
    // The corners are computed again for each test, so a transform set since the last one counts.
    ComputeScreenCorners();
    return HitTestCorners(corners, x, y);
}

bool CardAnim::HitTest(int x, int y, const Frustum& frustum, int w, int h)
{
    if (!model)
        return false;
    ComputeScreenCorners(frustum, w, h);
    return HitTestCorners(corners, x, y);
}
