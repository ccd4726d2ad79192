// Copies tex0 to the target; FLIP_Y turns it upside down. Any mesh of the screen-quad model.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
    v_uv = att_pos.xy * 0.5 + 0.5;
#ifdef FLIP_Y
    v_uv.y = 1.0 - v_uv.y;
#endif
    gl_Position = vec4(att_pos.xy, ScreenQuadDepth(att_pos.z), 1.0);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main() { FragColor = texture(tex0, v_uv); }
#endif
