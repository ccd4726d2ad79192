// Atmospheric scattering of the sky: PRE_RENDER renders the scattering into a lookup target (the second
// Rayleigh buffer with RAYLEIGHT_BUF2, HDR keeps values above 1), otherwise the sky is drawn at GAME_ZFAR
// from the lookup. Parameters: sun direction, colours and scattering constants.
VARYING vec3 v_dir;
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec4 att_pos;
in vec2 att_uv0;
void main()
{
    v_uv = att_uv0;
#ifdef PRE_RENDER
    v_dir = vec3(att_pos.xy, 1.0);
    gl_Position = vec4(att_pos.xy, 0.0, 1.0);
#else
    v_dir = att_pos.xyz;
    gl_Position = ProjectWorld(frame.camPos.xyz + att_pos.xyz * (GAME_ZFAR * 0.9));
#endif
}
#else
uniform sampler2D tex0;
uniform sampler2D tex1;
out vec4 FragColor;
void main()
{
    vec3 dir = normalize(v_dir);
    float mu = dot(dir, normalize(param[0].xyz + vec3(0.0, 1e-4, 0.0)));
    vec3 rayleigh = param[1].rgb * (0.75 * (1.0 + mu * mu));
    vec3 mie = param[2].rgb * pow(max(mu, 0.0), 8.0) * param[3].x;
#ifdef PRE_RENDER
    vec3 c = rayleigh + mie;
#ifdef RAYLEIGHT_BUF2
    c = rayleigh * param[4].rgb;
#endif
#ifndef HDR
    c = clamp(c, 0.0, 1.0);
#endif
    FragColor = vec4(c, 1.0);
#else
    vec3 c = texture(tex0, v_uv).rgb + texture(tex1, v_uv).rgb * param[4].x;
    FragColor = vec4(c, 1.0);
#endif
}
#endif
