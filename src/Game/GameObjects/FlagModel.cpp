// The pole flag of capture bases: a flip-book of cloth frames that rises with the base's hold.
#include "Game/GameObjects/FlagModel.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/TextureLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
bool NameBeginsWith(const char* name, const char* prefix)
{
    return name && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool NameIs(const char* name, const char* wanted) { return name && std::strcmp(name, wanted) == 0; }
} // namespace

void FlagModel::Load(Model* newModel)
{
    if (!newModel)
        return;
    // The base call comes first because the loop below searches the parts it builds.
    GameObjectModel::Load(newModel);
    // Finds from an earlier model are dropped, or a name absent from the new one would leave the
    // old pointer in place.
    m_cloth.Clear();
    m_pole = nullptr;
    m_emblem = nullptr;
    for (ModelPart* part : parts)
    {
        // Only the beginning of the name counts, and the order of the parts list becomes the
        // playing order. The frames stay hidden until Update picks one.
        if (NameBeginsWith(part->name, "flag"))
        {
            part->visible = false;
            m_cloth.Add(part);
        }
        else if (NameIs(part->name, "oh_0"))
            m_pole = part;
        else if (NameIs(part->name, "oh_emblema"))
            m_emblem = part;
        else if (NameIs(part->name, "col_body"))
            part->visible = false; // the collision body is never drawn
    }
    // Update does nothing without a pole, so the root part stands in when no mesh has the pole's
    // name.
    if (!m_pole)
        m_pole = GetRootPart();
    m_clock = 0.0f;
    m_visibleFrame = -1;
    SetHighDetail(true);
}

void FlagModel::Update(const Matrix& worldMatrix)
{
    GameObjectModel::Update(worldMatrix);
    // The count is both the speed and the divisor of the wrap below, so it must be above 0 there.
    const int n = m_cloth.Length();
    if (!m_pole || !m_pole->currentMesh || n <= 0)
        return;
    // The clock wraps at the frame count: a match of hours keeps its precision.
    m_clock = std::fmod(m_clock + float(n) * FrameTime, float(n));
    // The negated test also catches NaN, which a plain "less than 0" would let through into the
    // cast to int.
    if (!(m_clock >= 0.0f))
        m_clock = 0.0f;
    // With 8 frames and a step of 0.05 s the clock gains 0.4: from 7.8 it wraps to 0.2, which
    // shows frame 0. A full cycle takes one second whatever the count.
    m_visibleFrame = std::clamp(int(m_clock), 0, n - 1);
    for (int i = 0; i < n; ++i)
    {
        ModelPart* frame = m_cloth[i];
        frame->visible = i == m_visibleFrame;
        if (!frame->visible || !frame->currentMesh)
            continue;
        // Each step starts from the mesh's own transform, so the factor never compounds. At raise
        // 0.5 it is 0.7, and a rest height of 10 becomes 7.
        Matrix rest = frame->currentMesh->localTransform;
        rest.m[13] *= GetHeightFactor();
        frame->SetRestTransform(rest);
    }
}

void FlagModel::Render(const Matrix& worldMatrix, int pass)
{
    if (pass != 0 && pass != 1)
        return;
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // The device's states are kept and put back after drawing, so that what is drawn next does not
    // inherit the flag's. Culling is off so that the cloth shows from both sides.
    BlendState* blend = device->blendState;
    RasterizerState* rasterizer = device->rasterizerState;
    DepthState* depth = device->depthState;
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterNoCull;
    device->depthState = DepthDefault;
    GameObjectModel::Render(worldMatrix, pass);
    device->blendState = blend;
    device->rasterizerState = rasterizer;
    device->depthState = depth;
}

// A clamp alone would pass NaN on into the frame's height; infinities give 0 too, not 1.
void FlagModel::SetRaise(float ratio) { m_raise = std::isfinite(ratio) ? std::clamp(ratio, 0.0f, 1.0f) : 0.0f; }

void FlagModel::SetTeamTextures(int team)
{
    if (!Graphics::GetInstance())
        return;
    const char* cloth = team == 0 ? "flag_blue.tga" : team == 1 ? "flag_red.tga" : "flag_green.tga";
    const char* emblem = team == 0   ? "domination_base_blue_D.tga"
                         : team == 1 ? "domination_base_red_D.tga"
                                     : "domination_base_neutral_D.tga";
    char path[256];
    std::snprintf(path, sizeof(path), "%s/models/textures/%s", "data", cloth);
    Texture2D* clothTexture = LoadTexture(path, FilterLinear, WrapRepeat, false);
    std::snprintf(path, sizeof(path), "%s/models/textures/%s", "data", emblem);
    Texture2D* emblemTexture = LoadTexture(path, FilterLinear, WrapRepeat, false);
    // A texture that did not load leaves the parts with the one they had. The frames and the
    // emblem are those found by Load, so this has an effect only after it.
    for (ModelPart* frame : m_cloth)
        if (clothTexture)
            frame->diffuse = clothTexture;
    if (m_emblem && emblemTexture)
        m_emblem->diffuse = emblemTexture;
}
