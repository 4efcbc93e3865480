// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/window_placement.h"

#include <algorithm>

namespace kalmira {

int NearestStart(int wanted, int length, int areaStart, int areaLength)
{
    const int last = areaStart + areaLength - length;
    return std::max(areaStart, std::min(wanted, last));
}

WindowPlacement PlaceWindow(const Form& form, const FrameMargins& frame, int scrollBarWidth,
                            const Geometry& available)
{
    // 1. The whole window: client area and frame.
    int outsideWidth = form.clientWidth + frame.left + frame.right;
    const int outsideHeight = form.clientHeight + frame.top + frame.bottom;

    // 2. No higher than the area; if cut, room for the vertical scroll bar.
    const int height = std::max(frame.top + frame.bottom, std::min(outsideHeight, available.height));
    if (height < outsideHeight) outsideWidth += scrollBarWidth;

    // 3. No wider than the area (the client area keeps at least nothing).
    const int width = std::max(frame.left + frame.right, std::min(outsideWidth, available.width));

    // 4. At the designed place, or the nearest place on the area.
    return {NearestStart(form.left, width, available.left, available.width),
            NearestStart(form.top, height, available.top, available.height), width - frame.left - frame.right,
            height - frame.top - frame.bottom};
}

}  // namespace kalmira
