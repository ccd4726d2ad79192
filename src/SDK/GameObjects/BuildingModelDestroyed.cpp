/*
 * Builds the drawable parts of a ruin from a model's meshes: the old parts go first, the root part
 * comes next, then one opaque part for each mesh whose name starts with the prefix, whose kind its
 * texture's name and then its own name may change.
 */
#include "SDK/GameObjects/BuildingModelDestroyed.h"

#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <cstring>

namespace
{
constexpr const char* kRuinPrefix = "dmg_off";
constexpr int kNamedKindFormats[] = {6, 9, 10, 16, 17, 18};
} // namespace

bool BuildingModelDestroyed::NameRulesApplyToFormat(int format)
{
    for (int f : kNamedKindFormats)
        if (f == format)
            return true;
    return false;
}

void BuildingModelDestroyed::Load(Model* newModel)
{
    if (newModel)
    {
        DeleteParts();
        primaryTexture = detailTexture = secondaryTexture = nullptr;
        model = newModel;
        LoadRootPart();
        for (uint32_t i = 0; i < model->meshCount; ++i)
        {
            Mesh* mesh = &model->meshes[i];
            // A mesh without a name counts as an empty string, which fails the prefix test, so it
            // is skipped.
            const char* name = mesh->name ? mesh->name : "";
            if (std::strncmp(name, kRuinPrefix, std::strlen(kRuinPrefix)) != 0)
                continue;
            ModelPart* part = new ModelPart(nullptr, nullptr, mesh, nullptr);
            part->kind = PART_KIND_OPAQUE;
            // The index is one byte: mesh 300 is stored as 255 instead of wrapping round to 44.
            part->index = uint8_t(i < 255 ? i : 255);
            part->diffuse = mesh->GetTexture();
            part->visible = !mesh->hidden;
            const char* textureName = part->diffuse ? part->diffuse->GetFileName() : nullptr;
            // A grey picture kept as grey and alpha came from an RGBA8 file.
            if (textureName && textureName[0] &&
                NameRulesApplyToFormat(part->diffuse->greyAlpha ? int(TextureFormat::RGBA8) : int(part->diffuse->format)))
                ApplyTextureNameKind(*part, textureName);
            // Runs after the texture name rule, so where both set a kind the mesh name decides.
            ApplyMeshNameKind(*part, name);
            part->nodeAnimated = HasNodeAnimation();
            parts.Add(part);
        }
        FinishPartsLoad();
    }
    // The high-detail flag is not reset first: a model already at high detail keeps its parts' meshes.
    SetHighDetail(true);
}
