// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on screens of every size: at its designed place where it
// fits, else moved and shrunk onto the available area, title bar on screen.
// Expected places worked out by hand from the layout's client area of
// 889 x 729 at 366,135, a frame of 10 pixels with a 32-pixel title bar
// (909 x 771 outside) and a scroll bar 16 pixels wide.
#include "form/window_placement.h"

#include <gtest/gtest.h>

namespace {

using namespace kalmira;

struct Case {
    const char* name;
    Geometry available;
    WindowPlacement expected;
};

TEST(WindowPlacement, OnScreensOfEverySize)
{
    const FrameMargins frame{10, 32, 10, 10};
    const Case cases[] = {
        {"1920 x 1080 with a panel: as designed", {0, 0, 1920, 1050}, {366, 135, 889, 729}},
        {"exactly as large as the designed window needs", {0, 0, 1275, 906}, {366, 135, 889, 729}},
        // 771 outside on 740: the whole height, from the top, and 16 wider
        // for the scroll bar.
        {"1366 x 768 with a panel below", {0, 0, 1366, 740}, {366, 0, 905, 698}},
        // Also 2560 x 1440 at 200 % scaling.
        {"1280 x 720", {0, 0, 1280, 720}, {355, 0, 905, 678}},
        // 1024 - 925 = 99 is as far right as the window may start.
        {"1024 x 768 with a panel above", {0, 24, 1024, 744}, {99, 24, 905, 702}},
        {"800 x 600: smaller both ways", {0, 0, 800, 600}, {0, 0, 780, 558}},
        {"a second screen to the right", {1920, 0, 1280, 1024}, {1920, 135, 889, 729}},
        {"a screen above and left of the origin", {-1280, -200, 1280, 1024}, {-909, 53, 889, 729}},
        {"smaller than the frame itself", {0, 0, 15, 30}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const WindowPlacement placed = PlaceWindow(MainForm().form, frame, 16, c.available);
        EXPECT_EQ(placed.frameLeft, c.expected.frameLeft) << c.name;
        EXPECT_EQ(placed.frameTop, c.expected.frameTop) << c.name;
        EXPECT_EQ(placed.clientWidth, c.expected.clientWidth) << c.name;
        EXPECT_EQ(placed.clientHeight, c.expected.clientHeight) << c.name;
    }
}

}  // namespace
