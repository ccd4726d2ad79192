#include "SDK/Graphics/Texture/Texture2D.h"

#include <GL/glew.h>

uint32_t Texture2D::GetGLTarget() const { return kind == TEXTURE_KIND_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }
