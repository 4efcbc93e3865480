// SPDX-License-Identifier: GPL-3.0-or-later
// "Tabelle und Diagramm" opens beside the main window where the screen has
// room. Expected places worked out by hand: the main window as designed is
// 909 x 771 outside at 366,135 (window_placement_test.cpp), the companion
// wants 780 x 762 outside (760 x 720 and a frame of 10 with a 32-pixel title
// bar) and needs at least 600 wide.
#include "form/companion_placement.h"

#include <gtest/gtest.h>

namespace {

using namespace kalmira;

struct Case {
    const char* name;
    Geometry owner;
    Geometry available;
    Geometry expected;
};

TEST(CompanionPlacement, BesideTheMainWindow)
{
    const WindowSize wanted{780, 762};
    const WindowSize least{600, 500};
    const Case cases[] = {
        // 1920 - 1275 = 645 to the right, 366 to the left: 645 wide.
        {"1920 x 1080 with a panel: right, narrower",
         {366, 135, 909, 771},
         {0, 0, 1920, 1050},
         {1275, 135, 645, 762}},
        {"2560 x 1440: right, as wanted", {366, 135, 909, 771}, {0, 0, 2560, 1410}, {1275, 135, 780, 762}},
        // 11 to the right, 1000 to the left: against the owner's left edge.
        {"main window at the right edge: left",
         {1000, 100, 909, 771},
         {0, 0, 1920, 1050},
         {220, 100, 780, 762}},
        {"room on both sides: right", {800, 100, 300, 300}, {0, 0, 2560, 1400}, {1100, 100, 780, 762}},
        // 691 to the right, 700 to the left.
        {"left gives the wider window", {700, 0, 909, 771}, {0, 0, 2300, 1000}, {0, 0, 700, 762}},
        // 1050 - 762 = 288 is the lowest top.
        {"owner low on the screen: moved up", {0, 500, 909, 771}, {0, 0, 1920, 1050}, {909, 288, 780, 762}},
        // The main window fills a 1366 x 768 laptop: 75 right, 366 left, no
        // side counts; against the left edge, as high as the area.
        {"1366 x 768: no room, the roomier side", {366, 0, 925, 740}, {0, 0, 1366, 740}, {0, 0, 780, 740}},
        // 341 right, 30 left: against the right edge, below the panel.
        {"second screen, panel above, no room",
         {1950, 100, 909, 771},
         {1920, 24, 1280, 1000},
         {2420, 100, 780, 762}},
        {"owner on another screen to the left",
         {366, 135, 909, 771},
         {1920, 0, 1920, 1050},
         {1920, 135, 780, 762}},
        {"screen smaller than the companion", {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        const Geometry placed = PlaceBeside(c.owner, wanted, least, c.available);
        EXPECT_EQ(placed.left, c.expected.left) << c.name;
        EXPECT_EQ(placed.top, c.expected.top) << c.name;
        EXPECT_EQ(placed.width, c.expected.width) << c.name;
        EXPECT_EQ(placed.height, c.expected.height) << c.name;
    }
}

}  // namespace
