#include "ov/out_of_memory.h"

#include "ov/image_file_types.h"
#include "ov/message_box.h"

#include <QFile>
#include <QImageReader>
#include <QObject>

#include <unistd.h>

#include <cstring>
#include <limits>

namespace ov {

void report_out_of_memory(QSize size)
{
    message_box::critical(nullptr, QObject::tr("Out Of Memory while creating an image."),
                          QObject::tr("There seems to be not enough usable memory.\nYou can work with smaller images or "
                                      "use a 64-bit version of this program to avoid this problem. %1 %2")
                              .arg(size.width())
                              .arg(size.height()),
                          QMessageBox::Ok, QMessageBox::Ok);
}

bool image_fits_in_memory(int64_t width, int64_t height, int64_t bytes_per_pixel)
{
    if (width < 0 || height < 0 || bytes_per_pixel < 0)
        return false;
    const int64_t pixels = width * height; // both below 2^31 as int sizes, so no wrap
    if (pixels > std::numeric_limits<int32_t>::max())
        return false;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // Unknown memory: only the pixel count bounds the picture.
    if (pages <= 0 || page_size <= 0)
        return true;
    const int64_t memory = int64_t(pages) * int64_t(page_size);
    return bytes_per_pixel == 0 || pixels <= memory / bytes_per_pixel;
}

QImage read_image_file(const QString& file_name)
{
    QImageReader reader;
    // A file of the disk is read through a descriptor checked to be a regular file (a FIFO named like a picture
    // would hold the reader for ever); the name stays on the device, so the reader still sees its suffix.
    QFile file(file_name);
    if (file_name.startsWith(QLatin1Char(':'))) {
        reader.setFileName(file_name);
    } else {
        regular_file::status why;
        const int descriptor = open_picture_file(file_name, why);
        if (descriptor < 0)
            return QImage();
        if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            return QImage();
        }
        reader.setDevice(&file);
    }
    const QSize size = reader.size();
    // Qt holds a picture in one block of at most 2^31 − 1 bytes; the reader may still take far more than
    // that before it fails, so the claimed size is checked first.
    if (size.isValid()) {
        const int64_t bytes = int64_t(size.width()) * size.height() * 4;
        if (bytes > std::numeric_limits<int32_t>::max() || !image_fits_in_memory(size.width(), size.height(), 4)) {
            report_out_of_memory(size);
            return QImage();
        }
    }
    return reader.read();
}

std::shared_ptr<QImage> make_qimage(QSize size, QImage::Format format, bool cleared)
{
    auto image = std::make_shared<QImage>(size, format);
    if (image->isNull()) {
        if (size.width() != 0 || size.height() != 0)
            report_out_of_memory(size);
    } else if (cleared) {
        std::memset(image->bits(), 0, static_cast<size_t>(image->sizeInBytes()));
    }
    return image;
}

} // namespace ov
