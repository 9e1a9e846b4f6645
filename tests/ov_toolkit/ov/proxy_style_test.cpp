/*
 * Checks that ov::proxy_style answers two tooltip hints from its own fields and the slider hint
 * with the left button, and leaves the other compared hints to its base style. The first test
 * queries a style object directly; the second installs one application-wide, then restores the
 * earlier style by name.
 */
#include "ov/proxy_style.h"

#include <QApplication>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

TEST(proxy_style, pinned_hints_and_the_base_style_for_the_rest)
{
    QStyle* current = QApplication::style();
    auto style = std::make_unique<ov::proxy_style>();
    EXPECT_EQ(style->tooltip_delay, current->styleHint(QStyle::SH_ToolTip_WakeUpDelay));
    EXPECT_EQ(style->tooltip_cooldown, current->styleHint(QStyle::SH_ToolTip_FallAsleepDelay));

    EXPECT_EQ(style->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), int(Qt::LeftButton));
    EXPECT_EQ(style->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 1);
    style->tooltip_delay = 2000; // as start-up does
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 2000);
    // Calling by name goes through the meta-object, so this fails if the method is not invokable
    // with an int.
    ASSERT_TRUE(QMetaObject::invokeMethod(style.get(), "set_tooltip_delay", Q_ARG(int, 1500)));
    ASSERT_TRUE(QMetaObject::invokeMethod(style.get(), "set_tooltip_cooldown", Q_ARG(int, 250)));
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 1500);
    EXPECT_EQ(style->styleHint(QStyle::SH_ToolTip_FallAsleepDelay), 250);

    QSlider slider;
    // The bound is exclusive: SH_SpinBox_ButtonsInsideFrame itself is not compared.
    for (int hint = 0; hint < int(QStyle::SH_SpinBox_ButtonsInsideFrame); ++hint) {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons || hint == QStyle::SH_ToolTip_WakeUpDelay ||
            hint == QStyle::SH_ToolTip_FallAsleepDelay)
            continue;
        const auto h = QStyle::StyleHint(hint);
        EXPECT_EQ(style->styleHint(h), style->baseStyle()->styleHint(h)) << hint;
        EXPECT_EQ(style->styleHint(h, nullptr, &slider), style->baseStyle()->styleHint(h, nullptr, &slider)) << hint;
    }
}

TEST(proxy_style, installed_as_application_style)
{
    QStyle* previous_base = QApplication::style();
    // Taken before the switch, because setStyle can delete the style it replaces and leave
    // previous_base dangling.
    const QString previous_name = previous_base->objectName();
    auto* style = new ov::proxy_style;
    style->tooltip_delay = 2000;
    QApplication::setStyle(style); // the application owns it from here
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 2000);
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 1);
    QApplication::setStyle(previous_name);
}
