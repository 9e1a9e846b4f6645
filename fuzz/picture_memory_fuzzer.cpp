// A picture in memory of any format FreeImage detects, loaded as the program loads a picture. A header that
// claims more than can be held is answered by the out-of-memory box, which needs an application; the box is
// answered at once.
#include "ov/image_freeimage.h"
#include "ov/message_box.h"

#include <QApplication>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The box's first text draw loads fontconfig's caches, which fontconfig keeps until the process ends; the
// offscreen platform plugin keeps its objects the same way.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libqoffscreen.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Kept for the whole run (a static object would leave Qt's platform objects behind at exit).
    static QApplication* const application = new QApplication(*argc, *argv);
    (void)application;
    ov::message_box::responder = [](ov::message_box&) { return int(QMessageBox::Ok); };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ov::image_freeimage image;
    image.loadFromData(QByteArray(reinterpret_cast<const char*>(data), int(size)), {});
    return 0;
}
