#pragma once

#include <cstddef>

namespace ov {

/// Position of the entry for red node r, green node g and blue node b in a lattice of `edge` nodes per axis:
/// blue varies fastest, red slowest. Every lattice, every LUT file and every renderer of the toolkit walks
/// its entries through this one function.
constexpr size_t lattice_index(int r, int g, int b, int edge)
{
    return (size_t(r) * size_t(edge) + size_t(g)) * size_t(edge) + size_t(b);
}

/// Calls f(r, g, b, index) for every entry in storage order (red slowest, blue fastest).
template <typename F>
void for_each_lattice_node(int edge, F&& f)
{
    size_t i = 0;
    for (int r = 0; r < edge; ++r)
        for (int g = 0; g < edge; ++g)
            for (int b = 0; b < edge; ++b, ++i)
                f(r, g, b, i);
}

} // namespace ov
