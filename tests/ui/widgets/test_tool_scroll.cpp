// The tool bar's scrolling: how far each click moves the tools and which scroll buttons show.
#include "ui/widgets/tool_scroll.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;

namespace {

TEST(ToolScroll, ForwardClicksStepUntilTheEndIsInView) {
    // A vertical bar: 490 pixels of tools, 300 of room, steps of 32.
    const int content = 490, viewport = 300;
    ToolScroll scroll;
    EXPECT_EQ(scroll.step(), 32);
    EXPECT_FALSE(scroll.backShown());
    EXPECT_TRUE(scroll.forwardShown(content, viewport));
    struct Click {
        int offset;
        bool forwardShown;
    };
    const Click clicks[] = {{-32, true},  {-64, true},  {-96, true},
                            {-128, true}, {-160, true}, {-192, false}};
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.offset);
        EXPECT_EQ(scroll.forward(), -32);
        EXPECT_EQ(scroll.offset(), click.offset);
        EXPECT_TRUE(scroll.backShown());
        EXPECT_EQ(scroll.forwardShown(content, viewport), click.forwardShown);
    }
}

TEST(ToolScroll, BackClicksStopExactlyAtTheStart) {
    ToolScroll scroll;
    scroll.forward();
    scroll.forward();
    ASSERT_EQ(scroll.offset(), -64);
    scroll.setStep(50);
    EXPECT_EQ(scroll.back(), 50);
    EXPECT_EQ(scroll.offset(), -14);
    EXPECT_TRUE(scroll.backShown());
    EXPECT_EQ(scroll.back(), 14);
    EXPECT_EQ(scroll.offset(), 0);
    EXPECT_FALSE(scroll.backShown());
    // At the start a back click moves nothing.
    EXPECT_EQ(scroll.back(), 0);
    EXPECT_EQ(scroll.offset(), 0);
}

TEST(ToolScroll, ToStartUndoesWhereverTheToolsStand) {
    ToolScroll scroll;
    for (int i = 0; i < 3; ++i)
        scroll.forward();
    EXPECT_EQ(scroll.toStart(-96), 96);
    EXPECT_EQ(scroll.offset(), 0);
    EXPECT_FALSE(scroll.backShown());
    // Tools that fit need no forward button.
    EXPECT_FALSE(scroll.forwardShown(280, 300));
    EXPECT_FALSE(scroll.forwardShown(300, 300));
    EXPECT_TRUE(scroll.forwardShown(301, 300));
}

} // namespace
