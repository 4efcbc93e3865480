// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Boxes shown for a running calculation. While a run is on, the window takes
// no input anyway (the runner holds it back), so the run's boxes need no
// modality of their own; and without it, closing the window stays possible
// while one is open (Qt drops the close request of a window a modal box
// blocks, which would leave only killing the program).

namespace kalmira {

// True while a box of a run is being shown on this (the window's) thread.
bool ShowingBoxOfARun();

// Marks the boxes shown during its lifetime as boxes of the run.
class BoxOfARun {
public:
    BoxOfARun();
    ~BoxOfARun();
    BoxOfARun(const BoxOfARun&) = delete;
    BoxOfARun& operator=(const BoxOfARun&) = delete;
};

}  // namespace kalmira
