// The preset box of the top bar and the named presets behind it.
#include "main_window.h"

#include "preset_store.h"

#include "ov/controls.h"
#include "ov/hcl_lut_cone.h"
#include "ov/message_box.h"

#include <QLineEdit>

namespace {

void refuse(QWidget* window, const QString& title, const QString& text)
{
    ov::message_box::critical(window, title, text, QMessageBox::Ok, 0);
}

} // namespace

// The store is asked anew each time: the migration flag in the settings decides where presets live.
bool MainWindow::preset_exists(const QString& name)
{
    return preset_store(settings, preset_file_location).exists(name);
}

ov::json::value MainWindow::read_preset(const QString& name)
{
    return preset_store(settings, preset_file_location).read(name);
}

// A failure is reported here and not returned, so callers carry on and refresh the list from the
// store either way.
void MainWindow::store_preset(QString name, const ov::json::value& document)
{
    if (!preset_store(settings, preset_file_location).store(name, document))
        refuse(this, tr("Preset not saved"), tr("The preset \"%1\" could not be saved.").arg(name));
}

void MainWindow::remove_preset(const QString& name)
{
    preset_store(settings, preset_file_location).remove(name);
}

void MainWindow::prepare_preset_folder()
{
    const preset_store::migration done = preset_store(settings, preset_file_location).prepare();
    if (done.failed())
        refuse(this, tr("Preset migration error"),
               tr("Only %1 of %2 presets could be mirgrated!\nPlease check in %3 which presets were migrated "
                  "correctly.")
                   .arg(QString::number(done.written), QString::number(done.total), preset_file_location));
}

void MainWindow::refresh_preset_list()
{
    // Refilling makes the first entry current; that must load nothing.
    refreshing_presets = true;
    // Changes of the current entry during the refill reach on_preset_selected with the flag up,
    // and it returns at once.
    preset_combo->clear();
    preset_combo->addItems(preset_store(settings, preset_file_location).names());
    preset_combo->setCurrentText(QString());
    // With no current index, choosing any entry afterwards, even the first, counts as a change.
    preset_combo->setCurrentIndex(-1);
    preset_combo->clearFocus();
    refreshing_presets = false;
}

void MainWindow::on_preset_selected(int)
{
    if (refreshing_presets)
        return;
    // The name is taken from the box's text, not from the index argument. Empty or unknown names
    // are ignored silently.
    const QString name = preset_combo->currentText();
    if (name.isEmpty() || !preset_exists(name))
        return;
    const ov::json::value document = read_preset(name);
    // Checked before the cone is cleared, so a preset that is not an array leaves the current look
    // as it is.
    if (document.type() != ov::json::kind::array)
        return;
    // load_preset adds its points to those already there, so the old ones must go first.
    clear_cone();
    load_preset(document, true);
    preset_combo->clearFocus();
}

// One entry field does two jobs: an unknown name saves the current look under it, a known name
// loads that preset. Nothing is overwritten. Unlike the save button, this path also saves a look
// without cone points.
void MainWindow::on_preset_name_entered()
{
    preset_combo->clearFocus();
    const QString name = preset_combo->lineEdit()->text();
    if (name.isEmpty())
        return;
    if (!preset_exists(name)) {
        store_preset(name, preset_to_json());
        refresh_preset_list();
        return;
    }
    const ov::json::value document = read_preset(name);
    if (document.type() != ov::json::kind::array)
        return;
    clear_cone();
    load_preset(document, true);
    // Here the box ends up empty after the load, whereas on_preset_selected leaves the chosen name
    // standing.
    preset_combo->setCurrentText(QString());
    preset_combo->setCurrentIndex(-1);
    preset_combo->clearFocus();
}

// Refuses in a fixed order: no name, no points, name taken. An existing preset is therefore never
// replaced from here; it has to be deleted first.
void MainWindow::on_preset_save_clicked()
{
    const QString name = preset_combo->currentText();
    if (name.isEmpty()) {
        refuse(this, tr("No name given"), tr("No name given. Enter a name for the preset."));
        return;
    }
    // Fader positions alone are not enough for this button; at least one cone point is needed.
    if (cone_editor == nullptr || cone_editor->cone_model->points.empty()) {
        refuse(this, tr("Nothing to save"), tr("There are no points in the Vexora."));
        return;
    }
    if (preset_exists(name)) {
        refuse(this, tr("Name exists already"), tr("A preset with that name exists already, the names must be unique."));
        return;
    }
    store_preset(name, preset_to_json());
    refresh_preset_list();
}

// A typed name counts as well as a chosen one. Whether it exists is not checked, no confirmation
// is asked, and the list is refreshed in either case.
void MainWindow::on_preset_delete_clicked()
{
    const QString name = preset_combo->currentText();
    if (name.isEmpty()) {
        refuse(this, tr("Nothing to delete"), tr("Nothing selected. Select a preset or enter its name to delete it."));
        return;
    }
    remove_preset(name);
    refresh_preset_list();
}
