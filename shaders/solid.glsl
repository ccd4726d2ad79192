// Fills with parameter 0. Any mesh of the screen-quad model (mesh 3 lies just before the far plane).
#ifdef VERT_SHADER
in vec3 att_pos;
void main() { gl_Position = vec4(att_pos.xy, ScreenQuadDepth(att_pos.z), 1.0); }
#else
out vec4 FragColor;
void main() { FragColor = param[0]; }
#endif
