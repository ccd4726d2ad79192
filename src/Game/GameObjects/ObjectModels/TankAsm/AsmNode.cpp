/*
 * Frees and replaces a node's owned name and computes its placement; UpdateMatrix reads the
 * parent's nodeMatrix as it stands, so parents must be updated before their children.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/AsmNode.h"

#include <cstring>

AsmNode::~AsmNode()
{
    delete[] name;
}

void AsmNode::SetName(const char* text)
{
    delete[] name;
    name = nullptr;
    if (!text)
        return;
    size_t length = strnlen(text, kMaxNameLength);
    name = new char[length + 1];
    std::memcpy(name, text, length);
    name[length] = '\0';
}

void AsmNode::UpdateMatrix()
{
    Matrix::Multiply(localMatrix, extraMatrix, nodeMatrix);
    if (parent)
        nodeMatrix = Matrix::Multiply(parent->nodeMatrix, nodeMatrix);
}
