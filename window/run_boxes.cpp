// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/run_boxes.h"

namespace kalmira {

namespace {
thread_local int boxesOfARun = 0;
}

bool ShowingBoxOfARun()
{
    return boxesOfARun > 0;
}

BoxOfARun::BoxOfARun()
{
    ++boxesOfARun;
}

BoxOfARun::~BoxOfARun()
{
    --boxesOfARun;
}

}  // namespace kalmira
