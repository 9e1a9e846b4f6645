/*
 * Checks what views, containers and controls promise each other: who owns a view's reference, in
 * what order children draw, when an auto layout runs, and how a control limits its value and
 * reports edits. The ownership and control tests work on bare objects; the drawing and layout
 * tests use the harness, since pixels and attachment depend on an open frame.
 */
#include "platform/vstgui/kit_harness.h"

#include <gtest/gtest.h>

namespace {

using namespace kit_test;

TEST(view_container, a_container_adopts_the_reference_a_view_was_made_with)
{
    auto container = makeOwned<CViewContainer>(CRect(0, 0, 10, 10));
    auto* view = new CView(CRect(0, 0, 5, 5));
    EXPECT_EQ(view->getNbReference(), 1);
    EXPECT_TRUE(container->addView(view));
    // The container takes over the one reference from new instead of adding its own, so the code
    // that made the view has nothing to release.
    EXPECT_EQ(view->getNbReference(), 1);
    EXPECT_FALSE(container->addView(view)) << "already has a parent";
    SharedPointer<CView> held(view); // a member's reference, as the toolbar keeps
    EXPECT_EQ(view->getNbReference(), 2);
    EXPECT_TRUE(container->removeView(view, false));
    EXPECT_EQ(view->getNbReference(), 2) << "withForget false hands the container's reference to the caller";
    // Adding the view again hands back the reference left to the caller, which would otherwise
    // have to forget it.
    EXPECT_TRUE(container->addView(view));
    EXPECT_EQ(view->getNbReference(), 2);
    EXPECT_TRUE(container->removeView(view));
    EXPECT_EQ(view->getNbReference(), 1);
}

TEST(view_container, drawing_order_is_adding_order_and_can_change)
{
    harness h(20, 20);
    auto* below = new swatch(CRect(0, 0, 20, 20), kRedCColor);
    auto* above = new swatch(CRect(0, 0, 20, 20), CColor(0, 0, 255, 255));
    h.frame->addView(below);
    h.frame->addView(above);
    EXPECT_EQ(h.pixel(5, 5), CColor(0, 0, 255, 255));
    // Index 0 is drawn first, so the blue view goes under the red one and the red one moves to
    // index 1.
    h.frame->changeViewZOrder(above, 0);
    EXPECT_EQ(h.pixel(5, 5), kRedCColor);
    EXPECT_EQ(h.frame->getView(1), below);
}

TEST(view_container, a_view_may_draw_outside_its_rectangle_where_its_parent_repaints)
{
    class reaching : public CView {
    public:
        using CView::CView;
        void draw(CDrawContext* context) override
        {
            context->setFrameColor(kRedCColor);
            context->setLineWidth(2);
            const CCoord x = viewSize.left + viewSize.getWidth() * 0.5;
            // At x = 20 a width of 2 covers the pixel columns 19 and 20, and the ends reach 8 and
            // 32, 2 units past the view.
            context->drawLine(CPoint(x, viewSize.top - 2), CPoint(x, viewSize.bottom + 2));
            setDirty(false);
        }
    };
    harness h(40, 40);
    h.frame->addView(new reaching(CRect(10, 10, 30, 30)));
    EXPECT_EQ(h.pixel(19, 8), kRedCColor);
    EXPECT_EQ(h.pixel(20, 31), kRedCColor);
    EXPECT_EQ(h.pixel(19, 7), kBlackCColor);
}

// Counts layouts instead of doing them: the base's layoutViews is not called, so no child is
// moved.
class counting_layout : public CAutoLayoutContainerView {
public:
    using CAutoLayoutContainerView::CAutoLayoutContainerView;
    void layoutViews() override
    {
        ++layouts;
        // Set once, at the first layout with a child: -1 means none yet, 0 not attached, 1
        // attached.
        children_attached_at_first_layout = children_attached_at_first_layout < 0 && getNbViews() > 0
                                                ? int(getView(0)->isAttached())
                                                : children_attached_at_first_layout;
    }
    int layouts = 0;
    int children_attached_at_first_layout = -1;
};

TEST(auto_layout_container, lays_out_on_attach_resize_and_changes_of_its_children_while_attached)
{
    harness h;
    auto* layout = new counting_layout(CRect(0, 0, 50, 20));
    auto* child = new CView(CRect(0, 0, 5, 5));
    layout->addView(child);
    layout->setViewSize(CRect(0, 0, 60, 20));
    EXPECT_EQ(layout->layouts, 0) << "not attached yet";
    h.frame->addView(layout);
    EXPECT_EQ(layout->layouts, 1);
    EXPECT_EQ(layout->children_attached_at_first_layout, 0) << "before its children are attached";
    layout->setViewSize(CRect(0, 0, 70, 20));
    layout->setViewSize(CRect(0, 0, 70, 20)); // the same size
    EXPECT_EQ(layout->layouts, 2);
    auto* second = new CView(CRect(0, 0, 5, 5));
    layout->addView(second);
    layout->changeViewZOrder(second, 0);
    // Adding, reordering and removing each cause one layout, which takes the count from 2 to 5.
    layout->removeView(child);
    EXPECT_EQ(layout->layouts, 5);
    second->setViewSize(CRect(1, 1, 6, 6));
    EXPECT_EQ(layout->layouts, 5) << "a grandchild or a child's own change is no trigger";
}

TEST(control, a_tag_keeps_all_32_bits_and_the_listener_hears_around_it)
{
    recorder listener;
    auto control = makeOwned<CControl>(CRect(0, 0, 5, 5), &listener, 1);
    // The top bit is set, so the tag is negative as an int32, and casting back must give the same
    // bits.
    const uint32 id = 0xF1E2D3C4u; // a parameter id as hash_id makes them
    control->setTag(static_cast<int32>(id));
    EXPECT_EQ(static_cast<uint32>(control->getTag()), id);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"tag will", "tag did"}));
}

TEST(control, values_stay_in_range_and_edits_nest)
{
    recorder listener;
    auto control = makeOwned<CControl>(CRect(0, 0, 5, 5), &listener, 1);
    control->setValue(0.8f);
    control->setMax(0.5f);
    EXPECT_EQ(control->getValue(), 0.5f) << "setMax bounces the value";
    control->setValue(-3);
    EXPECT_EQ(control->getValue(), 0);
    // NaN compares false with both limits, so simple comparisons would let it through.
    control->setValue(std::nanf(""));
    EXPECT_EQ(control->getValue(), 0);
    control->beginEdit();
    control->beginEdit();
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    control->endEdit(); // unmatched: nothing
    EXPECT_FALSE(control->isEditing());
    // One pair for the nested edits, and nothing from setValue or setMax, which do not report by
    // themselves.
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"begin", "end"}));
    EXPECT_EQ(control->getDefaultValue(), 0.5f);
}

} // namespace
