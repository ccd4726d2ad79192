// Particles: one batch of textured quads (layout 14) written back to front, blended premultiplied (one,
// one minus source alpha). att_uv0 = sprite uv (xy) and light-map uv (zw); att_uv1 = mask uv (xy) and the
// two shading values (z: how much the light-map cell shades the colour, w: how much the mask cell cuts the
// coverage). tex0 the particle sheet, tex1 the light maps, tex2 the masks. Vertex colours arrive with the
// blend kind already folded in (alpha 0 adds, alpha a covers), so the sprite's alpha scales both.
//
// HAZE: the heat-haze pass (layout 26: position, strength, corner uv). tex0 the distortion noise, tex1 the
// copy of the screen; param[4] = (screen u scale, screen v scale, unused, scroll phase), param[5] =
// (x amplitude, y amplitude, noise scale, unused). Output alpha fades the distorted copy in toward the
// quad's centre.
#ifdef HAZE
VARYING vec2 v_corner;
VARYING float v_strength;
VARYING vec4 v_clip;
#else
VARYING vec4 v_col;
VARYING vec4 v_uv0;
VARYING vec4 v_uv1;
#endif

#ifdef VERT_SHADER
#ifdef HAZE
in vec4 att_pos;
in vec2 att_uv0;
void main()
{
    v_corner = att_uv0;
    v_strength = att_pos.w;
    v_clip = ProjectWorld(att_pos.xyz);
    gl_Position = v_clip;
}
#else
in vec3 att_pos;
in vec4 att_col;
in vec4 att_uv0;
in vec4 att_uv1;
void main()
{
    v_col = att_col;
    v_uv0 = att_uv0;
    v_uv1 = att_uv1;
    gl_Position = ProjectWorld(att_pos);
}
#endif
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
out vec4 FragColor;
#ifdef HAZE
void main()
{
    vec2 screen = (v_clip.xy / v_clip.w) * 0.5 + 0.5;
    vec2 noiseUv = v_corner * param[5].z + vec2(param[4].w, param[4].w * 0.5);
    vec2 n = texture(tex0, noiseUv).rg * 2.0 - 1.0;
    vec2 offset = n * param[5].xy * v_strength;
    vec2 c = v_corner * 2.0 - 1.0;
    float fade = clamp(1.0 - dot(c, c), 0.0, 1.0) * clamp(v_strength, 0.0, 1.0);
    vec3 copied = texture(tex1, screen * param[4].xy + offset).rgb;
    FragColor = vec4(copied, fade);
}
#else
void main()
{
    vec4 s = texture(tex0, v_uv0.xy);
    vec3 light = texture(tex1, v_uv0.zw).rgb;
    float mask = texture(tex2, v_uv1.xy).a;
    float cover = s.a * mix(1.0, mask, clamp(v_uv1.w, 0.0, 1.0));
    vec3 shade = mix(vec3(1.0), light, clamp(v_uv1.z, 0.0, 1.0));
    FragColor = vec4(v_col.rgb * s.rgb * shade * cover, v_col.a * cover);
}
#endif
#endif
