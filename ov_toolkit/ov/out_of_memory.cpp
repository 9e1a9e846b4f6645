#include "ov/out_of_memory.h"

#include "ov/message_box.h"

#include <QObject>

#include <cstring>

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
