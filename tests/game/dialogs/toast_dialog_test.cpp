// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "game/dialogs/setting_dialog.h"
#include "game/dialogs/settings_fixture.h"

namespace gametest {
namespace {

using catmerge::ToastDialog;

// Checks that a toast looks its tag up in the language table, closes by itself and does not hold
// up the dialog queue. Toasts are opened as immediate dialogs, so they can be read without
// stepping the engine first.
class ToastDialogTest : public DialogsTest {};

TEST_F(ToastDialogTest, ShowsTheTagsTextWithoutBackgroundAndClosesAfterItsTime) {
    root->Language = "vi";
    catmerge::GNode::openDialog<ToastDialog>(std::string("no_coins"), true, true, "default");
    ToastDialog* toast = find<ToastDialog>();
    ASSERT_NE(toast, nullptr) << "a toast opens at once";
    EXPECT_EQ(textOf(toast, "tip"), "Không đủ xu");
    engine::gui::GObject* bg = toast->m_window.get() ? toast->m_window->contentPane()->getChild("bg") : nullptr;
    ASSERT_NE(bg, nullptr);
    EXPECT_FALSE(bg->visible());
    // The two steps close in on the lifetime: still there after 1.4 seconds, gone after 1.6.
    step(1.4);
    EXPECT_NE(find<ToastDialog>(), nullptr);
    step(0.2);
    EXPECT_EQ(find<ToastDialog>(), nullptr);
    EXPECT_FALSE(catmerge::UILayer::instance()->isBusy()) << "a toast never holds the queue";
}

TEST_F(ToastDialogTest, ATagTheTableLacksShowsTheMissingTagText) {
    // The tag is not in the fixture's table, so a fixed text is shown in its place and not the tag
    // itself.
    catmerge::GNode::openDialog<ToastDialog>(std::string("Buy success"), true, true, "default");
    EXPECT_EQ(textOf(find<ToastDialog>(), "tip"), "strerror");
}

TEST_F(ToastDialogTest, ANonTextTagIsLoggedAndTheToastStillCloses) {
    // The payload is an int where a string is expected. That costs the toast its text but not its
    // closing time.
    catmerge::GNode::openDialog<ToastDialog>(42, true, true, "default");
    ASSERT_NE(find<ToastDialog>(), nullptr);
    EXPECT_TRUE(logged(engine::LogKind::Error, "toast: the tag is not a text"));
    step(1.6);
    EXPECT_EQ(find<ToastDialog>(), nullptr);
}

}  // namespace
}  // namespace gametest
