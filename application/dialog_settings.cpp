/*
 * Builds a form over the stored program settings and writes it back on Ok. The constructor creates
 * the controls row by row in a grid, then fills them from QSettings; apply checks the quality
 * text, stores the values and closes the dialog. The quality field is the value that counts, and
 * the fader merely writes into it. Leaving the dialog any other way stores nothing.
 */
#include "dialog_settings.h"

#include "ov/button_dark.h"
#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/language.h"
#include "ov/message_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QSettings>

dialog_settings::dialog_settings(QWidget* parent) : QDialog(parent)
{
    // The name ties the background rule to the dialog itself through #dialog, while the * rule
    // gives the text colour to the children as well.
    setObjectName("dialog");
    setStyleSheet("#dialog{background-color:rgb(47,47,47);}*{color:rgb(198,213,210);}");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Settings"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 20, 10, 20);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(3, 1);

    const QSettings settings;
    grid->addWidget(new QLabel(tr("JPEG Quality:"), this), 0, 0, Qt::AlignRight);
    quality_field = new ov::lineedit(this);
    quality_field->setValidator(new QIntValidator(1, 100, quality_field));
    quality_field->setFixedSize(40, 22);
    grid->addWidget(quality_field, 0, 1);
    // The fader gets its start value before the callback below is attached, so the field is filled
    // separately at the end of the constructor.
    quality_fader = new ov::fader_small(1, 100, settings.value("settings_jpeg_quality", 95).toInt(), false);
    quality_fader->setFixedSize(81, 12);
    quality_fader->setStyleSheet("QSlider{border: none;} QToolTip{border:1px solid rgb(99,99,99);background-image:none;"
                                 "background-color:rgb(47,47,47);}");
    // Format 'g' with six digits writes a whole float without decimals: 95.0 becomes "95", which
    // the integer validator accepts.
    quality_fader->value_changed = [this](float value) { quality_field->setText(QString::number(value, 'g', 6)); };
    grid->addWidget(quality_fader, 0, 2, 1, 2);

    grid->addWidget(new QLabel(tr("LUT Author:"), this), 1, 0, Qt::AlignRight);
    author_field = new ov::lineedit(this);
    author_field->setFixedHeight(22);
    grid->addWidget(author_field, 1, 1, 1, 3);

    grid->addWidget(new QLabel(tr("Some color profiles are not compatible with all output formats.\nIn this case another "
                                  "color profile must be used. Use:"),
                               this),
                    2, 0, 1, 4);
    auto* profiles = new QHBoxLayout;
    profiles->setContentsMargins(0, 0, 0, 0);
    srgb = new ov::radio("sRGB", this);
    adobe_rgb = new ov::radio("AdobeRGB", this);
    profiles->addWidget(srgb);
    profiles->addSpacing(10);
    profiles->addWidget(adobe_rgb);
    profiles->addStretch();
    grid->addLayout(profiles, 3, 0, 1, 4, Qt::AlignLeft);

    grid->addWidget(new QLabel(tr("Language:"), this), 4, 0, Qt::AlignRight);
    language_box = new ov::combobox(this);
    language_box->setFixedHeight(22);
    // The second argument is the language code that apply stores. The order matters too, since the
    // current entry is later chosen by index: 0 is German, 1 English.
    language_box->addItem("Deutsch", "de");
    language_box->addItem("English", "en");
    language_box->setMaxVisibleItems(5);
    language_box->setMinimumWidth(100);
    grid->addWidget(language_box, 4, 1, 1, 4, Qt::AlignLeft);

    ok_button = new ov::button_dark("Ok", this);
    ok_button->set_padding(20);
    ok_button->setFixedHeight(22);
    ok_button->setDefault(true);
    connect(ok_button, &QPushButton::clicked, this, &dialog_settings::apply);
    grid->addWidget(ok_button, 5, 0, 1, 4, Qt::AlignRight);

    quality_field->setText(settings.value("settings_jpeg_quality", 95).toString());
    author_field->setText(settings.value("settings_author").toString());
    // Any language other than "de" selects English, so pressing Ok then stores "en".
    language_box->setCurrentIndex(ov::get_language("lang") == "de" ? 0 : 1);
    const QString fallback = settings.value("d50_fallback_profile", "srgb").toString();
    // A stored value that is neither "srgb" nor "adobe" leaves both buttons unchecked; if neither
    // is chosen, apply writes "invalid".
    srgb->setChecked(fallback == "srgb");
    adobe_rgb->setChecked(fallback == "adobe");

    // The height is frozen only after every row exists, so that the size hint covers them all; the
    // width stays adjustable.
    setFixedHeight(sizeHint().height());
}

void dialog_settings::apply()
{
    // The validator lets texts such as "150" or "0" stand while they are typed; only an acceptable number is
    // stored.
    if (!quality_field->hasAcceptableInput()) {
        ov::message_box::critical(this, tr("Invalid JPEG Quality Setting"),
                                  tr("JPEG Quality Setting not recognized.\nEnter a number between 1 and 100."),
                                  QMessageBox::Ok, 0);
        return;
    }
    QSettings settings;
    // The quality is stored as text, which readers turn into a number with toInt, as the fader's
    // start value does above.
    settings.setValue("settings_jpeg_quality", quality_field->text());
    settings.setValue("settings_author", author_field->text());
    settings.setValue("lang", language_box->currentData().toString());
    settings.setValue("d50_fallback_profile", srgb->isChecked()       ? "srgb"
                                              : adobe_rgb->isChecked() ? "adobe"
                                                                       : "invalid");
    accept();
}
