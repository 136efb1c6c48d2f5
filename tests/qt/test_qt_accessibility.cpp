// SPDX-License-Identifier: GPL-3.0-or-later
// What the Qt backend tells screen readers: a form's window is a frame named by its title, and a
// button's description is the text of the label that describes it. (The offscreen platform sends
// no accessibility events: the announcements are read from the bus in tests/e2e/reader.py.)
#include <QAccessible>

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

}  // namespace
