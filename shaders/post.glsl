// The final post pass: tone map of the HDR image (tex0) with exposure and tuning (parameters 0..4);
// DOF mixes in the blurred image (tex1) by depth (tex2); FXAA smooths edges.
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
float PostLuma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main()
{
    vec3 c = texture(tex0, v_uv).rgb;
#ifdef FXAA
    vec2 texel = 1.0 / vec2(textureSize(tex0, 0));
    vec3 nw = texture(tex0, v_uv + texel * vec2(-1.0, -1.0)).rgb;
    vec3 ne = texture(tex0, v_uv + texel * vec2(1.0, -1.0)).rgb;
    vec3 sw = texture(tex0, v_uv + texel * vec2(-1.0, 1.0)).rgb;
    vec3 se = texture(tex0, v_uv + texel * vec2(1.0, 1.0)).rgb;
    float range = max(max(PostLuma(nw), PostLuma(ne)), max(PostLuma(sw), PostLuma(se))) -
                  min(min(PostLuma(nw), PostLuma(ne)), min(PostLuma(sw), PostLuma(se)));
    c = mix(c, (nw + ne + sw + se) * 0.25, clamp(range * 2.0, 0.0, 0.5));
#endif
#ifdef DOF
    float dist = LinearizeDepth(texture(tex2, v_uv).r);
    c = mix(c, texture(tex1, v_uv).rgb, clamp(abs(dist - param[3].x) * param[3].y, 0.0, 1.0));
#endif
    c *= param[0].x;
    c = ToneMap(c) * param[1].rgb + param[2].rgb;
    FragColor = vec4(mix(vec3(PostLuma(c)), c, param[4].x), 1.0);
}
#endif
