// menus.cpp -- list menus, the number picker, panels and the pointer.
// Builds on the frame sync, input queries, text, primitives, the camera,
// screen capture, sound effects and the buffer synchronisation of the fades.
#include "engine/screens/menus.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/audio/sound_effects.h"
#include "engine/core/engine_state.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/numbers.h"
#include "engine/graphics/camera.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/screen_capture.h"
#include "engine/graphics/text.h"
#include "engine/input/input_polling.h"
#include "engine/platform/window.h"
#include "engine/screens/fades.h"

// Runs a list menu and a number picker over a stored picture of the screen, and draws the panels,
// titles and pointer they use. ZENT_MENU loops over sync, restore and one ZENT_MENUTASK step,
// which reads input, moves the highlight, draws the list and returns 0 until something is chosen
// or cancelled. The list's progress lives in the globals below, so one list can run at a time and
// must be stepped until it returns nonzero, which resets them. ZENT_NUMBERMENU keeps its progress
// in locals. Pointer positions have y upwards but boxes and text have y downwards, hence the
// changes of sign.
int32_t menuColour = 3;
int32_t menuPlayer = 1;
int32_t menuMoveSound = 0;
int32_t menuSelectSound = 0;

int32_t menuOpen = 0;
int32_t menuSelection = 1;
int32_t menuWidest = 0;
int32_t menuRepeat = 0;
float menuAppear = 0;
int32_t menuPulseAngle = 0;
float menuPulse = 0;
int32_t menuHeldAtOpen = 0;

namespace {

constexpr int32_t keyEscape = 1;
constexpr int32_t keyEnter = 28;
constexpr int32_t keyUp = 72;
constexpr int32_t keyDown = 80;
constexpr double degrees = M_PI / 180.0;

// The bob of the "more" arrow, shared by every panel.
int32_t borderBobAngle = 0;

// Takes red, green, blue, alpha but packs alpha into the top byte, then red, green and blue:
// rgba(255, 0, 0, 128) gives 0x80FF0000. Only the low 8 bits of each channel are kept, so 256
// would become 0.
uint32_t rgba(int32_t r, int32_t g, int32_t b, int32_t a)
{
    return (static_cast<uint32_t>(a) & 0xFFu) << 24 | (static_cast<uint32_t>(r) & 0xFFu) << 16 |
           (static_cast<uint32_t>(g) & 0xFFu) << 8 | (static_cast<uint32_t>(b) & 0xFFu);
}

// A vertical gradient from (left, top) to (right, bottom) in engine units.
void gradient(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t upper, uint32_t lower)
{
    auto r = [](uint32_t c) { return static_cast<int32_t>((c >> 16) & 0xFF); };
    auto g = [](uint32_t c) { return static_cast<int32_t>((c >> 8) & 0xFF); };
    auto b = [](uint32_t c) { return static_cast<int32_t>(c & 0xFF); };
    auto a = [](uint32_t c) { return static_cast<int32_t>(c >> 24); };
    ZENT_BOX(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right), static_cast<float>(bottom),
             1, r(upper), g(upper), b(upper), a(upper), r(upper), g(upper), b(upper), a(upper), r(lower), g(lower),
             b(lower), a(lower), r(lower), g(lower), b(lower), a(lower));
}

// A closed outline through engine points (y downwards).
void outlineLoop(std::initializer_list<std::pair<int32_t, int32_t>> corners, uint32_t color)
{
    // Room for four corners, enough for a panel; the "more" arrow passes three. A fifth corner
    // would be dropped by the check in the loop.
    ColourPoint points[4];
    int32_t count = 0;
    for (const auto& corner : corners) {
        if (count == 4) break;
        points[count++] = {static_cast<float>(corner.first), static_cast<float>(-corner.second), color};
    }
    drawPolyline(points, count, true, 2 * engine.scaleX, engine.cameraZ, 1);
}

std::string itemText(const StringList& items, int32_t index)
{
    // Slot 0 of a list is not an item, so item 1 is items[1]. An index outside the list gives an
    // empty string, which lets ZENT_MENUTASK show an empty list as one blank row.
    return index >= 1 && index < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(index)] : "";
}

// Counts matches that do not overlap, so a list of items has one more item than it has commas.
// `part` must not be empty: the search would then find the same place for ever.
int32_t countOf(const std::string& text, const std::string& part)
{
    int32_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) count++;
    return count;
}

}  // namespace

void playMenuSound(int32_t sound)
{
    if (sound != 0) ZENT_PLAYSOUND(sound, 255, 255, -1, 0);
}

void advancePulse(int32_t& angle, float& pulse)
{
    angle += 15;
    // 360 itself is kept and the next step gives 15, so the sine runs on without a jump.
    if (angle > 360) angle -= 360;
    pulse = static_cast<float>(std::sin(angle * degrees));
}

uint32_t highlightColour(int32_t alpha, float pulse)
{
    // The green part follows 80 - 80 * pulse: a pulse of 1 gives 0 (pure red), 0 gives 80 and -1
    // gives 160 (orange).
    return (static_cast<uint32_t>(alpha) & 0xFFu) << 24 | 0xFF0000u |
           (static_cast<uint32_t>(roundToInt(80 - 80 * static_cast<double>(pulse))) & 0xFFu) << 8 | 0x0Fu;
}

MenuBox menuListBox(int32_t x, int32_t y, int32_t n, int32_t widest, float appear)
{
    // Comes down to 20 + 8 * widest * appear, so the panel opens sideways from 20 units while its
    // height stays fixed. With 10 characters it is 60 wide at an `appear` of 0.5 and 100 wide at
    // 1.
    const double width = widest * 16 * 0.5 + 20 - widest * 16 * (1 - static_cast<double>(appear)) * 0.5;
    const int32_t w = roundToInt(width);
    const int32_t h = 18 * n + 1;
    return {roundToInt(x - w / 2.0), roundToInt(y - h / 2.0), roundToInt(x + w / 2.0), roundToInt(y + h / 2.0)};
}

MenuBox menuTitleBox(int32_t y, int32_t n, int32_t lines)
{
    MenuBox box;
    box.left = roundToInt(-engine.virtualWidth / 2.0 + engine.menuMargin + 20);
    box.right = roundToInt(engine.virtualWidth / 2.0 - 20 - engine.menuMargin);
    // The title sits above the list: for y 0, two items and one line the panel runs from -92 to
    // -44.
    box.bottom = y - 22 * n;
    box.top = box.bottom - 48 * lines;
    // A title that would stick out above the screen goes to the lower edge instead. The test below
    // does not undo this, since the new bottom is 4 units inside that edge; it catches a list
    // placed so low that its title starts off the screen.
    if (box.top < -engine.virtualHeight / 2.0) {
        box.bottom = roundToInt(engine.virtualHeight / 2.0 - 4);
        box.top = box.bottom - 48 * lines;
    }
    if (box.bottom > engine.virtualHeight / 2.0) {
        box.top = -236;
        box.bottom = 48 * lines - 236;
    }
    return box;
}

MenuBox numberTitleBox(int32_t y)
{
    // Only left and right are used from this call; top and bottom are both set anew below.
    MenuBox box = menuTitleBox(0, 0, 0);
    box.bottom = y - 11;
    box.top = box.bottom - 24;
    if (box.top < -engine.virtualHeight / 2.0) {
        box.bottom = roundToInt(engine.virtualHeight / 2.0 - 4);
        box.top = box.bottom - 24;
    }
    if (box.bottom > engine.virtualHeight / 2.0) {
        box.top = -236;
        box.bottom = -212;
    }
    return box;
}

// NOTE: rows are drawn 16 units apart from top + 8, so the pointer picks on
// the same 16-unit rows; a coarser grid would name the wrong item below the
// first row.
int32_t menuRowAt(int32_t pointerX, int32_t py, const MenuBox& box, int32_t n)
{
    if (!(py > box.top + 8 && py < box.top + 8 + 16 * n)) return 0;
    if (!(pointerX > box.left && pointerX < box.right)) return 0;
    // Row 1 covers 8 to 24 units below the top, so dividing by 16 and rounding gives the row: 9
    // units give 0.56 and row 1, 25 units give 1.56 and row 2.
    const int32_t row = roundToInt((py - box.top) / 16.0);
    return row < 1 ? 1 : (row > n ? n : row);
}

// NOTE: the 48-unit box holds three 16-unit zones: the "<", the number and
// the ">" as drawn.
int32_t numberZoneAt(int32_t pointerX, int32_t x) { return roundToInt((pointerX - (x - 24) + 8) / 16.0); }

int32_t wrapNumber(int32_t value, int32_t min, int32_t max)
{
    if (max < min) std::swap(min, max);
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    // The remainder takes the sign of the dividend, so a value below min needs one span added. In
    // 1..5, 0 has offset -1, which becomes 4 and gives 5, while 6 has offset 0 and gives 1. The
    // 64-bit span holds even the full int32 range.
    int64_t offset = (static_cast<int64_t>(value) - min) % span;
    if (offset < 0) offset += span;
    return static_cast<int32_t>(min + offset);
}

int32_t pointerOpacity(int32_t idle)
{
    // The steep line is cut off at 210, so the pointer stays at full strength up to 226 idle
    // frames and then loses 15 a frame: 150 at 230, 0 at 240.
    const int32_t e = roundToInt((1 - idle / 240.0) * 3600);
    return e < 0 ? 0 : (e > 210 ? 210 : e);
}

void ZENT_SETMENUSOUNDS(int32_t move, int32_t select)
{
    menuMoveSound = move;
    menuSelectSound = select;
}

void ZENT_SETMENUPLAYER(int32_t player) { menuPlayer = player; }

void ZENT_DRAWBORDER(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t style, int32_t more,
                     float alpha)
{
    if (style == -999) style = menuColour;
    const double a = alpha;
    auto scaled = [a](double level) { return roundToInt(level * a); };
    const uint32_t white = rgba(255, 255, 255, scaled(255));
    const uint32_t dark = rgba(0, 0, 0, scaled(105));

    switch (style) {
        case -1:
            gradient(left - 4, top - 4, right + 4, bottom + 4, rgba(0, 0, 0, scaled(100)), rgba(0, 0, 0, scaled(100)));
            break;
        case 1:
            gradient(left - 4, top - 4, right + 4, bottom + 4, rgba(15, 125, 15, scaled(200)),
                     rgba(5, 25, 5, scaled(225)));
            break;
        case 2:
            gradient(left + 4, top + 4, right + 12, bottom + 12, rgba(0, 0, 0, scaled(32)), rgba(0, 0, 0, scaled(32)));
            gradient(left - 4, top - 4, right + 4, bottom + 4, rgba(75, 75, 195, scaled(120)), rgba(15, 15, 25, 255));
            break;
        case 3:
            gradient(left - 4, top - 4, right + 4, bottom + 4, rgba(230, 245, 255, scaled(150)),
                     rgba(95, 135, 245, scaled(105)));
            break;
        default:
            return;
    }
    if (style == 1 || style == 3) {
        outlineLoop({{left + 2, top + 2}, {right, top + 2}, {right, bottom}, {left + 2, bottom}}, dark);
        outlineLoop({{left, top}, {right - 2, top}, {right - 2, bottom - 2}, {left, bottom - 2}}, white);
    } else if (style == 2) {
        outlineLoop({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, white);
    }
    if (style >= 1) {
        // The angle is shared and moves on once for each panel of style 1 to 3, whether or not it
        // shows the arrow, so two such panels in one frame make the arrow bob twice as fast.
        borderBobAngle += 15;
        if (borderBobAngle >= 360) borderBobAngle -= 360;
        const int32_t bob = roundToInt(2 * std::sin(borderBobAngle * degrees));
        if (more != 0) {
            outlineLoop({{right - 23, bottom - bob - 15}, {right - 5, bottom - bob - 15}, {right - 14, bottom - bob - 6}},
                        white);
        }
    }
    enableTexturing();
}

void ZENT_DRAWMOUSE(int32_t, int32_t)
{
    if (engine.mouseHidden != 0) return;
    // Hiding is recorded in the engine state, so the menus' own pointer tests stop as well.
    if (engine.mouseIdle >= 240) {
        engine.mouseHidden = 1;
        return;
    }
    const int32_t e = pointerOpacity(engine.mouseIdle);
    const double idleShare = engine.mouseIdle / 240.0;
    if (engine.mouseTouchscreen != 0) {
        // NOTE: the fade of the "X" runs below zero in the last idle frames;
        // kept at 0 there, it does not wrap round into a bright flash.
        int32_t alpha = roundToInt(e - 150 * idleShare);
        alpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
        ZENT_PRINT(static_cast<float>(engine.mouseX), static_cast<float>(-engine.mouseY), 0, "X",
                   static_cast<float>(e / 100.0 + 0.5 - 0.4 * idleShare),
                   static_cast<float>(e / 200.0 + 0.25 - 0.2 * idleShare), 1, 3,
                   static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, -1, 0, 0);
        return;
    }
    // The arrow's points with its tip at the origin, turned 35 degrees
    // anticlockwise in the upward-y space and placed at the pointer.
    static const float shape[4][2] = {{-12, -24}, {0, -16}, {0, 0}, {12, -24}};
    const double c = std::cos(35 * degrees), s = std::sin(35 * degrees);
    auto place = [&](const float* p, uint32_t color) {
        return ColourPoint{static_cast<float>(engine.mouseX + p[0] * c - p[1] * s),
                           static_cast<float>(engine.mouseY + p[0] * s + p[1] * c), color};
    };
    ColourPoint strip[4];
    for (int i = 0; i < 4; i++) strip[i] = place(shape[i], rgba(0, 0, 0, 32));
    drawColourStrip(strip, 4, engine.cameraZ - 4, 1);
    for (int i = 0; i < 4; i++) strip[i] = place(shape[i], i == 0 ? rgba(105, 105, 205, e) : rgba(255, 255, 255, e));
    drawColourStrip(strip, 4, engine.cameraZ, 1);
    // The strip order zigzags between the sides to fill the shape. The outline has to walk round
    // the edge instead: left tail, notch, right tail, tip. In strip order it would draw a line
    // from notch to tip through the arrow.
    const int order[4] = {0, 1, 3, 2};
    ColourPoint outline[4];
    for (int i = 0; i < 4; i++) outline[i] = place(shape[order[i]], rgba(0, 0, 0, e));
    drawPolyline(outline, 4, true, 1.5f * engine.scaleX, engine.cameraZ, 1);
}

int32_t ZENT_MENUTASK(int32_t x, int32_t y, const StringList& items, int32_t select, int32_t cancel, int32_t style,
                      int32_t start)
{
    // NOTE: an empty list is shown as one empty item; wrapping the
    // highlight into no items at all would never end.
    const int32_t n = items.size() > 1 ? static_cast<int32_t>(items.size()) - 1 : 1;
    if (style == -999) style = menuColour;
    advancePulse(menuPulseAngle, menuPulse);

    const double axis = ZENT_AXIS(menuPlayer, 2, 0.1f);
    const bool up = windowKeyHeld(keyUp), down = windowKeyHeld(keyDown);
    const bool directed = axis != 0 || up || down;
    // `start` counts only in the call that opens the list; later calls go on from menuSelection.
    if (menuOpen == 0) {
        menuOpen = 1;
        menuSelection = start;
        menuAppear = 0;
        // NOTE: a direction held when the list opens (Down held to look
        // below when the pause came) must not move the highlight: it counts
        // only once it has been let go.
        menuHeldAtOpen = directed ? 1 : 0;
    }
    if (!directed) menuHeldAtOpen = 0;

    bool cancelled = false, chosen = false;
    // Buttons are ignored until the opening animation is over. At 0.085 a call it reaches 1 in the
    // 12th call, so they are first read in the 13th. Cancel is read first and wins over a choice
    // made in the same frame.
    if (menuAppear > 0.99f) {
        if (cancel == -999) cancelled = ZENT_CANCELBUTTON(menuPlayer) == 1 || windowKeyHeld(keyEscape);
        if (select == -999 && !cancelled) chosen = ZENT_BUTTON(menuPlayer, -1) == 1;
    }

    // Measured once for each opening, so items that grow longer while the list is open do not
    // widen the panel.
    if (menuWidest == 0) {
        for (int32_t i = 1; i <= n; i++) {
            const int32_t length = static_cast<int32_t>(itemText(items, i).size());
            if (length > menuWidest) menuWidest = length;
        }
    }

    // A held direction moves again after 15 calls. Letting go clears the wait, so quick separate
    // presses each move the highlight at once.
    if (menuRepeat > 0) {
        menuRepeat--;
        if (axis == 0 && !up && !down) menuRepeat = 0;
    }
    // Setting mouseIdle to 240 takes the pointer out of play. Otherwise a pointer resting on a row
    // would pull the highlight back to that row further down in the same call.
    auto move = [](int32_t step) {
        menuSelection += step;
        engine.mouseIdle = 240;
        menuRepeat = 15;
        playMenuSound(menuMoveSound);
    };
    if (menuHeldAtOpen == 0 && menuRepeat == 0 && (axis > 0.5 || down)) move(1);
    // A move down in the line above has already set menuRepeat to 15, so with both directions held
    // only the downward move happens.
    if (menuHeldAtOpen == 0 && menuRepeat == 0 && (axis < -0.5 || up)) move(-1);

    // Wraps at both ends and brings an out-of-range `start` into the list. With four items, 5
    // becomes 1, and 0 gives a remainder of -1, then 3, then item 4.
    menuSelection = (menuSelection - 1) % n;
    if (menuSelection < 0) menuSelection += n;
    menuSelection += 1;

    if (menuAppear < 1) menuAppear = std::min(1.0f, menuAppear + 0.085f);

    const MenuBox box = menuListBox(x, y, n, menuWidest, menuAppear);

    if (menuAppear > 0.99f && engine.mouseHidden == 0 && engine.mouseIdle < 240) {
        const int32_t row = menuRowAt(engine.mouseX, -engine.mouseY, box, n);
        if (row != 0) {
            if (row != menuSelection) playMenuSound(menuMoveSound);
            menuSelection = row;
        }
        // The click takes the highlighted item wherever the pointer is, even beside the panel.
        // These two tests do not depend on `select` or `cancel`.
        if (engine.mouseButtons == 1) chosen = true;
        if (engine.mouseButtons == 2) cancelled = true;
    }

    // The closing frame is drawn at a quarter of the strength as a sign that the choice was taken.
    const float k = chosen || cancelled ? 0.25f : 1.0f;
    const int32_t alpha = roundToInt(255.0 * menuAppear * k);
    ZENT_DRAWBORDER(box.left, box.top, box.right, box.bottom, style, 0, k * menuAppear);
    for (int32_t i = 0; i < n; i++) {
        if (i + 1 == menuSelection) continue;
        ZENT_PRINT(static_cast<float>(box.left + 10), static_cast<float>(box.top + 10 + 16 * i), 0, itemText(items, i + 1),
                   0.8f * menuAppear, 0.75f, 0, 1, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, -1, 0, 0);
    }
    // The highlighted item is drawn last, slightly larger and 2 units up and to the left, so that
    // it stands out from its row.
    ZENT_PRINT(static_cast<float>(box.left + 8), static_cast<float>(box.top + 8 + 16 * (menuSelection - 1)), 0,
               itemText(items, menuSelection), 0.825f * menuAppear, 0.765f, 0, 1, highlightColour(alpha, menuPulse), -1,
               0, 0);

    // Must come after the drawing, which still needs the real row number. Setting `chosen` sends a
    // cancel through the same reset as a choice.
    if (cancelled) {
        menuSelection = -1;
        chosen = true;
    }
    if (!chosen) return 0;

    playMenuSound(menuSelectSound);
    // Saved first, because the reset below puts menuSelection back to 1.
    const int32_t result = menuSelection;
    menuSelection = 1;
    menuOpen = 0;
    menuWidest = 0;
    menuRepeat = 0;
    menuAppear = 0;
    menuPulseAngle = 0;
    menuPulse = 0;
    menuHeldAtOpen = 0;
    // The press that closed the list must be let go here, or a following menu could take it as its
    // own answer.
    ZENT_WAITKEYRELEASE();
    ZENT_SYNC(0);
    return result;
}

void drawMenuTitle(const MenuBox& box, int32_t style, const std::string& title)
{
    ZENT_DRAWBORDER(box.left, box.top, box.right, box.bottom, style, 0, 1);
    ZENT_PRINT((box.left + box.right) / 2.0f, static_cast<float>(box.top + 10), 0, title, 0.8f, 0.9f, 1, 1,
               0xFFFFFFFFu, -1, 0, 0);
}

int32_t ZENT_MENU(int32_t x, int32_t y, const std::string& title, const std::string& items, int32_t style)
{
    if (style == -999) style = menuColour;
    const int32_t lines = 1 + countOf(title, "\r\n");
    // "Resume,Quit" has one comma and so two items. An empty string counts as one item, matching
    // the blank row that ZENT_MENUTASK shows for it.
    const int32_t n = 1 + countOf(items, ",");
    const MenuBox titleBox = menuTitleBox(y, n, lines);

    ZENT_SYNCBUFFERS();
    ZENT_SUSPENDCAMERA();
    ZENT_STOREFRAMEBUFFER(0);

    StringList list;
    STRING2ARRAY(items, ",", list, 0);
    int32_t start = 1;
    // Searches from the last item to the first and stops at the first "_" found. If several items
    // are marked, the last one wins and the others keep their "_" on screen.
    for (size_t i = list.size(); i-- > 1;) {
        if (!list[i].empty() && list[i][0] == '_') {
            list[i].erase(0, 1);
            start = static_cast<int32_t>(i);
            break;
        }
    }

    ZENT_WAITKEYRELEASE();
    int32_t result = 0;
    do {
        ZENT_SYNC(0);
        ZENT_RESTOREFRAMEBUFFER();
        result = ZENT_MENUTASK(x, y, list, -999, -999, style, start);
        if (result == 0) {
            if (!title.empty()) drawMenuTitle(titleBox, style, title);
            ZENT_DRAWMOUSE(0, 0);
        }
    } while (result == 0);

    ZENT_SYNCBUFFERS();
    ZENT_RESTORECAMERA();
    return result;
}

int32_t ZENT_NUMBERMENU(int32_t x, int32_t y, const std::string& title, int32_t min, int32_t max, int32_t value)
{
    // NOTE: bounds given the wrong way round would make the wrap below run
    // away; the picker works on the range between them.
    if (max < min) std::swap(min, max);
    const MenuBox titleBox = numberTitleBox(y);

    ZENT_SYNCBUFFERS();
    ZENT_SYNC(1);
    ZENT_STOREFRAMEBUFFER(0);
    ZENT_SUSPENDCAMERA();
    // Escape and Enter are tested below as held, not as newly pressed, so a key still down from
    // the previous screen could end the picker in its first pass.
    ZENT_WAITKEYRELEASE();

    int32_t latch = 0, angle = 0;
    float pulse = 0;
    double horizontal = 0;
    bool chosen = false, cancelled = false;
    for (;;) {
        advancePulse(angle, pulse);
        ZENT_DRAWBORDER(x - 24, y, x + 24, y + 18, menuColour, 0, 1);
        ZENT_PRINT(static_cast<float>(x), static_cast<float>(y - 3), 0, "<   >", 0.9f + 0.1f * pulse, 0.7f, 1, 1,
                   0xFFFFFFFFu, -1, 0, 0);
        ZENT_PRINT(static_cast<float>(x), static_cast<float>(y - 3), 0, std::to_string(value), 1, 0.85f, 1, 1,
                   highlightColour(255, pulse), -1, 0, 0);
        ZENT_DRAWMOUSE(0, 0);
        ZENT_SYNC(0);
        ZENT_RESTOREFRAMEBUFFER();

        const int32_t m0 = ZENT_MOUSEBUTTON(0), m1 = ZENT_MOUSEBUTTON(1);
        auto step = [&](int32_t by) {
            value = wrapNumber(static_cast<int32_t>(static_cast<int64_t>(value) + by), min, max);
            latch = by;
            playMenuSound(menuMoveSound);
        };
        // One step for each push: `latch` stays set until the axis is back near the centre and
        // both mouse buttons are up. The gap between 0.5 and 0.4 keeps a stick trembling near the
        // threshold from stepping repeatedly.
        if (latch == 0) {
            if (horizontal < -0.5) {
                step(-1);
                ZENT_MOUSEHIDE();
            } else if (horizontal > 0.5) {
                step(1);
                ZENT_MOUSEHIDE();
            }
        } else if (std::fabs(horizontal) < 0.4 && m0 == 0 && m1 == 0) {
            latch = 0;
        }
        // Brings a starting value outside the range into it; the steps already do this for
        // themselves.
        value = wrapNumber(value, min, max);

        if (!cancelled) cancelled = ZENT_CANCELBUTTON(menuPlayer) != 0 || m1 != 0 || windowKeyHeld(keyEscape);
        if (!cancelled && !chosen) chosen = ZENT_BUTTON(menuPlayer, -1) != 0 || windowKeyHeld(keyEnter);

        // Read after its use above, so a push takes effect in the next pass.
        horizontal = ZENT_AXIS(menuPlayer, 1, 0.001f);

        if (m0 != 0 && engine.mouseHidden == 0 && latch == 0) {
            // A click replaces whatever the buttons said in this pass, so that only the zone under
            // the pointer decides. The latch is set even when the click misses the box, so holding
            // the button and sliding onto an arrow does nothing.
            chosen = cancelled = false;
            latch = 1;
            if (-(y + 18) < engine.mouseY && engine.mouseY < -y) {
                // With x at 0, a pointer at -20 gives 0.75 and zone 1, 0 gives zone 2, and 20
                // gives 3.25 and zone 3.
                switch (numberZoneAt(engine.mouseX, x)) {
                    case 1: step(-1); break;
                    case 2: chosen = true; break;
                    case 3: step(1); break;
                    default: break;
                }
            }
        }

        // Drawn after the restore, which would wipe it; the next pass adds the panel and number
        // and then shows them together.
        if (!title.empty()) drawMenuTitle(titleBox, menuColour, title);
        if (cancelled || chosen) break;
    }

    playMenuSound(menuSelectSound);
    // One below the range cannot be mistaken for a choice: with 1..5 a cancel returns 0.
    if (cancelled) value = static_cast<int32_t>(static_cast<int64_t>(min) - 1);
    ZENT_SYNC(1);
    ZENT_SYNCBUFFERS();
    // NOTE: the picker hands the screen back as it found it, the caller's
    // camera included.
    ZENT_RESTORECAMERA();
    return value;
}
