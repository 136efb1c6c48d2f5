// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's clicks and keys: which button takes them, the focus order and the focus kept.
#include <QPixmap>
#include <vector>

#include "tests/qt/Backend.h"

namespace kelvoran::test {
namespace {

TEST_F(QtBackend, OnlyAVisibleEnabledButtonsClickReachesItsHandler) {
    showActive();
    QTest::mouseClick(button("cmdFirst"), Qt::LeftButton);
    EXPECT_EQ(form.clicks["cmdFirst"], 1);
    // QPushButton::click() emits even for a hidden button: the element's own check stops it.
    button("cmdHidden")->click();
    QTest::mouseClick(button("cmdDisabled"), Qt::LeftButton);
    EXPECT_EQ(form.clicks["cmdHidden"], 0);
    EXPECT_EQ(form.clicks["cmdDisabled"], 0);
    // A click where the hidden button lies reaches the window, not the button.
    EXPECT_NE(window()->childAt(345, 170), button("cmdHidden"));
    form.element<Button>("cmdFirst").setEnabled(false);
    QTest::mouseClick(button("cmdFirst"), Qt::LeftButton);
    EXPECT_EQ(form.clicks["cmdFirst"], 1);
}

TEST_F(QtBackend, ButtonsTakeTheFocusInDesignOrderAndNoneIsADefault) {
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), button("cmdFirst"));
    std::vector<QWidget*> order;
    for (QWidget* w = button("cmdFirst"); order.size() < 5; w = w->nextInFocusChain())
        if (qobject_cast<QPushButton*>(w) != nullptr) order.push_back(w);
    const std::vector<QWidget*> design{button("cmdFirst"), button("cmdHidden"), button("cmdDisabled"),
                                       button("cmdExit"), button("cmdLast")};
    EXPECT_EQ(order, design);
    for (std::string_view name : {"cmdFirst", "cmdHidden", "cmdDisabled", "cmdExit", "cmdLast"}) {
        EXPECT_FALSE(button(name)->isDefault()) << name;
        EXPECT_FALSE(button(name)->autoDefault()) << name;
        EXPECT_EQ(button(name)->focusPolicy(), Qt::StrongFocus) << name;
    }
    for (std::string_view name : {"lblPlain", "shpBox", "linSep", "fraPanel"})
        EXPECT_EQ(widget(name)->focusPolicy(), Qt::NoFocus) << name;
    // Tab skips the hidden and the disabled button.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), button("cmdExit"));
}

TEST_F(QtBackend, TheFirstVisibleEnabledButtonHasTheFocusWhenShown) {
    form.load();
    form.element<Button>("cmdFirst").setVisible(false);
    showActive();
    EXPECT_EQ(QApplication::focusWidget(), button("cmdExit"));
}

TEST_F(QtBackend, KeysClickOnlyThroughSpaceAndAccessKeys) {
    showActive();
    QWidget* focused = nullptr;  // keys go to the focus widget, as typed keys do
    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter);
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_TRUE(form.clicks.empty());
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_EQ(form.clicks["cmdFirst"], 1);
    // An access key presses the button for a moment before it clicks.
    QTest::keyClick(focused, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.clicks["cmdExit"] == 1; }, 1000));
}

TEST_F(QtBackend, AButtonDisabledWithTheFocusGetsItBackWhenEnabled) {
    showActive();
    auto& first = form.element<Button>("cmdFirst");
    ASSERT_TRUE(button("cmdFirst")->hasFocus());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    first.setEnabled(false);
    // Meanwhile no other button has it, so a second space presses nothing.
    EXPECT_EQ(QApplication::focusWidget(), window());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    first.setEnabled(true);
    EXPECT_TRUE(button("cmdFirst")->hasFocus());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    EXPECT_EQ(form.clicks["cmdFirst"], 2);
    EXPECT_EQ(form.clicks.size(), 1u);
    // Focus the user moved elsewhere meanwhile stays where the user put it.
    first.setEnabled(false);
    button("cmdExit")->setFocus();
    first.setEnabled(true);
    EXPECT_TRUE(button("cmdExit")->hasFocus());
}

}  // namespace
}  // namespace kelvoran::test
