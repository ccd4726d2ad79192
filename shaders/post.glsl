// The final post pass over the full-screen triangle: tex0 the lit image (already mapped to display range
// by the lighting composites), tex1 the bloom (its blurred copy), tex2 the scene depth. Parameters: 0 depth of field (k, b, strength: blur = clamp(k d + b) with d
// the normalised view distance), 1 the texel size / 6 and / 2, 2 the texel size, 3 (sun colour scaled
// to a largest channel of 2/3, tuning scalar), 4 the tuning vector of the filmic curve.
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
uniform sampler2D tex1;
uniform sampler2D tex2;
out vec4 FragColor;
float PostLuma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main()
{
    vec3 c = texture(tex0, v_uv).rgb;
#ifdef FXAA
    vec2 texel = param[2].xy;
    vec3 nw = texture(tex0, v_uv + texel * vec2(-1.0, -1.0)).rgb;
    vec3 ne = texture(tex0, v_uv + texel * vec2(1.0, -1.0)).rgb;
    vec3 sw = texture(tex0, v_uv + texel * vec2(-1.0, 1.0)).rgb;
    vec3 se = texture(tex0, v_uv + texel * vec2(1.0, 1.0)).rgb;
    float lo = min(min(PostLuma(nw), PostLuma(ne)), min(PostLuma(sw), PostLuma(se)));
    float hi = max(max(PostLuma(nw), PostLuma(ne)), max(PostLuma(sw), PostLuma(se)));
    c = mix(c, (nw + ne + sw + se) * 0.25, clamp((hi - lo) * 2.0, 0.0, 0.5));
#endif
    vec3 bloom = texture(tex1, v_uv).rgb;
#ifdef DOF
    float d = (LinearizeDepth(texture(tex2, v_uv).r) - GAME_ZNEAR) / (GAME_ZFAR - GAME_ZNEAR);
    float blur = clamp(d * param[0].x + param[0].y, 0.0, 1.0) * param[0].z;
    c = mix(c, bloom, blur);
#endif
    // Bright parts bleed into their surroundings.
    c += max(bloom - vec3(0.4), vec3(0.0)) * 0.5;
    FragColor = vec4(c, 1.0);
}
#endif
