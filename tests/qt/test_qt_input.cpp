// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's clicks and keys: which button takes them, the focus order and the focus kept.
#include <QKeyEvent>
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

// A key as the window system gives it; `repeat` marks a key held down.
void press(QWidget* to, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), repeat);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), repeat);
    QApplication::sendEvent(to, &up);
}

TEST_F(QtBackend, SpaceAndEnterPressTheFocusedButtonAndNoKeyPressesAnother) {
    showActive();
    QWidget* focused = nullptr;  // keys go to the focus widget, as typed keys do
    QTest::keyClick(focused, Qt::Key_Escape);
    EXPECT_TRUE(form.clicks.empty());
    QTest::keyClick(focused, Qt::Key_Space);
    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.clicks["cmdFirst"], 3);
    // Enter held down presses once, as Space does.
    press(button("cmdFirst"), Qt::Key_Return, Qt::NoModifier, true);
    EXPECT_EQ(form.clicks["cmdFirst"], 3);
    // None is the window's default button: Enter on another one presses that one.
    button("cmdLast")->setFocus();
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(form.clicks["cmdLast"], 1);
    EXPECT_EQ(form.clicks["cmdFirst"], 3);
    // An access key presses the button for a moment before it clicks.
    QTest::keyClick(focused, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.clicks["cmdExit"] == 1; }, 1000));
}

TEST_F(QtBackend, ALetterKeyPressesItsButtonInEitherCaseWhereverTheFocusIs) {
    showActive();
    QWidget* focused = nullptr;
    QTest::keyClick(focused, Qt::Key_F);
    QTest::keyClick(focused, Qt::Key_F, Qt::ShiftModifier);
    EXPECT_EQ(form.clicks["cmdFirst"], 2);
    // From another button, and from the label that holds the focus.
    button("cmdLast")->setFocus();
    QTest::keyClick(focused, Qt::Key_F);
    label("lblWrap")->setFocus();
    QTest::keyClick(focused, Qt::Key_F);
    EXPECT_EQ(form.clicks["cmdFirst"], 4);
    EXPECT_TRUE(form.clicks.count("cmdLast") == 0);

    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
    };
    for (const Case& c :
         {Case{"held down", Qt::Key_F, Qt::NoModifier, true}, Case{"with Ctrl", Qt::Key_F, Qt::ControlModifier, false},
          Case{"with Alt", Qt::Key_F, Qt::AltModifier, false},
          Case{"a hidden button's", Qt::Key_H, Qt::NoModifier, false},
          Case{"a disabled button's", Qt::Key_D, Qt::NoModifier, false},
          Case{"no button's", Qt::Key_Z, Qt::NoModifier, false}}) {
        SCOPED_TRACE(c.what);
        press(QApplication::focusWidget(), c.key, c.modifiers, c.repeat);
        EXPECT_EQ(form.clicks["cmdFirst"], 4);
        EXPECT_EQ(form.clicks.count("cmdHidden") + form.clicks.count("cmdDisabled"), 0u);
    }
    // A letter is guarded as a click is: the handler that disables its button keeps out a second.
    form.onButton = [&](std::string_view name) {
        if (name == "cmdFirst") form.element<Button>("cmdFirst").setEnabled(false);
    };
    QTest::keyClick(focused, Qt::Key_F);
    QTest::keyClick(focused, Qt::Key_F);
    EXPECT_EQ(form.clicks["cmdFirst"], 5);
}

TEST_F(QtBackend, ALetterWhoseButtonUnloadsTheFormEndsThere) {
    showActive();
    form.onButton = [&](std::string_view) { form.unload(); };
    QTest::keyClick(window(), Qt::Key_F);
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.clicks["cmdFirst"], 1);
}

TEST_F(QtBackend, AButtonDisabledWithTheFocusGetsItBackWhenEnabled) {
    showActive();
    auto& first = form.element<Button>("cmdFirst");
    ASSERT_TRUE(button("cmdFirst")->hasFocus());
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    first.setEnabled(false);
    // Meanwhile the label that holds the focus has it, so a second space or Enter presses nothing.
    EXPECT_EQ(QApplication::focusWidget(), label("lblWrap"));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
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

TEST_F(QtBackend, WithoutAVisibleHolderTheFocusWaitsOnTheWindow) {
    showActive();
    form.element<Label>("lblWrap").setVisible(false);
    form.element<Button>("cmdFirst").setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), window());
}

TEST_F(QtBackend, WhenTheButtonThatHadTheFocusIsHiddenTheNextVisibleButtonEnabledTakesIt) {
    showActive();
    auto& first = form.element<Button>("cmdFirst");
    first.setEnabled(false);
    first.setVisible(false);
    // A hidden button enabled takes nothing, nor does its own return.
    auto& hidden = form.element<Button>("cmdHidden");
    hidden.setEnabled(false);
    hidden.setEnabled(true);
    first.setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), label("lblWrap"));
    form.element<Button>("cmdDisabled").setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), button("cmdDisabled"));
}

}  // namespace
}  // namespace kelvoran::test
