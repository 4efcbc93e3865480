// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture as a PNG file: 8-bit RGB, each row unfiltered, the pixels in
// stored (uncompressed) deflate blocks. A chart of a few hundred pixels
// square is a megabyte or less so, and no compression library is needed.

#include <cstdint>
#include <string>
#include <vector>

namespace kalmira {

// `rgb` holds width * height pixels, three bytes each, the top row first.
std::string PngOfRgb(int width, int height, const std::vector<std::uint8_t>& rgb);

}  // namespace kalmira
