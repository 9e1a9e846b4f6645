// The preset box as a person uses it: typing a name and saving, choosing an entry, Enter, deleting; and what
// the window does with the store at start.
#include "program_window_fixture.h"

#include "support/test_support.h"

#include "ov/controls.h"
#include "ov/fader.h"
#include "ov/hcl_lut_cone.h"
#include "ov/language.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTranslator>

#include <fstream>

namespace {

using window_presets = vexora_test::program_window_fixture;

// The two tips double as keys: `top_bar_button` is given this text to find the button, so a
// changed tooltip has to be changed here as well.
const QString save_tip = "Saves a preset with the name entered into the combo box. Names must be unique.";
const QString delete_tip = "Deletes the currently selected preset.";

// A look of its own: that chroma and one point of that red.
void make_look(window_presets& f, int chroma, int red)
{
    // Emptying the cone first keeps the look at one point however often a test calls this.
    f.window->clear_cone();
    // A preset document is an array whose first element holds the slider values; the tests read
    // `slider_chroma` back from that same place.
    f.window->load_preset(ov::json::parse("[{\"slider_chroma\": " + std::to_string(chroma) + "}]"), false);
    f.add_point(red, 20000, 10000);
}

// The names come in box order, so a position in this list is also the index that `setCurrentIndex`
// takes.
QStringList entries(const MainWindow& w)
{
    QStringList names;
    for (int i = 0; i < w.preset_combo->count(); ++i)
        names << w.preset_combo->itemText(i);
    return names;
}

// Goes through key events rather than `setText`, so the box reacts as it does to a person. An
// empty `text` is allowed: the old text is deleted, nothing is typed, and the box stays empty.
void type_into_box(MainWindow& w, const QString& text)
{
    QLineEdit* edit = w.preset_combo->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

} // namespace

// The fixture has already started the window on a store without presets, so the body only reads
// what that start left behind.
TEST_F(window_presets, first_start_moves_to_files_and_shows_an_empty_box)
{
    // The location ends without a slash ("/presets" is exactly 8 characters), which is why the
    // tests put "/" before each file name.
    EXPECT_TRUE(QDir(window->preset_file_location).exists());
    EXPECT_EQ(window->preset_file_location.right(8), "/presets");
    const QSettings settings;
    // The move counts as done even when there was nothing to move.
    EXPECT_TRUE(settings.value("lut_cone_presets_migrated").toBool());
    EXPECT_FALSE(settings.contains("lut_cone_presets"));
    EXPECT_EQ(window->preset_combo->count(), 0);
    EXPECT_TRUE(shown_boxes.empty());
}

TEST_F(window_presets, save_refuses_with_a_box_and_writes_nothing)
{
    // One save has to succeed first: "taken" now holds chroma 300, which the last check uses to
    // tell the old preset from a replacement.
    make_look(*this, 300, 50000);
    type_into_box(*window, "taken");
    top_bar_button(save_tip)->click();
    ASSERT_TRUE(shown_boxes.empty());
    struct refusal {
        QString typed;
        bool points;
        QString box;
    } cases[] = {
        {"", true, "No name given|No name given. Enter a name for the preset."},
        {"fresh", false, "Nothing to save|There are no points in the Vexora."},
        {"taken", true, "Name exists already|A preset with that name exists already, the names must be unique."},
    };
    // Each round brings chroma 100, so a save that wrongly overwrote "taken" would read back as
    // 100 instead of 300. The name is typed after the look is made because a recalculated look
    // empties the box.
    for (const refusal& c : cases) {
        make_look(*this, 100, 1000);
        // "fresh" is a free name and the slider still stands at 100, so the missing points are the
        // only ground for refusing.
        if (!c.points)
            window->clear_cone();
        type_into_box(*window, c.typed);
        shown_boxes.clear();
        top_bar_button(save_tip)->click();
        EXPECT_EQ(shown_boxes, std::vector<QString>{c.box}) << c.typed.toStdString();
    }
    EXPECT_EQ(QDir(window->preset_file_location).entryList(QDir::Files), QStringList{"taken.vxpr"});
    EXPECT_EQ(window->read_preset("taken").as_array()[0]["slider_chroma"].as_int(), 300) << "not replaced";

    type_into_box(*window, "");
    shown_boxes.clear();
    top_bar_button(delete_tip)->click();
    EXPECT_EQ(shown_boxes, std::vector<QString>{"Nothing to delete|Nothing selected. Select a preset or enter its "
                                                "name to delete it."});
}

TEST_F(window_presets, saved_look_comes_back_when_chosen_and_goes_when_deleted)
{
    make_look(*this, 300, 50000);
    // Taken before the save, this document is what loading "warm" must reproduce exactly.
    const ov::json::value saved = window->preset_to_json();
    type_into_box(*window, "warm");
    top_bar_button(save_tip)->click();
    make_look(*this, -200, 1000);
    type_into_box(*window, "cool");
    top_bar_button(save_tip)->click();
    // The list is in name order, not in order of saving: "warm" was saved first, yet "cool" is
    // entry 0.
    EXPECT_EQ(entries(*window), (QStringList{"cool", "warm"}));
    EXPECT_EQ(window->preset_combo->currentText(), "") << "a refill empties the box";
    EXPECT_EQ(window->preset_combo->currentIndex(), -1);

    // Choosing "warm" brings its look back, one undo step, and the name stays shown.
    const int steps = window->undo_history.size();
    window->preset_combo->setCurrentIndex(1);
    EXPECT_EQ(window->preset_to_json(), saved);
    EXPECT_EQ(window->chroma_fader->value(), 300);
    EXPECT_EQ(window->preset_combo->currentText(), "warm");
    EXPECT_EQ(window->undo_history.size(), steps + 1);
    // The next change of the look empties it.
    window->calc_lut(false);
    EXPECT_EQ(window->preset_combo->currentText(), "");

    window->preset_combo->setCurrentIndex(0);
    EXPECT_EQ(window->chroma_fader->value(), -200);
    // Delete goes by the name in the box, which choosing entry 0 has just set to "cool".
    top_bar_button(delete_tip)->click();
    EXPECT_EQ(entries(*window), QStringList{"warm"});
    EXPECT_FALSE(QFile::exists(window->preset_file_location + "/cool.vxpr"));
    EXPECT_TRUE(shown_boxes.empty());
}

// One key with two outcomes, decided by whether the typed name is already stored.
TEST_F(window_presets, enter_stores_a_new_name_and_loads_a_known_one)
{
    make_look(*this, 300, 50000);
    const ov::json::value saved = window->preset_to_json();
    type_into_box(*window, "by enter");
    QTest::keyClick(window->preset_combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(entries(*window), QStringList{"by enter"});
    EXPECT_EQ(window->preset_combo->currentText(), "");
    EXPECT_EQ(window->read_preset("by enter"), saved);

    // With chroma 0 and another point in place, an Enter that saved instead of loading would leave
    // this look standing and fail the comparison below.
    make_look(*this, 0, 1000);
    type_into_box(*window, "by enter");
    QTest::keyClick(window->preset_combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(window->preset_to_json(), saved);
    // Unlike choosing from the list, loading by Enter leaves the box empty.
    EXPECT_EQ(window->preset_combo->currentText(), "");
    EXPECT_EQ(entries(*window), QStringList{"by enter"});
    EXPECT_TRUE(shown_boxes.empty());
}

// Names reach only files of the preset folder; a file that is not a preset document changes nothing; a preset
// that cannot be written is told.
TEST_F(window_presets, names_and_files_from_outside_are_handled_safely)
{
    const QString folder = window->preset_file_location;
    // This one lies a level above the preset folder, exactly where "../outside" would lead if the
    // name were used as a path.
    std::ofstream((folder + "/../outside.vxpr").toStdString()) << "[]";
    std::ofstream((folder + "/damaged.vxpr").toStdString()) << "not json";
    // Well-formed JSON, but nested 100000 deep: a parser that recursed without a limit could run
    // out of stack here.
    std::ofstream((folder + "/deep.vxpr").toStdString()) << std::string(100000, '[') << std::string(100000, ']');
    // Valid JSON again, but an object at the top where a preset has an array.
    std::ofstream((folder + "/object.vxpr").toStdString()) << "{\"slider_chroma\": 1}";
    make_look(*this, 300, 50000);
    type_into_box(*window, "../outside");
    top_bar_button(save_tip)->click();
    // The slash is dropped from the name, so "../outside" becomes "..outside" and the file stays
    // in the folder.
    EXPECT_TRUE(QFile::exists(folder + "/..outside.vxpr"));
    window->refresh_preset_list();
    EXPECT_EQ(entries(*window), (QStringList{"..outside", "damaged", "deep", "object"}));

    const ov::json::value look = window->preset_to_json();
    {
        vexora_test::capture_stream err(std::cerr);
        // Entries 1 to 3 are "damaged", "deep" and "object"; entry 0 is the real preset saved
        // above and is left out.
        for (int i : {1, 2, 3}) {
            window->preset_combo->setCurrentIndex(i);
            EXPECT_EQ(window->preset_to_json(), look) << entries(*window)[i].toStdString();
        }
    }
    // Deleting cleans the name the same way as saving, so it removes "..outside" and leaves the
    // file one level up alone.
    type_into_box(*window, "../outside");
    top_bar_button(delete_tip)->click();
    EXPECT_FALSE(QFile::exists(folder + "/..outside.vxpr"));
    EXPECT_TRUE(QFile::exists(folder + "/../outside.vxpr"));

    // A directory under the preset's file name makes the write fail whatever rights the user
    // running the test has. The boxes were not cleared before, so the single entry also shows that
    // the steps above raised none.
    QDir(folder).mkdir("blocked.vxpr");
    type_into_box(*window, "blocked");
    top_bar_button(save_tip)->click();
    EXPECT_EQ(shown_boxes, std::vector<QString>{"Preset not saved|The preset \"blocked\" could not be saved."});
}

// Presets still kept in the settings move into files at start; when some cannot be written the user is told,
// and the settings stay the store until a later start moves them all.
TEST_F(window_presets, a_move_that_leaves_presets_behind_is_told_and_retried)
{
    // Copied, because the window it comes from is destroyed before the folder is used.
    const QString folder = window->preset_file_location;
    make_look(*this, 300, 50000);
    const std::string document = window->preset_to_json().to_json(true, 0, "%f");
    // The window goes before the settings are rewritten, since it writes keys of its own when it
    // ends.
    window.reset();
    {
        QSettings settings;
        // Clearing also drops the "migrated" mark of the first start; with it in place the next
        // start would have no reason to move anything.
        settings.clear();
        settings.setValue("lut_cone_presets",
                          QString::fromStdString("{\"one\": " + document + ", \"two\": " + document + ", \"a/b\": " +
                                                 document + "}"));
    }
    // Blocks just one of the three writes: "one" and "a/b" get through, "two" does not, hence "2
    // of 3" in the box.
    QDir(folder).mkdir("two.vxpr");
    window = std::make_unique<MainWindow>();
    ASSERT_EQ(shown_boxes.size(), 1u);
    EXPECT_EQ(shown_boxes[0], "Preset migration error|Only 2 of 3 presets could be mirgrated!\nPlease check in " +
                                  folder + " which presets were migrated correctly.");
    // The names stand in their stored order and "a/b" keeps its slash, as neither sorting nor file
    // naming has touched them.
    EXPECT_EQ(entries(*window), (QStringList{"one", "two", "a/b"})) << "still the settings";
    EXPECT_FALSE(QSettings().value("lut_cone_presets_migrated").toBool());

    // Saving in the settings store refuses a name that would not read back.
    make_look(*this, 300, 50000);
    type_into_box(*window, "say \"hi\"");
    shown_boxes.clear();
    top_bar_button(save_tip)->click();
    EXPECT_EQ(shown_boxes, std::vector<QString>{"Preset not saved|The preset \"say \"hi\"\" could not be saved."});

    // The second try meets the files of the first. The list below still has three names, so "one"
    // and "ab" are not stored a second time under numbered names.
    window.reset();
    QDir(folder).rmdir("two.vxpr");
    shown_boxes.clear();
    window = std::make_unique<MainWindow>();
    EXPECT_TRUE(shown_boxes.empty());
    EXPECT_EQ(entries(*window), (QStringList{"ab", "one", "two"}));
    EXPECT_FALSE(QSettings().contains("lut_cone_presets"));
}

// After the move, choosing a preset by the name the user gave it loads the look the user stored under it, whatever
// other legacy name lost its characters and came to the same file name.
TEST_F(window_presets, a_moved_preset_chosen_by_its_name_loads_its_own_look)
{
    const QString folder = window->preset_file_location;
    make_look(*this, 300, 50000);
    const ov::json::value own = window->preset_to_json();
    make_look(*this, -200, 1000);
    const ov::json::value other = window->preset_to_json();
    // Both "ab" and "a/b" come to the file name "ab". Running each order shows that the exact name
    // wins it even when the other preset is moved first.
    for (const bool own_first : {true, false}) {
        SCOPED_TRACE(own_first ? "\"ab\" first" : "\"a/b\" first");
        window.reset();
        {
            const std::string ab = "\"ab\": " + own.to_json(true, 0, "%f");
            const std::string a_b = "\"a/b\": " + other.to_json(true, 0, "%f");
            QSettings settings;
            settings.clear();
            settings.setValue("lut_cone_presets",
                              QString::fromStdString("{" + (own_first ? ab + ", " + a_b : a_b + ", " + ab) + "}"));
        }
        // Files from the previous round would already occupy "ab" and change the numbering; the
        // new window creates the folder again.
        QDir(folder).removeRecursively();
        window = std::make_unique<MainWindow>();
        EXPECT_TRUE(shown_boxes.empty());
        // An ASSERT, because the indexes below rely on this order: 1 is "ab", 0 is the former
        // "a/b", now "ab (2)".
        ASSERT_EQ(entries(*window), (QStringList{"ab (2)", "ab"}));

        window->preset_combo->setCurrentIndex(1);
        EXPECT_EQ(window->preset_combo->currentText(), "ab");
        EXPECT_EQ(window->preset_to_json(), own);
        EXPECT_EQ(window->chroma_fader->value(), 300);
        window->preset_combo->setCurrentIndex(0);
        EXPECT_EQ(window->preset_to_json(), other);
        EXPECT_EQ(window->chroma_fader->value(), -200);
    }
}

TEST_F(window_presets, boxes_speak_german_with_the_programs_catalogue)
{
    // The window was built before the translators were installed, so its button is still found by
    // the English tip; the box is worded when it opens and so comes out in German.
    std::vector<QTranslator*> translators = ov::install_translators("de");
    type_into_box(*window, "");
    top_bar_button(save_tip)->click();
    // The translators belong to the caller and are taken out again, or later tests in this process
    // would get German boxes. The recorded text is already a finished string and does not change
    // with them.
    for (QTranslator* t : translators) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_EQ(shown_boxes,
              std::vector<QString>{"Kein Name angegeben|Kein Name angegeben. Geben Sie einen Namen für das Preset ein."});
}
