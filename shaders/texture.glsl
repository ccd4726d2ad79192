// Full-screen texture draws: tex0 alone, USE_DUAL_TEX multiplies by tex1, USE_LENSDIRT adds the dirt
// texture (tex1) scaled by the bloom (tex2) and parameter 0.x.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec4 att_pos;
in vec2 att_uv0;
void main()
{
    v_uv = att_uv0;
    gl_Position = vec4(att_pos.xy, 0.0, 1.0);
}
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
out vec4 FragColor;
void main()
{
    vec4 c = texture(tex0, v_uv);
#if defined(USE_DUAL_TEX)
    c *= texture(tex1, v_uv);
#elif defined(USE_LENSDIRT)
    c.rgb += texture(tex1, v_uv).rgb * texture(tex2, v_uv).rgb * param[0].x;
#endif
    FragColor = c;
}
#endif
