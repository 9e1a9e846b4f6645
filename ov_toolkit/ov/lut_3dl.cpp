// The program's .3dl files (lut_3dl.h); the plug-ins' writer is plugin-framework/vexora/lut_3dl.cpp.

#include "ov/lut_3dl.h"

#include "ov/exception.h"
#include "ov/lut3d.h"
#include "ov/split.h"

#include "files/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unistd.h>

namespace ov {

double parse_number(const std::string& text, double fallback)
{
    // The part being read (exponent first when there is one, then the mantissa).
    double whole = 0, weight = 1, grouped_value = 0, grouped_weight = 1, fraction = 0;
    bool negative = false;
    // Carried across the exponent marker.
    char separator = 0;
    bool grouped = false, any_digit = false, has_exponent = false;
    int exponent = 0;

    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const char c = *it;
        if (c == 'e' || c == 'E') {
            const double read = grouped ? grouped_value : whole + fraction;
            // Far beyond what a double can scale by; the clamp only keeps the conversion defined. Hundreds of
            // digits after the point give inf / inf: NaN, which no clamp removes and no int can hold.
            const double limited = std::clamp(std::trunc(negative ? -read : read), -100000.0, 100000.0);
            exponent = std::isnan(limited) ? 0 : int(limited);
            has_exponent = true;
            whole = fraction = grouped_value = 0;
            weight = grouped_weight = 1;
            negative = false;
        } else if (c == '-') {
            negative = true;
        } else if (c == ',' || c == '.') {
            if (separator == 0) {
                separator = c;
                fraction = whole / weight;
                whole = 0;
                weight = 1;
            } else if (c == separator) {
                grouped = true;
            }
        } else if (c >= '0' && c <= '9') {
            // Once a weight has overflowed to inf, a zero digit must add nothing (0 · inf would be NaN).
            const int d = c - '0';
            if (d != 0) {
                whole += d * weight;
                grouped_value += d * grouped_weight;
            }
            weight *= 10;
            grouped_weight *= 10;
            any_digit = true;
        }
    }
    if (!any_digit && !has_exponent && !grouped)
        return fallback;
    double v = grouped ? grouped_value : whole + fraction;
    if (negative)
        v = -v;
    if (has_exponent)
        v *= std::pow(10.0, exponent);
    return v;
}

namespace {

const char* const error_prefix = "ERROR while loading 3DL LUT: ";

class line_reader {
public:
    line_reader(QFile& file, const QString& name) : stream(&file), name(name) { stream.setCodec("UTF-8"); }
    bool at_end() const { return stream.atEnd(); }
    // A line is read only up to the bound: a file of one endless line is refused without holding it.
    std::string next()
    {
        ++number;
        const QString line = stream.readLine(max_3dl_line_length + 1);
        if (line.size() > max_3dl_line_length)
            throw exception(std::string(error_prefix) + "Line " + std::to_string(number) + " of " +
                            name.toStdString() + " is longer than " + std::to_string(max_3dl_line_length) +
                            " characters.");
        return line.trimmed().toStdString();
    }
    int line() const { return number; }

private:
    QTextStream stream;
    QString name;
    int number = 0;
};

// The pieces split(line, ' ', 0) would give, counted no further than `limit` + 1.
size_t count_pieces(const std::string& line, size_t limit)
{
    size_t pieces = 1;
    for (size_t i = 0; i < line.size() && pieces <= limit; ++i)
        pieces += line[i] == ' ';
    return pieces;
}

// Numbers beyond float range become the largest float and NaN becomes 0, so that every later step works on
// finite values.
double finite_float_range(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
}

// 0..1, NaN included as 0.
double unit_range(double v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

bool is_header_line(const std::string& line)
{
    if (line.empty() || line[0] == '#' || line.rfind("3DMESH", 0) == 0)
        return true;
    const char c = line[0];
    return !((c >= '0' && c <= '9') || c == '+' || c == '-');
}

// The program's own LUTs are resources; any other file was named by outside data: a FIFO must not hold the reader
// and a device must not feed it for ever, so it is opened only as a regular file of bounded size.
void open_3dl(QFile& device, const QString& file)
{
    auto refuse = [&](const std::string& why) {
        throw exception(std::string(error_prefix) + "Cannot open " + file.toStdString() + why + ".");
    };
    if (file.startsWith(QLatin1Char(':'))) {
        if (!device.open(QIODevice::ReadOnly))
            refuse("");
        return;
    }
    regular_file::status why;
    const std::string path = QFile::encodeName(file).toStdString();
    const int descriptor = regular_file::open_for_reading(path, max_3dl_file_bytes, why);
    if (descriptor < 0)
        refuse(": " + why.message());
    if (!device.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        refuse("");
    }
}

} // namespace

void read_3dl(lut_float& table, const QString& file)
{
    table.title.clear();
    QFile device(file);
    open_3dl(device, file);
    line_reader lines(device, file);

    double min = 0, max = 1023;
    size_t edge = 17;
    while (!lines.at_end()) {
        const std::string line = lines.next();
        if (is_header_line(line))
            continue;
        // A long shaper line would ask for a lattice of its token count cubed; nothing real comes near this.
        const size_t pieces = count_pieces(line, size_t(max_3dl_edge_length));
        if (pieces < 2)
            throw exception(std::string(error_prefix) + "Edge length is less than 2.");
        if (pieces > size_t(max_3dl_edge_length))
            throw exception(std::string(error_prefix) + "Edge length more than " +
                            std::to_string(max_3dl_edge_length) + " in " + file.toStdString() + " line " +
                            std::to_string(lines.line()) + ".");
        const std::vector<std::string> tokens = split(line, ' ', 0);
        min = finite_float_range(parse_number(tokens.front(), 0));
        max = finite_float_range(parse_number(tokens.back(), 1023));
        edge = tokens.size();
        break;
    }
    table.edge_length = int32_t(edge);
    table.values.clear();
    const size_t needed = edge * edge * edge;
    table.values.reserve(needed);

    double largest = -HUGE_VAL;
    while (table.values.size() < needed) {
        if (lines.at_end())
            throw exception(std::string(error_prefix) + "Less values than needed.");
        const std::string line = lines.next();
        if (!line.empty() && line[0] == '#')
            continue;
        const std::vector<std::string> tokens = split(line, ' ', 0);
        if (tokens.size() < 3)
            continue;
        const double red = finite_float_range(parse_number(tokens[0], max));
        const double green = finite_float_range(parse_number(tokens[1], max));
        const double blue = finite_float_range(parse_number(tokens[2], max));
        table.values.push_back({float(blue), float(green), float(red), 1.0f});
        largest = std::max({largest, red, green, blue});
    }

    // Files often carry 12-bit data behind a 10-bit shaper: the data's own bit depth wins.
    const double top = std::pow(2.0, std::ceil(std::log2(largest))) - 1;
    if (top > max) {
        qWarning("%s: Actual maximum data value is %d which differs from value indicated in file %d",
                 qPrintable(file), int(std::min(top, 2147483647.0)), int(std::clamp(max, -2147483648.0, 2147483647.0)));
        max = top;
    }

    // The shaper's first value is the offset of the output range, so it is taken off before scaling.
    const double range = max - min + 1;
    for (lut_float::entry& e : table.values) {
        for (float* c : {&e.b, &e.g, &e.r})
            *c = float(unit_range((double(*c) - min) / range));
    }
}

void lut3d::load_3dl(const QString& file)
{
    lut_float table;
    read_3dl(table, file);

    const int n = table.edge_length;
    // Limited before the conversion: a value outside 0..1 (or NaN) must not reach the 16-bit cast.
    auto word = [](float v) { return uint16_t(float(unit_range(v)) * 65535.0f + 0.5f); };
    auto store = [&](pixel_argb16& out, const lut_float::entry& e) {
        out.b = word(e.b);
        out.g = word(e.g);
        out.r = word(e.r);
        out.a = word(e.a);
    };
    if (n == edge) {
        for (int i = 0; i < entry_count; ++i)
            store(lattice[i], table.values[i]);
        return;
    }

    struct axis {
        int lower;
        float f;
    };
    axis axes[edge];
    for (int i = 0; i < edge; ++i) {
        const float coordinate = float(i) * 0.0625f * float(n - 1);
        const int lower = std::min(int(coordinate), n - 2);
        axes[i] = {lower, coordinate - float(lower)};
    }
    auto lerp = [](const lut_float::entry& a, const lut_float::entry& b, float f) {
        return lut_float::entry{a.b + (b.b - a.b) * f, a.g + (b.g - a.g) * f, a.r + (b.r - a.r) * f,
                                a.a + (b.a - a.a) * f};
    };
    for_each_lattice_node(edge, [&](int r, int g, int b, size_t i) {
        const axis ar = axes[r], ag = axes[g], ab = axes[b];
        auto at = [&](int dr, int dg, int db) -> const lut_float::entry& {
            return table.at(ar.lower + dr, ag.lower + dg, ab.lower + db);
        };
        // Red first, then green, then blue.
        const lut_float::entry g0b0 = lerp(at(0, 0, 0), at(1, 0, 0), ar.f);
        const lut_float::entry g1b0 = lerp(at(0, 1, 0), at(1, 1, 0), ar.f);
        const lut_float::entry g0b1 = lerp(at(0, 0, 1), at(1, 0, 1), ar.f);
        const lut_float::entry g1b1 = lerp(at(0, 1, 1), at(1, 1, 1), ar.f);
        store(lattice[i], lerp(lerp(g0b0, g1b0, ag.f), lerp(g0b1, g1b1, ag.f), ab.f));
    });
}

bool lut3d::write_3dl(const QString& file, const std::string& program, const std::string& author,
                      std::string title) const
{
    // Made whole in memory and then put in the file's place, so a failed write leaves a file the user kept whole.
    QByteArray text;
    QBuffer device(&text);
    device.open(QIODevice::WriteOnly);
    QTextStream out(&device);
    out.setCodec("UTF-8");
    // Line ends are written explicitly so a file is the same bytes on every platform.
    const char* const eol = "\r\n";

    QString generated = QStringLiteral("#Generated by Orvane");
    if (!program.empty())
        generated += QStringLiteral(" - ") + lut_header_text(QString::fromStdString(program));
    if (!author.empty())
        generated += QStringLiteral(" - Author: ") + lut_header_text(QString::fromStdString(author));
    const QString shown_title =
        lut_header_text(title.empty() ? QFileInfo(file).completeBaseName() : QString::fromStdString(title));
    out << generated << eol << "#Title: " << shown_title << eol << "3DMESH" << eol << "Mesh 4 10" << eol;
    for (int i = 0; i < edge; ++i)
        out << (i == cell_edge ? 1023 : i * 64) << (i == cell_edge ? eol : " ");
    out << eol;

    auto ten_bit = [](uint16_t v) {
        const long e = std::clamp(std::lrint(double(v) / 256.0), 0L, 255L);
        return e == 255 ? 1023L : e * 4;
    };
    for (const pixel_argb16& p : lattice)
        out << ten_bit(p.r) << ' ' << ten_bit(p.g) << ' ' << ten_bit(p.b) << eol;
    out.flush();
    return out.status() == QTextStream::Ok &&
           regular_file::replace(QFile::encodeName(file).toStdString(),
                                 std::string_view(text.constData(), size_t(text.size())),
                                 regular_file::at_link::write_through)
               .ok();
}

} // namespace ov
