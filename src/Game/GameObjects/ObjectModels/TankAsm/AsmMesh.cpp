#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"

#include "SDK/Graphics/Model/Mesh.h"

#include <initializer_list>
#include <string>

namespace asm_mesh
{
bool ContainsAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Lowered(const char* name)
{
    std::string text = name ? name : "";
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace asm_mesh

void AsmMesh::FilterBaseMeshes(Array<Mesh*>& meshes)
{
    for (int i = meshes.Length() - 1; i >= 0; --i)
    {
        const char* name = meshes[i] ? meshes[i]->name : nullptr;
        std::string lowered = asm_mesh::Lowered(name);
        bool helper = asm_mesh::ContainsAny(lowered, {"_mov", "collision"});
        // Level and look suffixes are matched anywhere in the name, as the mesh tables match them.
        bool coarse = !name || !name[0] ||
                      asm_mesh::ContainsAny(lowered, {"_lod001", "_lod1", "_lod002", "_lod2", "_dmg"});
        if (helper || coarse)
            meshes.RemoveAt(i);
    }
}
