// Copies tex0 to the target; FLIP_Y turns it upside down; SEPIA mixes it towards its sepia tone by parameter
// 0.x (0 the colour picture, 1 all sepia). Any mesh of the screen-quad model.
VARYING vec2 v_uv;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
    v_uv = att_pos.xy * 0.5 + 0.5;
#ifdef FLIP_Y
    v_uv.y = 1.0 - v_uv.y;
#endif
    gl_Position = vec4(att_pos.xy, ScreenQuadDepth(att_pos.z), 1.0);
}
#else
uniform sampler2D tex0;
out vec4 FragColor;
#ifdef SEPIA
void main()
{
    vec4 c = texture(tex0, v_uv);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    vec3 sepia = min(vec3(grey) * vec3(1.07, 0.74, 0.43) + vec3(0.08, 0.04, 0.0), vec3(1.0));
    FragColor = vec4(mix(c.rgb, sepia, clamp(param[0].x, 0.0, 1.0)), c.a);
}
#else
void main() { FragColor = texture(tex0, v_uv); }
#endif
#endif
