#pragma once

#include "ov/image_crossbreed.h"
#include "ov/image_unified.h"

#include <QImage>

#include <cstdint>

/// Copies the 32-bit `picture` into `displayed` (same size) on the striped pixel form: through `display_lut`
/// (entry R << 16 | G << 8 | B, the source's alpha kept), or unchanged when it is null. GUI thread.
void copy_through_display_lut(ov::image_unified<ov::image_crossbreed>& displayed, const QImage& picture,
                              const uint32_t* display_lut);
