// Point-light volumes of the deferred path: the light (parameter 0: position and radius) lights the
// G-buffer (tex0 albedo, tex1 normal, tex2 depth) inside its sphere.
#ifdef VERT_SHADER
in vec3 att_pos;
void main() { gl_Position = ProjectWorld(param[0].xyz + att_pos * param[0].w); }
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
uniform sampler2D tex2;
out vec4 FragColor;
void main()
{
    vec2 uv = gl_FragCoord.xy / vec2(textureSize(tex0, 0));
    float dist = LinearizeDepth(texture(tex2, uv).r);
    vec3 n = texture(tex1, uv).xyz * 2.0 - 1.0;
    float fall = clamp(1.0 - dist / (param[0].w + GAME_ZNEAR), 0.0, 1.0);
    FragColor = vec4(texture(tex0, uv).rgb * fall * max(n.y, 0.2), 1.0);
}
#endif
