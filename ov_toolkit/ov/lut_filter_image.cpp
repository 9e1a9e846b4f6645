#include "ov/lut_filter_image.h"

#include "ov/out_of_memory.h"

#include "files/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <array>
#include <vector>

namespace ov {

namespace {

struct axis_step {
    int lower;
    float f;
};

// Where an 8-bit channel falls between lattice nodes. The widening threshold 246 (not 247) is what filter
// images have always been made with: 247 lands half-way between nodes 15 and 16.
constexpr axis_step step_of(int v)
{
    const int w = v > 246 ? v + 1 : v;
    const int lower = w / 16 == 16 ? 15 : w / 16;
    return {lower, float(w - 16 * lower) / 16.0f};
}

const std::array<axis_step, 256>& steps()
{
    static const std::array<axis_step, 256> table = [] {
        std::array<axis_step, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[v] = step_of(v);
        return t;
    }();
    return table;
}

struct wide_pixel {
    int b, g, r, a;
};

inline wide_pixel widen(const pixel_argb16& p) { return {p.b, p.g, p.r, p.a}; }

// Rounds half to even like rint in the default rounding mode, without a library call on baseline x86-64:
// adding and taking away 1.5·2²³ leaves no fraction bits. Exact for |x| < 2²², and |f·(b − a)| ≤ 65535.
inline float round_half_even(float x)
{
    constexpr float shifter = 12582912.0f;
    return (x + shifter) - shifter;
}

inline int lerp(int a, int b, float f) { return a + int(round_half_even(f * float(b - a))); }

inline wide_pixel lerp(const wide_pixel& a, const wide_pixel& b, float f)
{
    return {lerp(a.b, b.b, f), lerp(a.g, b.g, f), lerp(a.r, b.r, f), lerp(a.a, b.a, f)};
}

// The upper bytes as one ARGB32 word.
inline uint32_t pack(const wide_pixel& c)
{
    return uint32_t(c.a >> 8) << 24 | uint32_t(c.r >> 8) << 16 | uint32_t(c.g >> 8) << 8 | uint32_t(c.b >> 8);
}

// The four blue rows of lattice entries around one red/green cell.
struct cell_rows {
    const pixel_argb16 *r0g0, *r1g0, *r0g1, *r1g1;
};

inline cell_rows rows_of(const lut3d& lut, const axis_step& r, const axis_step& g)
{
    const pixel_argb16* base = lut.lattice.data();
    return {base + lut3d::index(r.lower, g.lower, 0), base + lut3d::index(r.lower + 1, g.lower, 0),
            base + lut3d::index(r.lower, g.lower + 1, 0), base + lut3d::index(r.lower + 1, g.lower + 1, 0)};
}

inline uint32_t interpolate(const cell_rows& rows, const axis_step& r, const axis_step& g, const axis_step& b)
{
    const int lo = b.lower;
    // Blue on the four red/green edges, then red at green-lower and green-upper, then green.
    const wide_pixel r0g0 = lerp(widen(rows.r0g0[lo]), widen(rows.r0g0[lo + 1]), b.f);
    const wide_pixel r1g0 = lerp(widen(rows.r1g0[lo]), widen(rows.r1g0[lo + 1]), b.f);
    const wide_pixel r0g1 = lerp(widen(rows.r0g1[lo]), widen(rows.r0g1[lo + 1]), b.f);
    const wide_pixel r1g1 = lerp(widen(rows.r1g1[lo]), widen(rows.r1g1[lo + 1]), b.f);
    return pack(lerp(lerp(r0g0, r1g0, r.f), lerp(r0g1, r1g1, r.f), g.f));
}

} // namespace

pixel_argb zl_filter_color(const lut3d& lut, uint8_t red, uint8_t green, uint8_t blue)
{
    const auto& s = steps();
    return pixel_argb(interpolate(rows_of(lut, s[red], s[green]), s[red], s[green], s[blue]));
}

void render_zl_filter(const lut3d& lut, uint32_t* pixels)
{
    // The same lerps as zl_filter_color, each computed once: a blue lerp depends only on the lattice row and
    // the blue input, a red lerp only on the red input, the green lower node and the blue input.
    const auto& s = steps();
    constexpr int n = lut3d::edge;
    std::vector<wide_pixel> blue(size_t(n) * n * 256);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g) {
            const pixel_argb16* row = lut.lattice.data() + lut3d::index(r, g, 0);
            wide_pixel* out = blue.data() + (size_t(r) * n + size_t(g)) * 256;
            for (int b = 0; b < 256; ++b)
                out[b] = lerp(widen(row[s[b].lower]), widen(row[s[b].lower + 1]), s[b].f);
        }
    std::vector<wide_pixel> red(size_t(n) * 256);
    for (int r = 0; r < 256; ++r) {
        const wide_pixel* lower = blue.data() + size_t(s[r].lower) * n * 256;
        const wide_pixel* upper = lower + size_t(n) * 256;
        for (size_t i = 0; i < red.size(); ++i)
            red[i] = lerp(lower[i], upper[i], s[r].f);
        for (int g = 0; g < 256; ++g) {
            const wide_pixel* g0 = red.data() + size_t(s[g].lower) * 256;
            const wide_pixel* g1 = g0 + 256;
            const float f = s[g].f;
            for (int b = 0; b < 256; ++b)
                *pixels++ = pack(lerp(g0[b], g1[b], f));
        }
    }
}

bool lut3d::write_zl_filter_png(const QString& file) const
{
    // Not cleared first: the render writes every pixel, and a fill would only touch 64 MB of fresh pages twice.
    const auto image = make_qimage(QSize(zl_filter_side, zl_filter_side), QImage::Format_ARGB32, false);
    if (image->isNull())
        return false;
    // Encoded in memory and then put in the file's place whole, so that a full disk is seen at every write and a
    // failure leaves a file already there as it was (the image writer closes its files without looking, and leaks
    // when its encoder fails on one). Nothing is made for a format that cannot be written.
    const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return false;
    // ARGB32 rows of 4096 pixels are packed without padding, so the image is one run of 2²⁴ words.
    render_zl_filter(*this, reinterpret_cast<uint32_t*>(image->bits()));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, format).write(*image))
        return false;
    return regular_file::replace(QFile::encodeName(file).toStdString(),
                                 std::string_view(encoded.constData(), size_t(encoded.size())),
                                 regular_file::at_link::write_through)
        .ok();
}

} // namespace ov
