/*
 * Checks the boxes built by ov::message_box: their contents, default button, return value and log
 * line. In most tests an answer_boxes object sets the static responder, which receives the
 * finished box, records it in a seen_box and returns a preset answer in place of a click. One test
 * leaves the responder unset and runs the real modal loop, with a timer doing the click. The
 * responder, the log_results switch and Qt's message handler are shared by the whole process, so
 * the tests reset them after use.
 */
#include "ov/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

/// What a shown box looked like when the responder saw it.
struct seen_box {
    QString title, text;
    int icon = 0;
    int buttons = 0;
    int default_button = 0;
    std::vector<std::pair<int, QString>> labels;
    Qt::WindowFlags flags;
    QString style_sheet, icon_label_style_sheet;
};

// Answers boxes with a fixed value while alive and keeps what it saw in seen. The responder holds
// this object's address, so the object must stay in place, and the destructor clears the responder
// before that address goes stale.
class answer_boxes {
public:
    explicit answer_boxes(int answer)
    {
        ov::message_box::responder = [this, answer](ov::message_box& box) {
            seen_box s;
            s.title = box.windowTitle();
            s.text = box.text();
            s.icon = box.icon();
            s.buttons = int(box.standardButtons());
            s.default_button = box.defaultButton() ? int(box.standardButton(box.defaultButton())) : 0;
            for (QAbstractButton* b : box.buttons())
                s.labels.emplace_back(int(box.standardButton(b)), b->text());
            s.flags = box.windowFlags();
            s.style_sheet = box.styleSheet();
            if (auto* label = box.findChild<QLabel*>("qt_msgboxex_icon_label"))
                s.icon_label_style_sheet = label->styleSheet();
            seen.push_back(s);
            return answer;
        };
    }
    // Sets null instead of restoring an earlier responder, so nested objects do not hand control
    // back to the outer one.
    ~answer_boxes() { ov::message_box::responder = nullptr; }
    std::vector<seen_box> seen;
};

// Looks up a button's text by its value. An absent button gives "<missing>", which differs from
// the expected labels and so fails the comparison.
QString label_of(const seen_box& box, int button)
{
    for (const auto& [b, text] : box.labels)
        if (b == button)
            return text;
    return "<missing>";
}

/// Collects Qt's log messages while alive.
class capture_qt_log {
public:
    capture_qt_log()
    {
        // The list is shared by all instances, so messages from an earlier capture are dropped
        // here.
        messages().clear();
        // qInstallMessageHandler takes a plain function pointer, so the lambda cannot capture
        // this; the messages therefore go to a static list.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            messages().push_back({type, QString(context.category), text});
        });
    }
    ~capture_qt_log() { qInstallMessageHandler(previous); }
    struct message {
        QtMsgType type;
        QString category, text;
    };
    static std::vector<message>& messages()
    {
        static std::vector<message> m;
        return m;
    }

private:
    QtMessageHandler previous;
};

} // namespace

TEST(message_box, static_functions_build_the_box_they_name)
{
    struct row {
        const char* name;
        std::function<int()> call;
        int icon;
        int buttons;
        int default_button;
        std::vector<std::pair<int, QString>> labels;
    };
    // The masks are sums of button bits: 0x14000 is 0x4000 + 0x10000, 0x414000 adds 0x400000, and
    // 0x3C000 is 0x4000 + 0x8000 + 0x10000 + 0x20000. Where a call passes 0 as the default, the
    // row expects the box to pick 0x400 itself.
    const std::vector<row> rows = {
        {"show_box", [] { return ov::message_box::show_box(nullptr, QMessageBox::Warning, "T", "X", 0x400 | 0x400000, 0x400000); },
         QMessageBox::Warning, 0x400400, 0x400000, {}},
        {"information", [] { return ov::message_box::information(nullptr, "T", "X", 0x400, 0); },
         QMessageBox::Information, 0x400, 0x400, {}},
        {"warning", [] { return ov::message_box::warning(nullptr, "T", "X", 0x400, 0); }, QMessageBox::Warning, 0x400,
         0x400, {}},
        {"critical", [] { return ov::message_box::critical(nullptr, "T", "X", 0x400, 0); }, QMessageBox::Critical,
         0x400, 0x400, {}},
        {"question", [] { return ov::message_box::question(nullptr, "T", "X", 0x14000, 0x10000); },
         QMessageBox::Question, 0x14000, 0x10000, {}},
        {"question_yes_no", [] { return ov::message_box::question_yes_no(nullptr, "T", "X", "Go", "Stay", 0x4000); },
         QMessageBox::Question, 0x14000, 0x4000, {{0x4000, "Go"}, {0x10000, "Stay"}}},
        {"question_yes_no_cancel",
         [] { return ov::message_box::question_yes_no_cancel(nullptr, "T", "X", "Go", "Stay", "Back", 0x400000); },
         QMessageBox::Question, 0x414000, 0x400000, {{0x4000, "Go"}, {0x10000, "Stay"}, {0x400000, "Back"}}},
        {"question_four",
         [] { return ov::message_box::question_four(nullptr, "T", "X", "Y1", "N1", "YA", "NA", 0x8000); },
         QMessageBox::Question, 0x3C000, 0x8000, {{0x4000, "Y1"}, {0x10000, "N1"}, {0x8000, "YA"}, {0x20000, "NA"}}},
        {"critical_yes_no", [] { return ov::message_box::critical_yes_no(nullptr, "T", "X", "Go", "Stay", 0x10000); },
         QMessageBox::Critical, 0x14000, 0x10000, {{0x4000, "Go"}, {0x10000, "Stay"}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        answer_boxes boxes(0x4000);
        // 0x4000 must come back even from boxes that offer only 0x400: the responder's answer is
        // passed on without being matched against the mask.
        EXPECT_EQ(r.call(), 0x4000);
        ASSERT_EQ(boxes.seen.size(), 1u);
        const seen_box& box = boxes.seen[0];
        EXPECT_EQ(box.title, "T");
        EXPECT_EQ(box.text, "X");
        EXPECT_EQ(box.icon, r.icon);
        EXPECT_EQ(box.buttons, r.buttons);
        EXPECT_EQ(box.default_button, r.default_button);
        for (const auto& [button, text] : r.labels)
            EXPECT_EQ(label_of(box, button), text) << button;
        // Only the low nine bits are compared, so higher window flags may vary.
        EXPECT_EQ(int(box.flags & 0x1ff), 0x103);
        EXPECT_EQ(box.style_sheet, ov::message_box::style_sheet);
        EXPECT_EQ(box.icon_label_style_sheet, ov::message_box::icon_label_style_sheet);
    }
}

TEST(message_box, default_button_rules)
{
    struct row {
        int mask, default_button, expected_default;
    };
    const row rows[] = {
        {0x400, 0, 0x400},                // Ok has the accept role
        {0x400 | 0x400000, 0, 0x400},     // the first accept-role button in bit order
        {0x14000, 0, 0},                  // Yes and No have no accept role
        {0x400, 0x4000, 0},               // a default outside the mask leaves none
        {0x800 | 0x400000, 0x400000, 0x400000},
    };
    for (const auto& r : rows) {
        answer_boxes boxes(0x400);
        ov::message_box::show_box(nullptr, QMessageBox::NoIcon, "t", "x", r.mask, r.default_button);
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].buttons, r.mask);
        EXPECT_EQ(boxes.seen[0].default_button, r.expected_default) << std::hex << r.mask << " " << r.default_button;
    }
}

TEST(message_box, a_box_closed_without_a_button_answers_cancel)
{
    answer_boxes boxes(-1);
    // The box offers only 0x4000 and 0x10000, yet -1 comes back as 0x400000, so a caller of a
    // two-button question has to expect a third result.
    EXPECT_EQ(ov::message_box::question_yes_no(nullptr, "t", "x", "a", "b", 0x4000), 0x400000);
}

TEST(message_box, shown_for_real_returns_the_clicked_button)
{
    // The modal loop runs on the offscreen platform; a timer clicks the button that carries the custom text.
    struct row {
        QString click;
        int expected;
    };
    for (const row& r : {row{"Continue", 0x4000}, row{"Quit", 0x10000}, row{"", 0x400000}}) {
        // Queued before the box exists; it fires once the modal loop started by the call below
        // handles events. Capturing by reference works because that call returns only after the
        // box is closed.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (r.click.isEmpty()) {
                // Ends the box with a result that belongs to no button, which must give 0x400000.
                box->done(-1);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == r.click)
                    b->click();
        });
        EXPECT_EQ(ov::message_box::question_yes_no(nullptr, "t", "x", "Continue", "Quit", 0x4000), r.expected);
    }
}

TEST(message_box, result_logging_follows_the_switch)
{
    {
        capture_qt_log log;
        answer_boxes boxes(0x10000);
        ov::message_box::question_yes_no(nullptr, "Title ä", "Text", "Yes!", "No!", 0);
        EXPECT_TRUE(capture_qt_log::messages().empty());
    }
    ov::message_box::log_results = true;
    {
        capture_qt_log log;
        answer_boxes boxes(0x10000);
        ov::message_box::question_yes_no(nullptr, "Title ä", "Text", "Yes!", "No!", 0);
        // Takes over the responder from boxes, so the next box is answered with -1.
        answer_boxes closed(-1);
        ov::message_box::information(nullptr, "A", "B", 0x400, 0);
        const auto& m = capture_qt_log::messages();
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[0].type, QtDebugMsg);
        EXPECT_EQ(m[0].category, "default");
        EXPECT_EQ(m[0].text, "MessageBox \"Title ä\" \"Text\": No!");
        // This box was given no cancel button; -1 turns into the cancel result and is logged as
        // such, while the answered button above is logged with its custom label.
        EXPECT_EQ(m[1].text, "MessageBox \"A\" \"B\": Cancel");
    }
    // The switch is static and outlives the test, so it is turned off for tests that run later.
    ov::message_box::log_results = false;
}
