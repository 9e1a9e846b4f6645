/*
 * Drives the input dialog functions without a user: a global responder hook is handed each dialog,
 * can edit it, and returns the result code the function then acts on. The tests install that hook
 * through a scoped object, call a function, and compare both its return value and what the hook
 * recorded. The last test leaves the hook empty, so the dialog runs its own event loop and a
 * queued timer answers it. The hook and the flat style flag outlive a call, so each test that sets
 * them has to put them back.
 */
#include "ov/input_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// Answers input dialogs: lets `change` edit the dialog, records what it saw, and accepts or rejects.
class answer_dialogs {
public:
    // The installed lambda holds `this`, so the object must stay alive and in place for as long as
    // dialogs are opened.
    answer_dialogs(bool accept, std::function<void(QInputDialog&)> change = {})
    {
        ov::input_dialog::responder = [this, accept, change](QInputDialog& dialog) {
            ++shown;
            // Recorded before `change` runs, so these are the values the function under test set,
            // not the test's own edits.
            title = dialog.windowTitle();
            label = dialog.labelText();
            flags = dialog.windowFlags();
            style_sheet = dialog.styleSheet();
            text_at_show = dialog.textValue();
            // Calling an empty std::function throws, so the default argument has to be skipped.
            if (change)
                change(dialog);
            return accept ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    }
    // Clears the hook instead of restoring an earlier one, so these objects do not stack.
    ~answer_dialogs() { ov::input_dialog::responder = nullptr; }
    int shown = 0;
    QString title, label, style_sheet, text_at_show;
    Qt::WindowFlags flags;
};

} // namespace

TEST(input_dialog, accepted_and_rejected_results)
{
    // Shared by the blocks on purpose: the number cases alternate between accept and reject, so
    // each check of `ok` needs the call to have changed it.
    bool ok = false;
    {
        answer_dialogs answer(true, [](QInputDialog& d) {
            EXPECT_EQ(d.doubleDecimals(), 3);
            EXPECT_EQ(d.doubleMinimum(), -1.0);
            EXPECT_EQ(d.doubleMaximum(), 5.0);
            EXPECT_EQ(d.doubleValue(), 2.5);
            // 4.125 needs all three decimals; with two, the dialog would round it and the
            // comparison would fail.
            d.setDoubleValue(4.125);
        });
        EXPECT_EQ(ov::input_dialog::get_double(nullptr, "Title", "Label", 2.5, -1.0, 5.0, 3, &ok), 4.125);
        EXPECT_TRUE(ok);
        EXPECT_EQ(answer.title, "Title");
        EXPECT_EQ(answer.label, "Label");
    }
    {
        // The edit before the rejection tells two results apart: the initial 2.5 comes back, not
        // the 4.0 left in the field.
        answer_dialogs answer(false, [](QInputDialog& d) { d.setDoubleValue(4.0); });
        EXPECT_EQ(ov::input_dialog::get_double(nullptr, "t", "l", 2.5, -1.0, 5.0, 3, &ok), 2.5);
        EXPECT_FALSE(ok);
    }
    {
        answer_dialogs answer(true, [](QInputDialog& d) {
            EXPECT_EQ(d.intMinimum(), 0);
            EXPECT_EQ(d.intMaximum(), 10);
            EXPECT_EQ(d.intStep(), 2);
            EXPECT_EQ(d.intValue(), 4);
            d.setIntValue(8);
        });
        EXPECT_EQ(ov::input_dialog::get_int(nullptr, "t", "l", 4, 0, 10, 2, &ok), 8);
        EXPECT_TRUE(ok);
    }
    {
        answer_dialogs answer(false, [](QInputDialog& d) { d.setIntValue(8); });
        EXPECT_EQ(ov::input_dialog::get_int(nullptr, "t", "l", 4, 0, 10, 2, &ok), 4);
        EXPECT_FALSE(ok);
    }
    {
        answer_dialogs answer(true, [](QInputDialog& d) {
            EXPECT_TRUE(d.testOption(QInputDialog::UsePlainTextEditForTextInput));
            d.setTextValue("two\nlines");
        });
        EXPECT_EQ(ov::input_dialog::get_multi_line_text(nullptr, "t", "l", "start", &ok), "two\nlines");
        EXPECT_EQ(answer.text_at_show, "start");
    }
    {
        // Unlike the number functions, a rejected text dialog gives an empty string, not the
        // starting text.
        answer_dialogs answer(false);
        EXPECT_EQ(ov::input_dialog::get_multi_line_text(nullptr, "t", "l", "start", &ok), "");
        EXPECT_EQ(ov::input_dialog::get_text(nullptr, "t", "l", QLineEdit::Normal, "start", &ok), "");
        EXPECT_FALSE(ok);
    }
}

TEST(input_dialog, get_item_starts_at_the_current_item)
{
    const QStringList items = {"red", "green", "blue"};
    struct row {
        int current;
        bool accept;
        const char* expected_start; // null: out of range, the combo box shows what Qt picks
        const char* expected_result;
    };
    // A rejected choice returns the item at `current`: row one gives "green" although the hook
    // entered "blue". The indexes -1 and 3 lie outside the three items, so there the result is
    // empty.
    const row rows[] = {
        {1, false, "green", "green"},
        {-1, false, nullptr, ""},
        {3, false, nullptr, ""},
        {0, true, "red", "blue"},
    };
    for (const row& r : rows) {
        answer_dialogs answer(r.accept, [&](QInputDialog& d) {
            EXPECT_EQ(d.comboBoxItems(), items);
            EXPECT_TRUE(d.isComboBoxEditable());
            d.setTextValue("blue");
        });
        // Starts as the opposite of the expected value, so the last check passes only if get_item
        // writes it.
        bool ok = !r.accept;
        EXPECT_EQ(ov::input_dialog::get_item(nullptr, "t", "l", items, r.current, true, &ok), r.expected_result)
            << r.current;
        if (r.expected_start != nullptr) {
            EXPECT_EQ(answer.text_at_show, r.expected_start) << r.current;
        }
        EXPECT_EQ(ok, r.accept);
    }
}

TEST(input_dialog, get_text_sets_echo_mode_and_button_texts)
{
    answer_dialogs custom(true, [](QInputDialog& d) {
        EXPECT_EQ(d.textEchoMode(), QLineEdit::Password);
        EXPECT_EQ(d.okButtonText(), "Take");
        EXPECT_EQ(d.cancelButtonText(), "Drop");
        EXPECT_EQ(d.inputMethodHints(), Qt::ImhDigitsOnly);
    });
    EXPECT_EQ(ov::input_dialog::get_text(nullptr, "t", "l", QLineEdit::Password, "secret", nullptr, {},
                                         Qt::ImhDigitsOnly, "Take", "Drop"),
              "secret");

    // Empty texts keep Qt's own.
    QInputDialog plain;
    // Read from an untouched dialog because Qt's default button texts can differ by platform and
    // language.
    const QString qt_ok = plain.okButtonText(), qt_cancel = plain.cancelButtonText();
    // Replaces the hook of `custom`, which is still alive; both destructors then merely clear it.
    answer_dialogs keep(true, [&](QInputDialog& d) {
        EXPECT_EQ(d.okButtonText(), qt_ok);
        EXPECT_EQ(d.cancelButtonText(), qt_cancel);
    });
    ov::input_dialog::get_text(nullptr, "t", "l", QLineEdit::Normal, "x");
}

TEST(input_dialog, every_dialog_has_the_style_and_no_help_button)
{
    const std::function<void()> calls[] = {
        [] { ov::input_dialog::get_double(nullptr, "t", "l", 0, 0, 1, 1); },
        [] { ov::input_dialog::get_int(nullptr, "t", "l", 0, 0, 1, 1); },
        [] { ov::input_dialog::get_item(nullptr, "t", "l", {"a"}, 0, false); },
        [] { ov::input_dialog::get_multi_line_text(nullptr, "t", "l", ""); },
        [] { ov::input_dialog::get_text(nullptr, "t", "l", QLineEdit::Normal, ""); },
    };
    for (bool flat : {false, true}) {
        ov::input_dialog::flat_style = flat;
        for (const auto& call : calls) {
            answer_dialogs answer(true);
            call();
            ASSERT_EQ(answer.shown, 1);
            EXPECT_FALSE(answer.flags.testFlag(Qt::WindowContextHelpButtonHint));
            EXPECT_EQ(answer.style_sheet, flat ? ov::input_dialog::flat_style_sheet : ov::input_dialog::style_sheet);
        }
    }
    ov::input_dialog::flat_style = false;
    EXPECT_EQ(QString(ov::input_dialog::flat_style_sheet).indexOf("/*"), -1);
    EXPECT_EQ(QString(ov::input_dialog::flat_style_sheet).indexOf("border-image:url"), -1);
}

TEST(input_dialog, shown_for_real_returns_the_typed_text)
{
    // Queued first because get_text blocks. The timer fires inside the dialog's own event loop,
    // when the dialog is already the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue("typed");
        dialog->accept();
    });
    bool ok = false;
    EXPECT_EQ(ov::input_dialog::get_text(nullptr, "t", "l", QLineEdit::Normal, "start", &ok), "typed");
    EXPECT_TRUE(ok);
}
