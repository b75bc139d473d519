// GINPUT on the software screen: the line and its XOR cursor drawn with the
// 8 x 8 font, and a line typed through XTEST into the engine's own window
// with Backspace and Enter, leaving the screen with the line over what was
// there. Needs Xvfb and xdotool.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/platform/text_font.h"
#include "engine/platform/window.h"
#include "engine/screens/text_entry.h"
#include "modal_driver.h"

TEST(LineEntryDrawing, TheCursorIsXoredRightAfterTheLine)
{
    constexpr int32_t width = 64, height = 16;
    const uint32_t background = 0xFF102030u, colour = 0xFFFFFF00u;
    std::vector<uint32_t> pixels(width * height, background);
    drawEntryLine(pixels.data(), width, height, width, 2, 4, "ab", colour, true);
    std::vector<uint32_t> plain(width * height, background);
    drawTextFont(plain.data(), width, height, width, 2, 4, "ab", colour, 8);
    for (int32_t y = 0; y < height; y++) {
        for (int32_t x = 0; x < width; x++) {
            const bool cursor = y == 4 + 7 && x >= 2 + 16 && x < 2 + 24;
            const uint32_t expected = cursor ? (plain[y * width + x] ^ 0xFFFF00u) : plain[y * width + x];
            ASSERT_EQ(pixels[y * width + x], expected) << x << "," << y;
        }
    }
    // At the page's right edge the cursor is clipped.
    drawEntryLine(pixels.data(), width, height, width, width - 12, 0, "x", colour, true);
}

TEST(LineEntryScreen, TypingBackspaceAndEnter)
{
    ASSERT_TRUE(startEngine("test_line_entry", {"-software"})) << "this test needs Xvfb";
    ASSERT_EQ(engine.openglRenderer, 0);
    int32_t width = 0, height = 0, pitch = 0;
    uint32_t* page = windowPagePixels(windowVisiblePage(), width, height, pitch);
    ASSERT_NE(page, nullptr);
    const uint32_t background = 0xFF000040u, colour = 0xFFFFFF00u;
    std::fill(page, page + static_cast<size_t>(height) * pitch, background);

    std::thread driver([] {
        platformSleep(300);
        xdotool({"type", "--delay", "80", "ab"});
        tap("BackSpace");
        xdotool({"type", "--delay", "80", "c d!"});
        tap("Left");
        tap("Return");
    });
    const std::string text = GINPUT("Name: ", 16, 24, colour);
    driver.join();
    EXPECT_EQ(text, "ac d!");

    // The line over the old pixels, without its cursor; nothing else touched.
    std::vector<uint32_t> expected(static_cast<size_t>(height) * pitch, background);
    drawTextFont(expected.data(), width, height, pitch, 16, 24, "Name: ac d!", colour, 8);
    page = windowPagePixels(windowVisiblePage(), width, height, pitch);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), page));
}
