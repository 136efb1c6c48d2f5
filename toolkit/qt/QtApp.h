// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt 6 Widgets backend of the toolkit.
//
// Implements every hook of Application with real windows: a fixed-size top-level window per loaded
// form, a widget per element that draws (QLabel with plain text, QPushButton, painted shapes and
// lines, a QFrame), a QTimer per timer, QMessageBox for the Yes/No box and error reports, and
// QSoundEffect for sound. It does not create the QApplication, and does not provide the window
// icon, the pointing-hand pointer or the alert sound: the program sets the first two and ships the
// third as the resource qrc:/kelvoran/alert.wav.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPalette>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/QtSound.h"

class QEventLoop;
class QObject;
class QTimer;
class QWidget;

namespace kelvoran::toolkit::qt {

class FormWindow;

class QtApp final : public toolkit::Application {
public:
    // Needs a QApplication; looks the fonts up once, here.
    explicit QtApp(std::string title);
    ~QtApp() override;

    // The icon of every form window, those open now and those to come.
    void setWindowIcon(const QIcon& icon);
    // The pointer of buttons whose design asks for the pointing hand (Qt::PointingHandCursor until set).
    void setHandCursor(const QCursor& cursor);

    // Runs the event loop until no form is loaded; returns 0, at once when none is loaded.
    int run();

    // The widget drawing an element, or null (timers, data controls, elements of unloaded forms).
    QWidget* widgetOf(const toolkit::Element& element) const;
    // The window of a loaded form, or null.
    QWidget* windowOf(const toolkit::Form& form) const;
    QtSound& qtSound() { return m_sound; }

    // Stand-ins for the modal boxes, for tests that must not block; unset, the real boxes show.
    using YesNoBox = std::function<toolkit::Answer(std::string_view prompt)>;
    using ErrorBox = std::function<void(std::string_view message)>;
    void setYesNoBox(YesNoBox box) { m_yesNoBox = std::move(box); }
    void setErrorBox(ErrorBox box) { m_errorBox = std::move(box); }

    // The colour of a design row's colour; `fallback` when the row leaves it unset.
    static QColor colorOf(const toolkit::Color& color, QPalette::ColorRole fallback);
    // The desktop palette's role standing for a system colour.
    static QPalette::ColorRole roleOf(toolkit::SystemColor color);

    toolkit::Answer askYesNo(std::string_view prompt) override;
    void reportError(std::string_view message) override;
    std::string directory() const override;
    // The desktop's regional number format.
    toolkit::NumberFormat numberFormat() const override;
    toolkit::SoundOutput& sound() override { return m_sound; }
    // The system clock's count.
    std::uint64_t randomSeed() const override;

private:
    void formLoaded(toolkit::Form& form) override;
    void formShown(toolkit::Form& form) override;
    void formUnloaded(toolkit::Form& form) override;
    void elementChanged(toolkit::Element& element, toolkit::Property what) override;
    void timerStarted(toolkit::Timer& timer) override;
    void timerStopped(toolkit::Timer& timer) override;
    void lastFormUnloaded() override;

    QWidget* createWidget(toolkit::Element& element, QWidget* window);
    void place(toolkit::Element& element, QWidget* widget);
    void centre(QWidget* window) const;
    QWidget* dialogParent() const;
    QTimer* timerFor(toolkit::Timer& timer);
    void setEnabledKeepingFocus(QWidget* widget, bool enabled);

    std::unique_ptr<QObject> m_context;  // owns the timers; queued calls die with it
    std::unordered_map<const toolkit::Form*, FormWindow*> m_windows;
    std::unordered_map<const toolkit::Element*, QWidget*> m_widgets;
    std::unordered_map<const toolkit::Timer*, QTimer*> m_timers;
    std::unordered_map<const QWidget*, QPointer<QWidget>> m_parkedFocus;  // by window: its disabled button
    std::vector<QPointer<QWidget>> m_dying;                               // windows of unloaded forms, deleted later
    QEventLoop* m_loop = nullptr;
    QIcon m_icon;
    QCursor m_handCursor{Qt::PointingHandCursor};
    QtSound m_sound;
    bool m_soundPrepared = false;
    YesNoBox m_yesNoBox;
    ErrorBox m_errorBox;
};

}  // namespace kelvoran::toolkit::qt
