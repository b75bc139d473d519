// gl_context.h -- a small hidden SDL window with an OpenGL compatibility
// context for the tests that upload textures and read them back. Tests that
// derive from GlContextTest are skipped when no display is available.
#pragma once

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class GlContextTest : public ::testing::Test {
public:
    static constexpr int windowWidth = 320;
    static constexpr int windowHeight = 200;

protected:
    static void SetUpTestSuite()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("test", 0, 0, windowWidth, windowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (context) SDL_GL_MakeCurrent(window, context);
    }
    // NOTE: the context lives until the program ends. Destroying it unloads
    // Mesa's driver, which leaves a few blocks of its draw module behind that
    // the leak checker would then report against the test.
    static void TearDownTestSuite() {}
    void SetUp() override
    {
        if (!context) GTEST_SKIP() << "no display for an OpenGL context";
    }

    // The texture's level 0 as words 0xAARRGGBB, rows from texture row 0 up.
    static std::vector<uint32_t> readTexture(int32_t glName, int& width, int& height)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(glName));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        std::vector<uint32_t> words(size_t(width) * height);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, words.data());
        return words;
    }

    static GLint texParameter(int32_t glName, GLenum name)
    {
        glBindTexture(GL_TEXTURE_2D, GLuint(glName));
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }

    static inline SDL_Window* window = nullptr;
    static inline SDL_GLContext context = nullptr;
};
