// Fills with parameter 0.
#ifdef VERT_SHADER
in vec4 att_pos;
void main() { gl_Position = vec4(att_pos.xy, 0.0, 1.0); }
#else
out vec4 FragColor;
void main() { FragColor = param[0]; }
#endif
