/*
 * Checks message boxes and file selectors against the headless display, which needs no user: a
 * test scripts an answer beforehand, the dialog call returns it at once, and the display records
 * the request for later inspection. A scripted answer serves one dialog; without one, a question
 * is answered no and a file selector counts as cancelled.
 */
#include "platform/vstgui/kit_harness.h"

#include "vstgui/dialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

TEST(dialogs, the_headless_display_answers_boxes_from_its_script_and_records_them)
{
    auto& display = window_system::install_headless();
    window_system::handle owner = make_window(display, 10, 10);
    // An empty text for the no button makes the box a plain notice, which is answered with true
    // without a script.
    EXPECT_EQ(VSTGUI::dialogs::message_box(owner, "Vexora", "Saved.", ""), true);
    EXPECT_EQ(VSTGUI::dialogs::message_box(owner, "Vexora", "Overwrite?", "Cancel"), false)
        << "an unscripted question answers no";
    display.answer_message_box(true);
    EXPECT_EQ(VSTGUI::dialogs::message_box(nullptr, "Vexora", "Overwrite?", "Abbrechen"), true);
    // The scripted false has no effect here, since a notice offers no way to decline.
    display.answer_message_box(false);
    EXPECT_EQ(VSTGUI::dialogs::message_box(nullptr, "Vexora", "Notice", ""), true) << "a notice has only OK";
    ASSERT_EQ(display.boxes.size(), 4u);
    EXPECT_EQ(display.boxes[0].owner, owner);
    EXPECT_EQ(display.boxes[1].text, "Overwrite?");
    EXPECT_EQ(display.boxes[1].no_text, "Cancel");
    EXPECT_EQ(display.boxes[2].no_text, "Abbrechen");
    EXPECT_TRUE(display.boxes[2].answer);
    window_system::install(nullptr);
    // Having no display is told apart from a "no": the result is nullopt instead of false.
    EXPECT_EQ(VSTGUI::dialogs::message_box(nullptr, "Vexora", "Notice", ""), std::nullopt) << "no display";
    window_system::reset();
}

TEST(dialogs, a_file_selector_runs_modally_with_its_types)
{
    harness h;
    // Builds a fresh selector on each call, so the second run cannot see the path chosen in the
    // first.
    auto ask = [&] {
        SharedPointer<CNewFileSelector> selector = owned(CNewFileSelector::create(h.frame, CNewFileSelector::kSelectSaveFile));
        selector->setTitle("LUT exportieren");
        selector->addFileExtension(CFileExtension("Cube LUT", "cube"));
        selector->addFileExtension(CFileExtension("3DL LUT", "3dl"));
        selector->setDefaultExtension(CFileExtension("Cube LUT", "cube"));
        const bool chosen = selector->runModal();
        // The count is checked first because getSelectedFile returns null for an index without a
        // file, and a null pointer must not reach std::string.
        const std::string path = selector->getNumSelectedFiles() ? selector->getSelectedFile(0) : "";
        EXPECT_EQ(selector->getSelectedFile(1), nullptr);
        return std::make_pair(chosen, path);
    };
    // The chosen path ends in 3dl although the default is cube; it comes back unchanged.
    h.display.answer_file_selector("/tmp/look.3dl");
    EXPECT_EQ(ask(), std::make_pair(true, std::string("/tmp/look.3dl")));
    EXPECT_EQ(ask(), std::make_pair(false, std::string())) << "unscripted: cancelled";
    ASSERT_EQ(h.display.file_selectors.size(), 2u);
    const auto& request = h.display.file_selectors[0].request;
    EXPECT_EQ(h.display.file_selectors[0].owner, h.window);
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "LUT exportieren");
    EXPECT_EQ(request.types, (std::vector<std::pair<std::string, std::string>>{{"Cube LUT", "cube"}, {"3DL LUT", "3dl"}}));
    EXPECT_EQ(request.default_extension, "cube");
}

} // namespace
