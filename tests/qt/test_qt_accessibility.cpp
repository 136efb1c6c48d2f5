// SPDX-License-Identifier: GPL-3.0-or-later
// What the Qt backend tells screen readers: a form's window is a frame named by its title, and a
// button's description is the text of the label that describes it; an announced label is a
// notification; a label hidden from readers is nowhere to be found. (The offscreen platform sends
// no accessibility events: the announcements are read from the bus in tests/e2e/reader.py, and
// what Orca says of them in tests/e2e/orca.py.)
#include <QAccessible>
#include <QTest>

#include "tests/qt/Backend.h"

namespace {

using namespace kelvoran::test;

constexpr ElementDesign kElements[] = {
    {.kind = Kind::Button,
     .name = "cmdAnswer",
     .caption = "A",
     .left = 300,
     .top = 300,
     .width = 495,
     .height = 375,
     .describedBy = "lblAnswer"},
    {.kind = Kind::Label,
     .name = "lblAnswer",
     .caption = "first answer",
     .left = 1000,
     .top = 300,
     .width = 2000,
     .height = 300,
     .autoSize = true,
     .transparent = true},
    {.kind = Kind::Label,
     .name = "lblNote",
     .caption = "a note",
     .left = 300,
     .top = 900,
     .width = 2000,
     .height = 300,
     .announced = true,
     .announcedWith = "lblMissing lblAnswer lblBlank"},
    {.kind = Kind::Label, .name = "lblBlank", .caption = "   ", .left = 300, .top = 1300, .width = 600, .height = 300},
    {.kind = Kind::Label,
     .name = "lblSecret",
     .caption = "42",
     .visible = false,
     .left = 300,
     .top = 1500,
     .width = 600,
     .height = 300,
     .hiddenFromReaders = true},
};
constexpr FormDesign kDesign{
    .name = "frmReader", .caption = "Reader Test", .width = 4000, .height = 2000, .elements = kElements};

class Reader : public ::testing::Test {
protected:
    QtApp app{"Kelvoran Test"};
    TestForm form{app, kDesign};
    QWidget* widget(std::string_view name) const { return app.widgetOf(*form.find(name)); }
};

TEST_F(Reader, TheWindowIsAFrameNamedByItsTitle) {
    form.show();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(app.windowOf(form));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "Reader Test");
}

TEST_F(Reader, AButtonIsDescribedByItsLabelsTextAndKeepsItsCaptionAsItsName) {
    form.show();
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(widget("cmdAnswer"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(QAccessible::Name), "A");
    EXPECT_EQ(button->text(QAccessible::Description), "first answer");
    form.find("lblAnswer")->setCaption("second\r\nanswer");
    EXPECT_EQ(button->text(QAccessible::Name), "A");
    EXPECT_EQ(button->text(QAccessible::Description), "second\nanswer");
}

TEST_F(Reader, AnAnnouncedLabelIsANotificationNamedByItsTextAndDescribedByTheLabelsItNames) {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.windowOf(form)));
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(widget("lblNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_EQ(note->text(QAccessible::Name), "a note");
    // Announced as the window first became active: a name that names nothing, and a blank text,
    // are left out.
    EXPECT_EQ(note->text(QAccessible::Description), "first answer");
    form.find("lblAnswer")->setCaption("second\r\nanswer");
    form.find("lblNote")->setCaption("another note");
    EXPECT_EQ(note->text(QAccessible::Name), "another note");
    EXPECT_EQ(note->text(QAccessible::Description), "second answer");
}

TEST_F(Reader, ALabelHiddenFromReadersIsNoChildOfItsWindowAndSaysNothing) {
    form.show();
    form.find("lblSecret")->setVisible(true);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(app.windowOf(form));
    ASSERT_NE(window, nullptr);
    QStringList children;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(window->indexOfChild(child), i);
        EXPECT_NE(child->object(), widget("lblSecret"));
        children << child->text(QAccessible::Name);
    }
    // Labels first, buttons above them: the order in which the widgets stack.
    EXPECT_EQ(children, QStringList({"first answer", "a note", "   ", "A"}));
    QAccessibleInterface* secret = QAccessible::queryAccessibleInterface(widget("lblSecret"));
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(secret->role(), QAccessible::NoRole);
    for (auto text : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        EXPECT_EQ(secret->text(text), "") << text;
    EXPECT_TRUE(secret->state().invisible);
    EXPECT_EQ(secret->childCount(), 0);
    EXPECT_EQ(window->indexOfChild(secret), -1);
}

}  // namespace
