// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/companion_placement.h"

#include <algorithm>

#include "form/window_placement.h"

namespace kalmira {

Geometry PlaceBeside(const Geometry& owner, WindowSize wanted, WindowSize least, const Geometry& available)
{
    const int areaRight = available.left + available.width;
    const int height = std::max(0, std::min(wanted.height, available.height));
    const int top = NearestStart(owner.top, height, available.top, available.height);

    // 1. The width each side leaves.
    const int ownerRight = owner.left + owner.width;
    const int roomRight = std::max(0, areaRight - std::max(ownerRight, available.left));
    const int roomLeft = std::max(0, std::min(owner.left, areaRight) - available.left);

    // 2. The side giving the wider window, right on a tie.
    const int widthRight = std::min(wanted.width, roomRight);
    const int widthLeft = std::min(wanted.width, roomLeft);
    const bool rightCounts = roomRight >= least.width;
    const bool leftCounts = roomLeft >= least.width;
    if (rightCounts && (!leftCounts || widthRight >= widthLeft))
        return {areaRight - roomRight, top, widthRight, height};
    if (leftCounts) return {available.left + roomLeft - widthLeft, top, widthLeft, height};

    // 3. No room beside it: against the area's edge on the roomier side.
    const int width = std::max(0, std::min(wanted.width, available.width));
    const int left = roomRight >= roomLeft ? areaRight - width : available.left;
    return {left, top, width, height};
}

}  // namespace kalmira
