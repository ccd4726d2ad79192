// A sky texture (tex0) on the dome without parameters.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec2 att_uv0;
void main()
{
    v_uv = att_uv0;
    gl_Position = ProjectWorld(frame.camPos.xyz + att_pos).xyww;
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main() { FragColor = texture(tex0, v_uv); }
#endif
