#pragma once

#include "ov/image_crossbreed.h"
#include "ov/image_freeimage.h"
#include "ov/image_simple.h"

#include <string>
#include <type_traits>

namespace ov {

/// How the toolkit's operation texts (timer names, assertion functions) spell a pixel store, as in
/// "ov::image_unified<Impl> ov::image_unified<Impl>::rotated(float, bool) const [with Impl = <name>]".
template <typename Impl>
constexpr const char* image_kind_name()
{
    if constexpr (std::is_same_v<Impl, image_simple<1>>)
        return "ov::image_simple<1, unsigned char>";
    else if constexpr (std::is_same_v<Impl, image_simple<3>>)
        return "ov::image_simple<3, unsigned char>";
    else if constexpr (std::is_same_v<Impl, image_simple<4>>)
        return "ov::image_simple<4>";
    else if constexpr (std::is_same_v<Impl, image_freeimage>)
        return "ov::image_freeimage";
    else
        return "ov::image_crossbreed";
}

/// The full text of an operation of `image_unified<Impl>`: "ov::image_unified<Impl> ov::image_unified<Impl>::"
/// `signature` " [with Impl = …]", `signature` being e.g. "rotated(float, bool) const".
template <typename Impl>
std::string image_operation_text(const char* signature)
{
    return std::string("ov::image_unified<Impl> ov::image_unified<Impl>::") + signature + " [with Impl = " +
           image_kind_name<Impl>() + "]";
}

} // namespace ov
