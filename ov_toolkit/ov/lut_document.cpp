/*
 * Saves a look-up table as a JSON document and reads it back. Entries travel as arrays of four
 * numbers, except that a full table of edge length 256 travels as a base64 PNG under a key of its
 * own. Loading settles the edge length first, since it decides which key is read and how much data
 * must be there, and fills a local table that replaces the caller's in the last step.
 */
#include "ov/lut_document.h"

#include "ov/exception.h"
#include "ov/json.h"
#include "ov/lut_filter_image.h"
#include "ov/timer.h"

#include "files/regular_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <cmath>
#include <cstring>
#include <limits>

namespace ov {

namespace {

// The full table is laid out like the filter image: one pixel per 8-bit colour on the same square.
constexpr int full_side = zl_filter_side;
// 4096 · 4096 = 16777216 = 256³, so the square has exactly one pixel for each node of a lattice of
// edge length 256. The cast keeps the product in size_t.
constexpr size_t full_count = size_t(full_side) * full_side;
// The edge length whose table travels as that picture.
constexpr int full_edge = 256;

} // namespace

bool save_as_ovlut(const lut_float& table, const QString& file, const QString& name, const QString& program_name,
                   const QString& author_name)
{
    timer watch("save_as_ovlut");

    json::value document = json::make_object(
        "name", name.toStdString(), "uuid", QUuid::createUuid().toString(QUuid::WithBraces).toStdString(), "title",
        table.title, "program_name", program_name.toStdString(), "author_name", author_name.toStdString(),
        "edge_length", int(table.edge_length));

    if (table.edge_length == full_edge && table.full.size() == full_count) {
        // The image borrows the table's memory without copying it, so the table must stay alive
        // and unchanged until the PNG is written. A row is 4096 · 4 = 16384 bytes with no padding.
        const QImage view(reinterpret_cast<const uchar*>(table.full.data()), full_side, full_side, full_side * 4,
                          QImage::Format_ARGB32);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        view.save(&buffer, "PNG");
        watch.checkpoint("values_full create PNG");
        document.add("values_full", png.toBase64().toStdString());
    } else {
        json::elements values;
        values.reserve(table.values.size());
        // The order blue, green, red, alpha is part of the file format: load_ovlut takes the four
        // numbers by position.
        for (const lut_float::entry& e : table.values)
            values.emplace_back(json::elements{double(e.b), double(e.g), double(e.r), double(e.a)});
        document.add("values", std::move(values));
        watch.checkpoint("values");
    }

    const std::string text = document.to_json(true, 0, "%f");
    watch.checkpoint("print JSON");
    return regular_file::replace(QFile::encodeName(file).toStdString(), text, regular_file::at_link::write_through)
        .ok();
}

void load_ovlut(lut_float& table, const QString& file)
{
    // Named by outside data: a FIFO or a device is not waited for, nor read without end.
    const std::optional<std::string> bytes =
        regular_file::read(QFile::encodeName(file).toStdString(), max_ovlut_file_bytes);
    // A file that cannot be read, like a document that is not an object below, returns quietly
    // with the table unchanged; only a faulty LUT document throws through refuse.
    if (!bytes)
        return;
    const json::value document = json::parse(*bytes);
    if (document.type() != json::kind::object)
        return;

    // Everything is read into a table of its own and checked before it replaces the caller's: a document that
    // does not describe a whole LUT is refused and the table stays as it was.
    auto refuse = [&](const std::string& reason) {
        // Every call ends in this throw, so the code after a check may rely on it, for instance
        // when it dereferences `found`.
        throw exception("ERROR while loading LUT document " + file.toStdString() + ": " + reason + ".");
    };
    lut_float read;
    // A document without a title keeps the caller's; a title that is not a string becomes empty.
    read.title = table.title;
    bool has_edge = false;
    // Members may come in any order, so this pass finds the edge length before the next one looks
    // for the values. If "edge_length" is repeated, the last one counts, and a last one that is
    // not an integer is refused.
    for (const json::member& m : document.as_object()) {
        if (m.first == "title") {
            read.title = m.second.type() == json::kind::string ? m.second.as_string() : std::string();
        } else if (m.first == "edge_length") {
            has_edge = m.second.type() == json::kind::integer;
            read.edge_length = has_edge ? m.second.as_int() : 1;
        }
    }
    if (!has_edge)
        refuse("\"edge_length\" is missing or not an integer");
    if (read.edge_length < 2 || read.edge_length > full_edge)
        refuse("\"edge_length\" " + std::to_string(read.edge_length) + " is not between 2 and " +
               std::to_string(full_edge));

    // Only the key that fits the edge length is looked at; the other one is ignored even when
    // present.
    const char* key = read.edge_length == full_edge ? "values_full" : "values";
    const json::value* found = nullptr;
    for (const json::member& m : document.as_object()) {
        if (m.first != key)
            continue;
        if (found != nullptr)
            refuse(std::string("\"") + key + "\" appears more than once");
        found = &m.second;
    }

    if (read.edge_length != full_edge) {
        const size_t needed = size_t(read.edge_length) * size_t(read.edge_length) * size_t(read.edge_length);
        if (found == nullptr || found->type() != json::kind::array)
            refuse("there is no \"values\" array");
        const json::elements& elements = found->as_array();
        // Checked before the reservation, so memory is asked for only when the document really
        // holds that many entries: edge length 17 needs 4913.
        if (elements.size() != needed)
            refuse("\"values\" holds " + std::to_string(elements.size()) + " entries; edge length " +
                   std::to_string(read.edge_length) + " needs " + std::to_string(needed));
        read.values.reserve(needed);
        for (size_t i = 0; i < needed; ++i) {
            const json::value& element = elements[i];
            if (element.type() != json::kind::array || element.as_array().size() != 4)
                refuse("entry " + std::to_string(i) + " of \"values\" is not an array of four numbers");
            float c[4];
            for (size_t k = 0; k < 4; ++k) {
                const json::value& item = element.as_array()[k];
                // Numbers written without a decimal point are numbers too.
                double v = 0;
                if (item.type() == json::kind::real)
                    v = item.as_real();
                else if (item.type() == json::kind::integer)
                    v = item.as_int();
                else
                    refuse("entry " + std::to_string(i) + " of \"values\" is not an array of four numbers");
                // Written as a negated "within range" so that NaN, which fails every comparison,
                // is refused too. It also keeps the conversion to float below defined.
                if (!(std::fabs(v) <= double(std::numeric_limits<float>::max())))
                    refuse("entry " + std::to_string(i) + " of \"values\" holds a number beyond float range");
                c[k] = float(v);
            }
            // Items are in the entry's own order, as written.
            read.values.push_back({c[0], c[1], c[2], c[3]});
        }
    } else {
        if (found == nullptr || found->type() != json::kind::string)
            refuse("there is no \"values_full\" picture");
        const std::string& text = found->as_string();
        // fromRawData only points into the string held by `document`, which outlives the decoding;
        // fromBase64 returns bytes of its own.
        const QByteArray png = QByteArray::fromBase64(QByteArray::fromRawData(text.data(), int(text.size())));
        const QImage image = QImage::fromData(png);
        // Data that does not decode gives a null image of width 0 and is refused here as well. The
        // format must match exactly because the rows are copied as raw 4-byte pixels, without
        // conversion.
        if (image.width() != full_side || image.height() != full_side || image.format() != QImage::Format_ARGB32)
            refuse("\"values_full\" is not a 4096 x 4096 ARGB32 picture");
        read.full.allocate(full_count);
        // Each row is fetched through the image, so its own line layout does not matter, and lands
        // without gaps: row 1 starts at element 4096.
        for (int y = 0; y < full_side; ++y)
            std::memcpy(read.full.data() + size_t(y) * full_side, image.constScanLine(y), full_side * 4);
    }
    table = std::move(read);
}

} // namespace ov
