#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLayout;

namespace ov {

/// One entry of the library list: name, description and an optional licence text resource.
struct third_party_library {
    QString name;
    QString description;
    QString license_resource;

    /// A new layout with the name, the description and, when a resource is named, the licence text in a
    /// read-only field ("Could not open license text resource at " and the path when it cannot be read).
    QLayout* create_layout() const;
};

/// The list of open-source libraries the program uses; Qt's entry is always there.
class dialog_3rd_part_lib_info : public QDialog {
    Q_OBJECT
public:
    explicit dialog_3rd_part_lib_info(QWidget* parent);

    void add_library(const third_party_library& library);
    /// Fixes the size to the preferred size, then runs the dialog.
    int exec() override;
};

/// The program's About box: logo header, version, website, library link and the notice with the revision.
class dialog_about : public QDialog {
    Q_OBJECT
public:
    /// The bool has no effect. `header_style` styles the header widget (object name "logobg"), which is
    /// `header_height` high with the logo `logo_margin` less.
    dialog_about(QWidget* parent, bool, const QString& header_style, int header_height, int logo_margin);

    /// Makes the library link show the Qt entry plus ExifTool and/or FreeImage and Little CMS.
    void default_3rdparty_libs(bool exiftool, bool image_libraries);
    /// Centres the box on `parent` (when the primary screen holds the result), runs it application-modal and
    /// returns exec()'s result.
    int show_centered(QWidget* parent);

    /// The size of the logo label for a logo of `image` size.
    static QSize logo_size(QSize image, int header_height, int logo_margin);
    /// The rectangle of `size` centred on `parent`, halves truncated toward zero.
    static QRect centered(QRect parent, QSize size);

    /// Called with the box when the library link is clicked.
    std::function<void(QWidget* parent)> show_libraries;
};

} // namespace ov
