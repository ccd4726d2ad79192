// Screen-space textured quads (layout 13: position, colour, uv, then (s, t)) in normalised screen
// coordinates with y pointing down. Plain: tex0 times the vertex colour. USE_DUAL_TEX: a lens drop that
// shows the screen copy (tex1) bent through it, (s, t) being the corner inside the drop. USE_LENSDIRT: dirt
// specks lit by the sun: param[0] = (sun x, sun y, flare intensity, unused), (s, t) the speck's centre.
VARYING vec4 v_col;
VARYING vec2 v_uv;
VARYING vec2 v_st;
VARYING vec2 v_screen;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec4 att_col;
in vec4 att_uv0;
void main()
{
    v_col = att_col;
    v_uv = att_uv0.xy;
    v_st = att_uv0.zw;
    v_screen = vec2(att_pos.x * 0.5 + 0.5, 0.5 - att_pos.y * 0.5);
    gl_Position = vec4(att_pos.x, -att_pos.y, 0.0, 1.0);
}
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
out vec4 FragColor;
void main()
{
    vec4 c = texture(tex0, v_uv) * v_col;
#if defined(USE_DUAL_TEX)
    vec2 bend = (v_st - 0.5) * 0.06;
    vec3 seen = texture(tex1, v_screen - bend).rgb;
    c = vec4(mix(c.rgb, seen * c.a, 0.6), c.a);
#elif defined(USE_LENSDIRT)
    float d = length(v_st - param[0].xy);
    float lit = param[0].z * clamp(1.0 - d * 0.8, 0.0, 1.0);
    c = vec4(c.rgb * lit * 4.0, 0.0);
#endif
    FragColor = c;
}
#endif
