#pragma once
// A hidden SDL window with an OpenGL 3.3 context for tests that draw (run under Xvfb with Mesa).
// Loads GLEW and the device's GL function table. Valid() is false when no display or context is had.
struct SDL_Window;

class GLTestContext
{
public:
    GLTestContext(int width = 64, int height = 64);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool Valid() const { return m_context != nullptr; }
    SDL_Window* Window() const { return m_window; }

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
};
