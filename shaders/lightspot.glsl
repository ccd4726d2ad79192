// Light spots: soft round spots over the full-screen triangle. Each parameter is one spot in the
// quad's space: (x / r, y / r, 1 / r, fade^2); the variants take 1 to 4 spots. The output is drawn with the
// multiplying blend (the screen splashes): white leaves the screen as it is, the spots darken it.
VARYING vec2 v_pos;
#ifdef VERT_SHADER
in vec3 att_pos;
void main()
{
    v_pos = att_pos.xy;
    gl_Position = vec4(att_pos.xy, ScreenQuadDepth(att_pos.z), 1.0);
}
#else
out vec4 FragColor;
void main()
{
    float glow = 0.0;
    for (int i = 0; i < NUM_PARAM; ++i)
    {
        vec4 s = param[i];
        float d = length(v_pos * s.z - s.xy);
        float k = clamp(1.0 - d, 0.0, 1.0);
        glow += s.w * k * k;
    }
    float keep = 1.0 - clamp(glow, 0.0, 1.0) * 0.8;
    FragColor = vec4(vec3(keep), 1.0);
}
#endif
