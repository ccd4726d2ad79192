// Atmospheric scattering of the sky. PRE_RENDER paints the sky's panorama (the second Rayleigh buffer with
// RAYLEIGHT_BUF2; HDR keeps values above 1) from parameters 0 (sun direction, 0.8 radiance z), 1 and 2
// (the third term's coefficients), 3 (ambient, 1 - ambient intensity), 4 (sun radiance, horizon term),
// 5 (a quarter of the sun colour). Otherwise the sky's full-screen pass at the far plane: parameters 0..2
// the corner rays (pointing back toward the camera), 3 (sun colour, cloud phase - 0.5), 4 (sun radiance,
// horizon transmittance), 5 (the sun's unit direction), the sky texture on unit 2.
VARYING vec3 v_dir;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
#ifdef PRE_RENDER
    // The panorama: x around the horizon, y from the horizon to the zenith.
    float yaw = att_pos.x * 3.1415927;
    float pitch = clamp(att_pos.y * 0.5 + 0.5, 0.0, 1.0) * 1.5707964;
    v_dir = vec3(sin(yaw) * cos(pitch), sin(pitch), cos(yaw) * cos(pitch));
    gl_Position = vec4(att_pos.xy, 0.0, 1.0);
#else
    v_dir = -param[CornerIndex(att_pos.z)].xyz;
    gl_Position = vec4(att_pos.xy, 1.0, 1.0);
#endif
}
#else
uniform sampler2D tex2;
out vec4 FragColor;
void main()
{
    vec3 dir = normalize(v_dir);
#ifdef PRE_RENDER
    vec3 sunDir = normalize(param[0].xyz + vec3(0.0, 1e-6, 0.0));
    float mu = dot(dir, sunDir);
    float depth = 1.0 / max(dir.y + 0.15, 0.15);
    vec3 rayleigh = exp2(param[2].xyz * depth) * (0.75 * (1.0 + mu * mu));
    vec3 mie = param[5].rgb * pow(max(mu, 0.0), 8.0) * 4.0;
    vec3 c = param[4].rgb * rayleigh + mie + param[3].rgb;
#ifdef RAYLEIGHT_BUF2
    c = param[4].rgb * rayleigh;
#endif
#ifndef HDR
    c = clamp(c, 0.0, 1.0);
#endif
    FragColor = vec4(c, 1.0);
#else
    // The sky texture's cloud layer (unit 2) scrolled by the phase.
    // Parameter 5: the sun's direction as SkyColor normalises it, once for the pass instead of per pixel.
    vec3 c = SkyClouds(SkyColorToward(dir, param[5].xyz), dir, tex2, param[3].w, param[3].rgb);
    FragColor = vec4(c, 1.0);
#endif
}
#endif
