#include "ov/exiftool.h"
#include "ov/image_file_types.h"
#include "ov/image_threaded_process.h"
#include "ov/out_of_memory.h"

#include <QFileInfo>
#include <QImage>

#include <unistd.h>

#include <utility>

namespace ov {

int orientation_code(const QString& text)
{
    // "Mirror horizontal" is part of the texts of 5 and 7, and "Rotate 90 CW" of 7: the longer texts first.
    static const std::pair<const char*, int> texts[] = {
        {"Rotate 180", 3},
        {"Mirror vertical", 4},
        {"Mirror horizontal and rotate 270 CW", 5},
        {"Rotate 270 CW", 6},
        {"Mirror horizontal and rotate 90 CW", 7},
        {"Rotate 90 CW", 8},
        {"Mirror horizontal", 2},
    };
    for (const auto& [part, code] : texts)
        if (text.contains(QLatin1String(part), Qt::CaseSensitive))
            return code;
    return 1;
}

namespace {

// Replaces only the pixel store (and a FreeImage image's profile and transforms), not tags or flags.
template <typename Impl>
void load_pixels(image_unified<Impl>& image, const QString& file_name, bool reserved)
{
    if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        image.assign(read_image_file(file_name).convertToFormat(QImage::Format_ARGB32, Qt::ColorOnly));
    } else {
        static_cast<Impl&>(image) = Impl(file_name, reserved, image.metadata);
    }
}

template <typename Impl>
bool has_content(const image_unified<Impl>& image)
{
    if constexpr (std::is_same_v<Impl, image_freeimage>)
        return image.bytes_per_pixel() != 0;
    else if constexpr (std::is_same_v<Impl, image_crossbreed>)
        return !image.isNull();
    else
        return image.pixel_count > 0;
}

} // namespace

template <typename Impl>
bool image_unified<Impl>::load_with_exif(const QString& file_name, bool plain, bool reserved, bool apply_orientation)
{
    if (file_name.startsWith(QLatin1Char(':'))) {
        load_pixels(*this, file_name, reserved);
    } else {
        // Opened before anything else touches the file, ExifTool included: a FIFO or a device named like a
        // picture would hold the caller for ever, or feed it without end.
        regular_file::status why;
        const int descriptor = open_picture_file(file_name, why);
        if (descriptor < 0) {
            static_cast<Impl&>(*this) = Impl();
            return false;
        }
        struct closer {
            int descriptor;
            ~closer() { ::close(descriptor); }
        } close_at_end{descriptor};
        constexpr bool qt_loaded = !std::is_same_v<Impl, image_freeimage>;
        exif_response* tags_request = nullptr;
        if (!plain) {
            const QString suffix = QFileInfo(file_name).suffix().toLower();
            is_jpeg = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
            is_tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
            is_raw = is_raw_file_name(file_name);
            tags_request = exiftool::request_tags(file_name, false);
        }
        // Asked for once the pixels are decoded: ExifTool reads the file meanwhile. The tags decide the turn.
        bool tags_known = plain;
        const auto tags_and_turn = [&] {
            if (!tags_known) {
                metadata = exiftool::await_tags(tags_request, file_name, false);
                tags_known = true;
            }
            const QString orientation = plain ? QString() : metadata[QStringLiteral("Orientation")];
            const bool turned = apply_orientation && !plain && !(qt_loaded && is_tiff);
            return image_freeimage::tags_and_turn{metadata, turned ? orientation_code(orientation) : 1};
        };
        int code = 1;
        if constexpr (qt_loaded) {
            code = tags_and_turn().code;
            load_pixels(*this, file_name, reserved);
        } else {
            code = this->load(descriptor, file_name, tags_and_turn);
            // A picture that does not decode keeps its tags all the same.
            if (!tags_known)
                tags_and_turn();
        }
        correct_orientation(code);
    }
    if (is_raw) {
        gamma(0.45454544f);
        adjust_black_white(0.1f);
    }
    return has_content(*this);
}

template bool image_unified<image_simple<1>>::load_with_exif(const QString&, bool, bool, bool);
template bool image_unified<image_simple<3>>::load_with_exif(const QString&, bool, bool, bool);
template bool image_unified<image_simple<4>>::load_with_exif(const QString&, bool, bool, bool);
template bool image_unified<image_freeimage>::load_with_exif(const QString&, bool, bool, bool);
template bool image_unified<image_crossbreed>::load_with_exif(const QString&, bool, bool, bool);

} // namespace ov
