// display.cpp -- display and OpenGL set-up, vertical sync, and the OpenGL
// steps of the frame. Depends on the window layer and OpenGL 1.x.
#include "engine/core/display.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/config_writer.h"
#include "engine/core/desktop.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/startup.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/camera.h"
#include "engine/platform/system.h"
#include "engine/platform/window.h"
#include "engine/graphics/quads.h"

namespace {

// Turns the settled settings into an open screen, an OpenGL projection and the geometry that maps
// logical units onto pixels. setupDisplay settles the sizes, opens the window and then calls
// probeOpenGL, which records the driver's abilities in the shared engine record. Later switches
// between window and full screen go through changeScreenMode, which reuses the two size pairs
// stored by setupDisplay and recomputes the geometry. The OpenGL calls need the context that comes
// with the window, so the frame steps check for an open window and flush the quad batch before
// they touch the screen.
constexpr GLenum glCompressedRgba = 0x84EE;
constexpr GLbitfield allAttributeBits = 0xFFFFF;

std::string text(int32_t value) { return std::to_string(value); }

// Plain substring search in the list probeOpenGL stored, so it finds nothing before that list is
// filled. Callers may leave off the vendor prefix: "_texture_compression" matches
// "GL_ARB_texture_compression", but also any longer name that contains it.
bool hasExtension(const char* name) { return engine.glExtensions.find(name) != std::string::npos; }

std::string glText(GLenum name)
{
    const GLubyte* value = glGetString(name);
    // glGetString returns null on an error, for instance without a current context; building a
    // std::string from null would be undefined, so an empty text stands in.
    return value ? reinterpret_cast<const char*>(value) : "";
}

// "OpenGL : " + label followed by the number as a piece of its own.
void logGLNumber(const std::string& label, int64_t value)
{
    logPiece(label);
    logNumber(value);
    logLine("");
}

void logMemoryInfo()
{
    flushQuadBatch();
    if (hasExtension("GL_NVX_gpu_memory_info")) {
        logLine("OpenGL : GL_NVX_gpu_memory_info is available.");
        static const char* const labels[] = {
            "OpenGL : dedicated video memory = ", "OpenGL : total available memory = ",
            "OpenGL : current available memory = ", "OpenGL : eviction count = ", "OpenGL : evicted memory = ",
        };
        // The five query numbers are consecutive, so the order of the labels must follow them; a
        // label moved in the table would name the wrong value.
        for (int i = 0; i < 5; i++) {
            GLint value = 0;
            glGetIntegerv(static_cast<GLenum>(0x9047 + i), &value);
            logGLNumber(labels[i], value);
        }
    }
    if (hasExtension("GL_ATI_meminfo")) {
        logLine("OpenGL : GL_ATI_meminfo is available.");
        static const char* const pools[] = {
            "OpenGL : VBO free memory : ", "OpenGL : texture free memory : ", "OpenGL : renderbuffer memory : ",
        };
        static const char* const measures[] = {
            "Total memory free in the pool = ", "Largest available free block in the pool = ",
            "Total auxiliary memory free = ", "Largest auxiliary free block = ",
        };
        // One query fills four integers per pool, hence the array of four; a smaller one would be
        // written past its end. The order of measures is the order in which the driver returns
        // them.
        for (int pool = 0; pool < 3; pool++) {
            GLint values[4] = {0, 0, 0, 0};
            glGetIntegerv(static_cast<GLenum>(0x87FB + pool), values);
            for (int i = 0; i < 4; i++) logGLNumber(std::string(pools[pool]) + measures[i], values[i]);
        }
    }
}

// The line after "Can't set video mode!": no display at all, or the size
// that could not be had and who asked for it.
std::string screenFailureReason(const InitSettings& settings)
{
    // Without a display the sizes say nothing useful, so this case comes first. The text
    // distinguishes a variable that is set, "(DISPLAY=:0)", from a missing one, "(DISPLAY=, not
    // set)".
    if (!windowDisplayAvailable()) {
        const char* display = getenv("DISPLAY");
        return "Screen : No display could be opened (DISPLAY=" + std::string(display ? display : "") +
               (display ? ")" : ", not set)") + ": " + windowLastError();
    }
    std::string reason = "Screen : The size " + text(engine.screenWidth) + "x" + text(engine.screenHeight);
    // The size tried can differ from the size asked for, because setupDisplay fills in zeros from
    // the desktop and falls back to the logical size; both are then named.
    if (engine.screenWidth != settings.screenWidth || engine.screenHeight != settings.screenHeight) {
        reason += " (from " + text(settings.screenWidth) + "x" + text(settings.screenHeight) + ")";
    }
    reason += " asked for by " + settings.sizeSource;
    if (engine.screenWidth <= 0 || engine.screenHeight <= 0) return reason + " is not a size a screen can have.";
    return reason + " could not be opened: " + windowLastError();
}

// Logs before the message box, because ZENT_POPUP waits until the box is closed. The explicit
// fflush is needed since _exit skips the flushing of stdio buffers, as well as destructors and
// exit handlers.
[[noreturn]] void failScreenMode(const std::string& reason)
{
    logLine("ERROR! Can't set video mode!");
    logLine(reason);
    ZENT_POPUP("ERROR", "Can't set video mode!");
    fflush(nullptr);
    _exit(1);
}

}  // namespace

int32_t windowedWidth = 0, windowedHeight = 0;
int32_t fullscreenWidth = 0, fullscreenHeight = 0;

namespace {

// The logical screen's mapping onto the pixels and the margins of a 4:3
// picture, from the screen size and the widescreen setting.
void updateGeometry()
{
    // With a logical screen of 960x540 and widescreen off, the margin is 960 / 12 = 80 units; with
    // widescreen on it is 0.
    const int32_t twelfth = roundToInt(static_cast<double>(engine.virtualWidth) / 12.0);
    engine.sideMargin = engine.widescreen == 0 ? twelfth : 0;
    // The margins are added to the height: 960 / (2 * 80 + 540) gives about 1.371, against 960 /
    // 540 = 1.778 without them. The scaled margin below is then 80 * 1.371, about 109.7 before
    // rounding.
    engine.aspectRatio = static_cast<float>(engine.virtualWidth) /
                         static_cast<float>(2 * engine.sideMargin + engine.virtualHeight);
    engine.sideMarginScaled = roundToInt(static_cast<double>(engine.sideMargin) * engine.aspectRatio);
    // Pixels per logical unit, each axis by itself: 1920 pixels across 960 units give 2. A screen
    // of another shape therefore gets two different factors.
    engine.scaleX = static_cast<float>(engine.screenWidth) / static_cast<float>(engine.virtualWidth);
    engine.scaleY = static_cast<float>(engine.screenHeight) / static_cast<float>(engine.virtualHeight);
}

// A window size for a game that started in full screen: the largest of the
// command line's sizes of the logical screen's shape that fits the desktop.
void pickWindowedSize()
{
    // The logical size is the starting value and stays when no larger size in the list has its
    // shape.
    windowedWidth = engine.virtualWidth;
    windowedHeight = engine.virtualHeight;
    for (const ScreenSize& size : windowSizesFitting(engine.desktopWidth, engine.desktopHeight)) {
        // Compares shapes by cross-multiplying, which avoids rounding: for a 640x360 logical
        // screen, 1280x720 passes because 1280 * 360 and 720 * 640 are both 460800. The 64-bit
        // products cannot overflow.
        if (static_cast<int64_t>(size.width) * engine.virtualHeight ==
                static_cast<int64_t>(size.height) * engine.virtualWidth &&
            size.width > windowedWidth) {
            windowedWidth = size.width;
            windowedHeight = size.height;
        }
    }
}

}  // namespace

bool changeScreenMode(int32_t fullscreen)
{
    // Switching needs an open window and the OpenGL renderer; in other cases nothing is changed.
    if (!windowIsOpen() || engine.openglRenderer != 1) return false;
    fullscreen = fullscreen != 0 ? 1 : 0;
    // A window as wide or as high as the desktop does not count as fitting, so a smaller one is
    // picked before the sizes are read below.
    if (fullscreen == 0 && (windowedWidth >= engine.desktopWidth || windowedHeight >= engine.desktopHeight)) {
        pickWindowedSize();
    }
    const int32_t width = fullscreen ? fullscreenWidth : windowedWidth;
    const int32_t height = fullscreen ? fullscreenHeight : windowedHeight;
    // Quads still in the batch belong to the old mode and have to go out before the screen changes
    // under them.
    flushQuadBatch();
    // The engine record is updated after this succeeds, so a refusal leaves its sizes, geometry
    // and fullscreen flag describing the screen still in use.
    if (!windowChangeMode(width, height, fullscreen != 0)) {
        logLine("Screen : Could not change to " + text(width) + "x" + text(height) +
                (fullscreen ? ", full screen: " : ", window: ") + windowLastError());
        return false;
    }
    // The size is read back from the window layer instead of copied from the request, and must be
    // known before updateGeometry works out the scales that the projection follows.
    windowSize(engine.screenWidth, engine.screenHeight);
    engine.fullscreen = fullscreen;
    updateGeometry();
    ZENT_SET3DSCREEN();
    windowSetTextConsole(engine.screenWidth / 8, engine.screenHeight / 16);
    logLine("Screen : Using " + text(engine.screenWidth) + "x" + text(engine.screenHeight) + ", " +
            text(engine.screenDepth) + " bit" + (fullscreen ? ", full screen." : ", window."));
    return true;
}

void switchScreenMode()
{
    // The setting is written after a successful change and from the flag as it now stands, so a
    // refused switch does not alter the configuration.
    if (changeScreenMode(engine.fullscreen == 0 ? 1 : 0)) keepSetting("fullscreen", engine.fullscreen ? "on" : "off");
}

void applyWidescreen(int32_t widescreen)
{
    engine.widescreen = widescreen != 0 ? 1 : 0;
    if (engine.widescreen == 0) engine.fakeWidescreen = 0;
    // The geometry is recomputed even without a window; the projection has to wait for an OpenGL
    // context.
    updateGeometry();
    if (windowIsOpen() && engine.openglRenderer == 1) ZENT_SET3DSCREEN();
}

// Returns -1 for a listed mode and 0 otherwise, so callers compare with 0 and not with 1.
int32_t ZENT_SCREENSUPPORTED(int32_t width, int32_t height, int32_t depth)
{
    std::vector<uint32_t> modes = windowModeList(depth);
    for (uint32_t mode : modes) {
        // A zero entry ends the list. The others hold the width in the upper 16 bits and the
        // height in the lower: 0x07800438 is 1920x1080.
        if (mode == 0) break;
        if (static_cast<int32_t>(mode >> 16) == width && static_cast<int32_t>(mode & 0xFFFF) == height) return -1;
    }
    return 0;
}

int32_t ZENT_GETWINDOWXID()
{
    engine.windowXid = static_cast<int32_t>(windowNativeId());
    if (engine.windowXid != 0) logLine("Screen : Window XID is " + text(engine.windowXid));
    else logLine("Screen : No window detected");
    return engine.windowXid;
}

void ZENT_SETVSYNC(int32_t mode)
{
    if (mode == 1) {
        logLine("OpenGL : setting VSYNC ON...");
    } else if (mode == 0) {
        logLine("OpenGL : setting VSYNC OFF...");
    } else {
        logLine("OpenGL : not changing VSYNC");
        return;
    }
    // The GLX function is tried first and ends the search when found; the WGL one is the second
    // choice. If neither exists, the interval stays as it was.
    void* glxSwapInterval = windowGLFunction("glXSwapIntervalSGI");
    if (glxSwapInterval) {
        logLine("OpenGL : VSYNC : glXSwapIntervalSGI : OK");
        windowCallSwapInterval(glxSwapInterval, mode);
        return;
    }
    logLine("OpenGL : VSYNC : glXSwapIntervalSGI : NOT AVAILABLE");
    void* wglSwapInterval = windowGLFunction("wglSwapIntervalEXT");
    if (wglSwapInterval) {
        logLine("OpenGL : VSYNC : wglSwapIntervalEXT : OK");
        windowCallSwapInterval(wglSwapInterval, mode);
    } else {
        logLine("OpenGL : VSYNC : wglSwapIntervalEXT : NOT AVAILABLE");
    }
}

void probeOpenGL()
{
    flushQuadBatch();
    engine.glRenderer = glText(GL_RENDERER);
    logLine("OpenGL : GPU / Renderer = " + engine.glRenderer);
    engine.glVendor = glText(GL_VENDOR);
    logLine("OpenGL : Vendor = " + engine.glVendor);
    engine.glVersion = glText(GL_VERSION);
    logLine("OpenGL : Driver version = " + engine.glVersion);
    double version = textToNumber(engine.glVersion);
    logLine("OpenGL : OpenGL Version = " + numberText(version));

    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    engine.maxTextureSize = maxSize;
    logGLNumber("OpenGL : MAX texture size = ", engine.maxTextureSize);

    // -1 means that nobody has decided yet. A 0 or 1 set earlier is kept, whatever the texture
    // limit.
    if (engine.textureScaler == -1) {
        if (engine.maxTextureSize >= 4096) {
            logLine("OpenGL : Texture scaler enabled by default.");
            engine.textureScaler = 1;
        } else {
            logLine("OpenGL : Texture scaler disabled by default.");
            engine.textureScaler = 0;
        }
    }

    // Has to be stored before the first hasExtension call below, logMemoryInfo's included, since
    // they all search this string.
    engine.glExtensions = glText(GL_EXTENSIONS);
    logLine("OpenGL : extensions = " + engine.glExtensions);

    if (version >= 3.1) {
        logLine("OpenGL : Found OpenGL version 3.1 or newer.");
        if (hasExtension("GL_ARB_compatibility")) logLine("OpenGL : GL_ARB_compatibility detected! Ok!");
        else logLine("OpenGL : WARNING : GL_ARB_compatibility is NOT detected! Starting to pray...");
    }

    logMemoryInfo();

    if (!hasExtension("_texture_rectangle")) {
        logLine("OpenGL : WARNING : video card is NOT capable of non-square textures.");
    }
    if (!hasExtension("_texture_non_power_of_two")) {
        logLine("OpenGL : video card is NOT capable of non-power-of-two textures.");
    }

    if (hasExtension("_EXT_bgra")) {
        logPiece("OpenGL : video card supports BGRA textures : ");
        // The undecided value -1 counts as yes here; an explicit 0 turns BGRA textures off.
        if (engine.bgraTextures != 0) {
            logLine("using it.");
            engine.bgraTextures = 1;
        } else {
            logLine("NOT using it.");
        }
    }

    if (engine.textureCompression == -1) {
        // NOTE: Mesa's drivers no longer name Mesa in the renderer string
        // (its software renderer calls itself "llvmpipe (...)"), only in the
        // vendor and version strings; they are asked too. Compressed textures
        // there blur the scaled pixel art and, on the software renderer, halve
        // the frame rate, since every texel read decodes a block.
        const std::string names = lowerCase(engine.glRenderer + " " + engine.glVendor + " " + engine.glVersion);
        // The names were lower-cased, so "Intel" and "Mesa" match in any spelling. This default
        // applies to an undecided setting; an explicit 0 or 1 skips the block.
        if (names.find("intel") != std::string::npos || names.find("mesa") != std::string::npos) {
            logLine("OpenGL : texture compression is disabled by default ( Mesa / Intel ). ");
            engine.textureCompression = 0;
        } else {
            engine.textureCompression = 1;
        }
    }

    if (hasExtension("_texture_compression")) {
        logPiece("OpenGL : video card supports texture compression : ");
        if (engine.textureCompression == 1) {
            logLine("using it.");
            engine.textureFormat = static_cast<int32_t>(glCompressedRgba);
        } else {
            logLine("NOT using it.");
            engine.textureCompression = 0;
            engine.textureFormat = GL_RGBA;
        }
    }

    if (hasExtension("_ARB_imaging")) {
        logLine("OpenGL : GL_ARB_imaging is supported. Using it.");
        engine.arbImaging = 1;
    } else {
        logLine("OpenGL : GL_ARB_imaging is NOT supported.");
        engine.arbImaging = 0;
    }

    void* bindBuffer = windowGLFunction("glBindBufferARB");
    if (!bindBuffer) bindBuffer = windowGLFunction("glBindBuffer");
    if (bindBuffer) logLine("OpenGL : GL_ARB_vertex_buffer_object is supported.");
    else logLine("OpenGL : Warning : GL_ARB_vertex_buffer_object is NOT supported!");
}

void setupDisplay(const InitSettings& settings)
{
    flushQuadBatch();
    windowDesktopSize(engine.desktopWidth, engine.desktopHeight);
    logLine("Screen : Detected " + text(engine.desktopWidth) + "x" + text(engine.desktopHeight) + " desktop.");

    // A logical size of 0 takes the desktop's, for width and height separately.
    engine.virtualWidth = settings.virtualWidth != 0 ? settings.virtualWidth : engine.desktopWidth;
    engine.virtualHeight = settings.virtualHeight != 0 ? settings.virtualHeight : engine.desktopHeight;

    int32_t chosenHeight = settings.screenHeight;
    engine.screenWidth = settings.screenWidth;
    // A missing width discards the height too: 0x600 on a 1920x1080 desktop becomes 1920x1080, not
    // 1920x600. A missing height alone keeps the width.
    if (engine.screenWidth == 0) {
        engine.screenWidth = engine.desktopWidth;
        chosenHeight = 0;
    }
    engine.screenHeight = chosenHeight != 0 ? chosenHeight : engine.desktopHeight;

    int32_t twelfth = roundToInt(static_cast<double>(engine.virtualWidth) / 12.0);
    if (engine.widescreen == 0) engine.sideMargin = twelfth;
    engine.menuMargin = twelfth;

    // A frameless window overrides a request for full screen.
    int32_t fullscreen = engine.noFrame == 1 ? 0 : settings.fullscreen;
    engine.screenDepth = settings.depth;

    engine.aspectRatio = static_cast<float>(engine.virtualWidth) /
                         static_cast<float>(2 * engine.sideMargin + engine.virtualHeight);
    engine.sideMarginScaled = roundToInt(static_cast<double>(engine.sideMargin) * engine.aspectRatio);

    engine.targetFps = settings.fps;
    // 60 frames per second give 1 / 60, about 0.0167; the test keeps a rate of 0 from dividing by
    // zero.
    engine.frameInterval = settings.fps != 0 ? 1.0 / settings.fps : 0.0;

    engine.fieldOfView = 45;
    // Half of the 45 degree view is 22.5 degrees, which gives about 1.207. At that many screen
    // heights the view spans exactly the logical height, so a height of 540 puts the camera at
    // about -651.8.
    engine.fovFactor = static_cast<float>(1.0 / (2.0 * std::tan(22.5 * std::numbers::pi / 180.0)));
    engine.cameraZ = -static_cast<float>(engine.virtualHeight) * engine.fovFactor;
    // Subtracting the negative camera distance pushes the far plane back by the same amount: 5000
    // becomes about 5652 for a height of 540.
    engine.farPlane = roundToInt(static_cast<double>(engine.farPlane) - engine.cameraZ);

    if (settings.fps == 0) {
        engine.frameInterval = 0;
        engine.sleepMode = 1;
    }

    engine.fullscreen = 0;
    if (fullscreen != 0) {
        std::string mode = text(engine.screenWidth) + "x" + text(engine.screenHeight) + ", " +
                           text(engine.screenDepth) + " bit";
        // An unsupported mode does not end the start: fullscreen stays 0 and the window branch
        // below takes over.
        if (ZENT_SCREENSUPPORTED(engine.screenWidth, engine.screenHeight, engine.screenDepth) == 0) {
            logLine("Screen : " + mode + " - resolution not supported!");
        } else {
            logLine("Screen : Using " + mode + ", full screen.");
            engine.fullscreen = 1;
        }
    }

    logLine("Screen : Sync rate is " + text(engine.targetFps) + " frames per second.");

    if (engine.fullscreen == 0) {
        // Equal to the desktop already counts as too big. A 1920x1080 request on such a desktop
        // falls back to the logical size when a window is opened.
        if (engine.screenWidth >= engine.desktopWidth || engine.screenHeight >= engine.desktopHeight) {
            logLine("Screen : Warning! Can't create a window bigger than the desktop. ");
            engine.screenWidth = engine.virtualWidth;
            engine.screenHeight = engine.virtualHeight;
        }
        logLine("Screen : Using  " + text(engine.screenWidth) + "x" + text(engine.screenHeight) + ", " +
                text(engine.screenDepth) + " bit, window.");
    }

    engine.vsyncMode = settings.vsync;
    if (engine.vsyncMode != -1) {
        std::string value = text(engine.vsyncMode);
        logDebug("Screen : __GL_SYNC_TO_VBLANK=" + value);
        // NOTE: set before the context exists; the drivers read them when it is made.
        setenv("__GL_SYNC_TO_VBLANK", value.c_str(), 1);
        setenv("LIBGL_SYNC_REFRESH", value.c_str(), 1);
    }

    // The software renderer draws at the logical size, so both scales below come out as 1; its
    // second page is the one displayShowFrame copies from.
    if (engine.openglRenderer == 0) {
        engine.screenPages = 2;
        logLine("Screen : WARNING! Using SOFTWARE RENDERER. This is NOT fully supported!!!");
        engine.screenWidth = engine.virtualWidth;
        engine.screenHeight = engine.virtualHeight;
        engine.textureScaler = 0;
    }

    engine.scaleX = static_cast<float>(engine.screenWidth) / static_cast<float>(engine.virtualWidth);
    engine.scaleY = static_cast<float>(engine.screenHeight) / static_cast<float>(engine.virtualHeight);

    // Both size pairs are filled whichever mode the game starts in, so that changeScreenMode has a
    // target for the first switch.
    if (engine.fullscreen == 1) {
        fullscreenWidth = engine.screenWidth;
        fullscreenHeight = engine.screenHeight;
        windowedWidth = settings.windowWidth;
        windowedHeight = settings.windowHeight;
        if (windowedWidth <= 0 || windowedWidth >= engine.desktopWidth || windowedHeight >= engine.desktopHeight) {
            pickWindowedSize();
        }
    } else {
        windowedWidth = engine.screenWidth;
        windowedHeight = engine.screenHeight;
        // Tests the size from the settings, because engine.screenWidth and engine.screenHeight may
        // by now hold the logical fallback.
        const bool modeAsked = settings.screenWidth > 0 && settings.screenHeight > 0 &&
                               ZENT_SCREENSUPPORTED(settings.screenWidth, settings.screenHeight, engine.screenDepth) != 0;
        fullscreenWidth = modeAsked ? settings.screenWidth : engine.desktopWidth;
        fullscreenHeight = modeAsked ? settings.screenHeight : engine.desktopHeight;
    }

    engine.antialias = settings.antialias;
    // Each setting is multiplied by its flag and the products are added, which works as long as
    // every setting is 0 or 1; a 2 would add the flag twice and set another bit.
    engine.screenFlags = engine.fullscreen * screenFlagFullscreen + engine.openglRenderer * screenFlagOpenGL +
                         engine.noSwitch * screenFlagNoSwitch + engine.noFrame * screenFlagNoFrame +
                         engine.alphaPrimitives * screenFlagAlphaPrimitives +
                         engine.antialias * screenFlagMultisample;

    logPiece("Screen : Setting screen mode . . . ");
    // Everything above has to be settled by now, since the size, pages and flags are handed over
    // here. Failure does not return.
    if (!windowOpen(engine.screenWidth, engine.screenHeight, engine.screenDepth, engine.screenPages,
                    engine.screenFlags, 0)) {
        failScreenMode(screenFailureReason(settings));
    }
    logLine("OK!");
    engine.engineStarted = 1;

    // Cells are 8 by 16 pixels, so a 1280x720 screen gets 160 columns and 45 rows.
    if (engine.textRowHeight != 16) {
        windowSetTextConsole(engine.screenWidth / 8, engine.screenHeight / 16);
        engine.textRowHeight = 16;
    }

    // Drawing goes to page 1 while page 0 is shown.
    if (engine.openglRenderer == 0) windowSetPages(1, 0);

    // Relative file names used after this point resolve against the program's own folder, not the
    // one it was started from.
    platformChangeDir(platformExecutableDir());

    windowSetTitle(settings.title.empty() ? upperCase(APPNAME()) : settings.title);
    windowShowPointer(false);
    // Must come before the screensaver call, which needs the window's id.
    ZENT_GETWINDOWXID();

    if (engine.suspendScreensaver == 1) ZENT_SCREENSAVER(0);

    if (engine.openglRenderer == 1) {
        probeOpenGL();
        ZENT_SETVSYNC(engine.vsyncMode);
        ZENT_SET3DSCREEN();
        // Saved last, so that the state put back by displayRestoreAttributes includes the
        // projection set-up's attributes.
        glPushAttrib(allAttributeBits);
    }
}

void displayFlush()
{
    flushQuadBatch();
    if (windowIsOpen() && engine.openglRenderer == 1) glFlush();
}

void displayClearDepth()
{
    flushQuadBatch();
    if (windowIsOpen() && engine.openglRenderer == 1) glClear(GL_DEPTH_BUFFER_BIT);
}

void displayShowFrame()
{
    // Without this flush, quads still in the batch would be missing from the frame shown.
    flushQuadBatch();
    if (!windowIsOpen()) return;
    if (engine.openglRenderer == 1) windowSwapBuffers();
    else windowCopyPage(1, 0);
}

void displayRestoreAttributes()
{
    flushQuadBatch();
    if (!windowIsOpen() || engine.openglRenderer != 1) return;
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    // Popping an empty stack is an OpenGL error, so the depth is asked first.
    if (depth > 0) glPopAttrib();
}
