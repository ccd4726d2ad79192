// POST_BLUR: one radial blur step of the god rays toward the sun, over the screen-quad model's centre fan.
// Parameter 0: (sun screen x, y in clip space, step length, weight); parameter 1: (1 / source width, ...).
// Reads and writes the red channel.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
    v_uv = att_pos.xy * 0.5 + 0.5;
    gl_Position = vec4(att_pos.xy, ScreenQuadDepth(att_pos.z), 1.0);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    vec2 sun = param[0].xy * 0.5 + 0.5;
    vec2 delta = (sun - v_uv) * param[0].z;
    float sum = 0.0;
    float weight = 1.0;
    float total = 0.0;
    for (int i = 0; i < 8; ++i)
    {
        sum += texture(tex0, v_uv + delta * float(i)).r * weight;
        total += weight;
        weight *= 1.0 - param[0].w;
    }
    FragColor = vec4(sum / total, 0.0, 0.0, 1.0);
}
#endif
