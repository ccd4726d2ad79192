// Debug vectors of meshes (normals, tangents) as lines in world space; colour = parameter 0.
#ifdef VERT_SHADER
in vec3 att_pos;
void main() { gl_Position = ProjectWorld(att_pos); }
#else
out vec4 FragColor;
void main() { FragColor = param[0]; }
#endif
