// Screen and world quads. With 6 or 11 parameters: object rows 0..2, then UV scale/offset (3), a second
// colour (4) and the colour (last); with 3: a textured quad with rows 0..1 as a 2D transform and the
// colour; USE_UVSKEW shears the texture by parameter 3.x (u by v) and 3.y (v by u) and shifts it by 3.zw; USE_ALPHA_POSW takes alpha from position w.
VARYING vec2 v_uv;
VARYING vec4 v_col;
#ifdef VERT_SHADER
in vec4 att_pos;
in vec4 att_col;
in vec2 att_uv0;
void main()
{
    vec4 p = vec4(att_pos.xyz, 1.0);
#if NUM_PARAM >= 4
    vec3 world = TransformRows(param[0], param[1], param[2], p);
    gl_Position = ProjectWorld(world);
#elif NUM_PARAM >= 3
    gl_Position = vec4(dot(param[0].xy, p.xy) + param[0].z, dot(param[1].xy, p.xy) + param[1].z, 0.0, 1.0);
#else
    gl_Position = vec4(p.xy, 0.0, 1.0);
#endif
    v_uv = att_uv0;
#if NUM_PARAM >= 6
    v_uv = v_uv * param[3].xy + param[3].zw;
#endif
#ifdef USE_UVSKEW
    v_uv += vec2(v_uv.y * param[3].x, v_uv.x * param[3].y) + param[3].zw;
#endif
#ifdef USE_COLOR
    v_col = att_col;
#else
    v_col = vec4(1.0);
#endif
#ifdef USE_ALPHA_POSW
    v_col.a *= att_pos.w;
#endif
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    vec4 c = v_col * param[NUM_PARAM - 1];
#if defined(USE_TEX) || NUM_PARAM == 3
    c *= texture(tex0, v_uv);
#endif
#if NUM_PARAM >= 6
    c.rgb += param[4].rgb * param[4].a;
#endif
    FragColor = c;
}
#endif
