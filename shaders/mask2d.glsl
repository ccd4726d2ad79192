// 2D batches drawn through a mask: vertex colour times texture (unit 0), times the mask texture's alpha
// (unit 1). Parameter 0 is the mask rectangle in target pixels, parameter 1 the part of the mask texture
// spread over it (u, v, width, height, v from the top), parameter 2.xy an offset added to the mask
// coordinates. MASK_KEEP draws only inside the mask's shape and rectangle; otherwise the shape is cut out.
VARYING vec2 v_uv;
VARYING vec4 v_col;
VARYING vec2 v_mask;
#ifdef VERT_SHADER
in vec4 att_pos;
in vec4 att_col;
in vec2 att_uv0;
void main()
{
    gl_Position = ProjectWorld(att_pos.xyz);
    v_uv = att_uv0;
    v_col = att_col;
    // A zero-sized mask rectangle must not divide by zero: it maps everything outside the mask.
    vec2 size = max(abs(param[0].zw), vec2(1e-6));
    v_mask = (att_pos.xy - param[0].xy) / size;
}
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
out vec4 FragColor;
void main()
{
    vec4 c = v_col * texture(tex0, v_uv);
    vec2 m = param[1].xy + v_mask * param[1].zw + param[2].xy;
    float a = texture(tex1, vec2(m.x, 1.0 - m.y)).a;
    bool inside = all(greaterThanEqual(v_mask, vec2(0.0))) && all(lessThanEqual(v_mask, vec2(1.0)));
#ifdef MASK_KEEP
    c *= inside ? a : 0.0;
#else
    c *= inside ? 1.0 - a : 1.0;
#endif
    FragColor = c;
}
#endif
