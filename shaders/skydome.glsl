// The sky dome around the camera: gradient from parameter 0 (horizon) to parameter 1 (zenith), both set
// by GraphicsExtensions::SetSkyDomeParams, and the sun's disc from the scene block (direction and colour);
// ENABLE_STARS adds stars from tex0 (tiling parameter 4.xy, strength 5.x).
VARYING vec3 v_dir;
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
in vec2 att_uv0;
void main()
{
    v_dir = att_pos;
    v_uv = att_uv0;
    gl_Position = ProjectWorld(frame.camPos.xyz + att_pos).xyww;
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
void main()
{
    vec3 dir = normalize(v_dir);
    vec3 c = mix(param[0].rgb, param[1].rgb, clamp(dir.y, 0.0, 1.0));
    float sun = pow(max(dot(dir, normalize(scene.sunDir.xyz + vec3(0.0, 1e-4, 0.0))), 0.0), 256.0);
    c += scene.asParam[0].rgb * sun;
#ifdef ENABLE_STARS
    c += texture(tex0, v_uv * param[4].xy).rgb * param[5].x;
#endif
    FragColor = vec4(c, 1.0);
}
#endif
