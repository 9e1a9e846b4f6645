#include "ov/lut_document.h"

#include "ov/json.h"
#include "ov/lut_filter_image.h"
#include "ov/timer.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QUuid>

#include <cstring>

namespace ov {

namespace {

// The full table is laid out like the filter image: one pixel per 8-bit colour on the same square.
constexpr int full_side = zl_filter_side;
constexpr size_t full_count = size_t(full_side) * full_side;

} // namespace

bool save_as_ovlut(const lut_float& table, const QString& file, const QString& name, const QString& program_name,
                   const QString& author_name)
{
    QFile device(file);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    timer watch("save_as_ovlut");

    json::value document = json::make_object(
        "name", name.toStdString(), "uuid", QUuid::createUuid().toString(QUuid::WithBraces).toStdString(), "title",
        table.title, "program_name", program_name.toStdString(), "author_name", author_name.toStdString(),
        "edge_length", int(table.edge_length));

    if (table.edge_length == 256 && table.full.size() == full_count) {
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
        for (const lut_float::entry& e : table.values)
            values.emplace_back(json::elements{double(e.b), double(e.g), double(e.r), double(e.a)});
        document.add("values", std::move(values));
        watch.checkpoint("values");
    }

    const std::string text = document.to_json(true, 0, "%f");
    watch.checkpoint("print JSON");
    device.write(text.data(), qint64(text.size()));
    return true;
}

void load_ovlut(lut_float& table, const QString& file)
{
    QFile device(file);
    if (!device.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = device.readAll();
    const json::value document = json::parse(std::string(bytes.constData(), size_t(bytes.size())));
    if (document.type() != json::kind::object)
        return;

    table.edge_length = 1;
    for (const json::member& m : document.as_object()) {
        if (m.first == "title")
            table.title = m.second.type() == json::kind::string ? m.second.as_string() : std::string();
        else if (m.first == "edge_length")
            table.edge_length = m.second.type() == json::kind::integer ? m.second.as_int() : 1;
    }
    if (table.edge_length < 2) {
        table.edge_length = 0;
        return;
    }

    table.values.clear();
    bool full_loaded = false;
    for (const json::member& m : document.as_object()) {
        if (table.edge_length != 256) {
            if (m.first != "values" || m.second.type() != json::kind::array)
                continue;
            table.values.reserve(m.second.as_array().size());
            for (const json::value& element : m.second.as_array()) {
                if (element.type() != json::kind::array || element.as_array().size() != 4)
                    continue;
                // Numbers written without a decimal point are numbers too.
                float c[4];
                for (int k = 0; k < 4; ++k) {
                    const json::value& item = element.as_array()[size_t(k)];
                    c[k] = item.type() == json::kind::real      ? float(item.as_real())
                           : item.type() == json::kind::integer ? float(item.as_int())
                                                                : 0.0f;
                }
                // Items are in the entry's own order, as written.
                table.values.push_back({c[0], c[1], c[2], c[3]});
            }
        } else {
            if (m.first != "values_full" || m.second.type() != json::kind::string)
                continue;
            const std::string& text = m.second.as_string();
            const QByteArray png =
                QByteArray::fromBase64(QByteArray::fromRawData(text.data(), int(text.size())));
            const QImage image = QImage::fromData(png);
            if (image.width() != full_side || image.height() != full_side || image.format() != QImage::Format_ARGB32)
                break;
            table.full.allocate(full_count);
            for (int y = 0; y < full_side; ++y)
                std::memcpy(table.full.data() + size_t(y) * full_side, image.constScanLine(y), full_side * 4);
            full_loaded = true;
        }
    }
    if (table.edge_length == 256 && !full_loaded)
        table.edge_length = 2;
}

} // namespace ov
