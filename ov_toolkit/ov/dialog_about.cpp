/*
 * Builds the About box and the library list that it can open. The box's link only calls the
 * show_libraries hook, so a click does nothing until default_3rdparty_libs or a caller has set it.
 * The standard hook creates a list dialog, whose constructor adds the Qt entry, then appends the
 * chosen entries and runs it. Each entry becomes widgets through
 * third_party_library::create_layout. The box fixes its size at the end of its constructor and the
 * list does so in exec, so content has to be in place by then.
 */
#include "ov/dialog_about.h"

#include "ov/build_info.h"
#include "ov/controls.h"
#include "ov/named_registry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace ov {

namespace {

const char* const maker_website = "https://www.orvane.example";

// The logo is read once, by the first About box.
const QImage& logo_image()
{
    static const QImage logo(QString::fromStdString(named_string("image_logo", ":/images/logo.png")));
    return logo;
}

} // namespace

// The widgets have no parent yet. They get one when the returned layout is added to a layout that
// is installed on a widget, as add_library does; deleting the layout alone would not delete them.
QLayout* third_party_library::create_layout() const
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    auto* title = new QLabel(name);
    title->setStyleSheet("font-size:14px; font-weight:bold;");
    layout->addWidget(title);
    auto* text = new QLabel(description);
    text->setStyleSheet("font-size:12px;");
    layout->addWidget(text);
    if (!license_resource.isEmpty()) {
        QFile file(license_resource);
        QString license;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // The text ends at the first zero byte or at the end of the data, whichever comes
            // first: five bytes holding "MIT" and two zeros give three characters.
            license = QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
        } else {
            // The message takes the place of the licence text, so an unreadable resource does not
            // stop the dialog from opening.
            license = "Could not open license text resource at " + license_resource;
        }
        auto* field = new QTextEdit;
        field->setReadOnly(true);
        field->setPlainText(license);
        layout->addWidget(field);
    }
    return layout;
}

dialog_3rd_part_lib_info::dialog_3rd_part_lib_info(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About 3rd party libraries"));
    setStyleSheet("QDialog{background-color:rgb(47,47,47); color:rgb(198,213,210);}");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(10);
    auto* header = new QLabel(tr("%1 uses the following open source and/or 3rd party libraries:")
                                  .arg(QGuiApplication::applicationDisplayName()));
    header->setStyleSheet("font-size:16px;");
    layout->addWidget(header);
    // QT_VERSION_STR is the version of the Qt headers used for the build, not of the library
    // loaded at run time. The empty resource name means that no licence field is added.
    add_library({"Qt " QT_VERSION_STR,
                 tr("This software dynamically links to Qt which is licensed under the LGPL license.\nThe source code "
                    "for the Qt SDK can be found at https://download.qt.io/"),
                 QString()});
}

void dialog_3rd_part_lib_info::add_library(const third_party_library& library)
{
    // The cast relies on the constructor having installed a QVBoxLayout; another layout type there
    // would make it invalid.
    static_cast<QVBoxLayout*>(layout())->addLayout(library.create_layout(), 0);
}

int dialog_3rd_part_lib_info::exec()
{
    // The size is taken only now because entries may be added at any time between construction and
    // this call.
    setFixedSize(sizeHint());
    return QDialog::exec();
}

dialog_about::dialog_about(QWidget* parent, bool, const QString& header_style, int header_height, int logo_margin)
    : QDialog(parent)
{
    // There is no font file of that name; the bold caption comes from FreeSans in bold.
    QFont::insertSubstitution("FreeSansBold", "FreeSans");
    const QFont body("FreeSans", 9);
    QFont caption("FreeSansBold", 11);
    caption.setWeight(75);
    setFont(body);
    setObjectName("dialog_about");
    // The background rule matches the object name set above, so it applies to this dialog and not
    // to its children, while the "*" rule gives the text colour to the children as well.
    setStyleSheet("#dialog_about{ background-color:rgb(47,47,47); }*{ color:rgb(198,213,210); }");
    setWindowTitle(tr("About"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                                     Qt::WindowContextHelpButtonHint));
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget;
    header->setFixedHeight(header_height);
    header->setObjectName("logobg");
    header->setStyleSheet(header_style);
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(0, 0, 0, 0);
    header_row->setSpacing(0);
    auto* logo = new label(QString());
    logo->setStyleSheet("QToolTip{border:1px solid rgb(99,99,99);background-image:none;background-color:rgb(47,47,47);}");
    const QImage& image = logo_image();
    logo->setFixedSize(logo_size(image.size(), header_height, logo_margin));
    // The reference is to the static logo, which outlives the box, so it is still valid when
    // painting happens after the constructor has returned. The label pointer is a local variable
    // and is therefore captured by value.
    logo->on_paint = [logo, &image](QPainter& p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, logo->width(), logo->height()), image);
    };
    logo->setStyleSheet("background-image:none; background-color:none;");
    header_row->addStretch(1);
    header_row->addWidget(logo);
    header_row->addStretch(1);
    main->addWidget(header);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 0, 20, 0);
    auto* version_caption = new QLabel(tr("Version:"));
    version_caption->setFont(caption);
    grid->addWidget(version_caption, 0, 0);
    // The pointer size gives the bit count, 8 * 8 = 64 in a 64-bit build. The application version
    // is read here, so it must be set before the box is created.
    grid->addWidget(new QLabel(QString(" - %1 Bit %2").arg(int(sizeof(void*) * 8)).arg(
                        QCoreApplication::applicationVersion())),
                    0, 1, Qt::AlignLeft);
    auto* website_caption = new QLabel(tr("Webseite:"));
    website_caption->setFont(caption);
    grid->addWidget(website_caption, 1, 0);
    auto* website = new QLabel(QString("<a href=\"%1\" style=\"color:#728a84;\">%1</a>").arg(maker_website));
    website->setTextFormat(Qt::RichText);
    website->setOpenExternalLinks(true);
    grid->addWidget(website, 1, 1);
    main->addLayout(grid, 1);
    main->addSpacing(20);

    auto* libraries = new clickable_label(tr("Click here for 3rd party library information"), nullptr);
    // The hook is looked up at the click, so it can be set or replaced after construction. Passing
    // this as context ends the connection with the box.
    connect(libraries, &clickable_label::clicked, this, [this] {
        if (show_libraries)
            show_libraries(this);
    });
    main->addWidget(libraries, 0, Qt::AlignCenter);

    const int year = QDateTime::currentDateTimeUtc().date().year();
    main->addWidget(new QLabel(tr("Copyright © %1 Orvane. All rights reserved.").arg(year) + " (" +
                               QString::fromStdString(build_revision()) + ")"),
                    0, Qt::AlignCenter);

    // All widgets are in the layout by now, so the size hint covers them. The width gets a fifth
    // more: a hint of 500 becomes 600.
    setFixedHeight(sizeHint().height());
    setFixedWidth(int(sizeHint().width() * 1.2));
}

QSize dialog_about::logo_size(QSize image, int header_height, int logo_margin)
{
    // A logo that could not be read has no size to keep.
    if (image.height() <= 0)
        return {0, 0};
    // The logo keeps its aspect ratio: 300 x 100 with a header of 80 and a margin of 20 gives a =
    // 3, t = 60 and a label of 180 x 60.
    const double a = double(image.width()) / double(image.height());
    const int t = header_height - logo_margin;
    // An extremely wide logo has its width capped and its height reduced to match: a = 100000 with
    // t = 60 gives 999999 x 9.
    if (a > 999999.0 / t)
        return {999999, int(999999 / a)};
    return {int(a * t), t};
}

QRect dialog_about::centered(QRect parent, QSize size)
{
    // QRect::right() is left + width - 1, hence the size less one as well. A parent 800 wide at 0
    // and a box 300 wide give 799 / 2 - 299 / 2 = 399 - 149 = 250.
    const int left = (parent.left() + parent.right()) / 2 - (size.width() - 1) / 2;
    const int top = (parent.top() + parent.bottom()) / 2 - (size.height() - 1) / 2;
    return {QPoint(left, top), size};
}

void dialog_about::default_3rdparty_libs(bool exiftool, bool image_libraries)
{
    // The flags are captured by value because the hook runs long after this call. Setting it
    // replaces any earlier hook.
    show_libraries = [exiftool, image_libraries](QWidget* parent) {
        auto* list = new dialog_3rd_part_lib_info(parent);
        if (exiftool)
            list->add_library({"Exiftool", "ExifTool, the metadata tool by Phil Harvey, reads and writes the image "
                                           "metadata.\nSee https://exiftool.org for details.",
                               QString()});
        if (image_libraries) {
            list->add_library({"FreeImage",
                               "This software uses the FreeImage open source image library.\nSee "
                               "https://freeimage.sourceforge.io for details.\nFreeImage is used under the FIPL, "
                               "version 1.0.",
                               QString()});
            list->add_library({"Little CMS",
                               "This software uses the Little CMS open source color management library.\nSee "
                               "https://www.littlecms.com for details.",
                               QString()});
        }
        list->exec();
    };
}

int dialog_about::show_centered(QWidget* parent)
{
    // The parent must not be null and should be a top-level window, since geometry() of a child
    // widget is relative to its own parent and not to the screen.
    const QRect moved = centered(parent->geometry(), size());
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr && screen->geometry().contains(moved))
        setGeometry(moved);
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

} // namespace ov
