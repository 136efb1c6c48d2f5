// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend of the toolkit: windows, widgets, timers, boxes and the event loop.
//
// Implements every service and hook of Application with real windows: a fixed-size top-level
// window per loaded form, a widget per element that draws (through the adapter of its kind, see
// Adapters.h), a QTimer per timer, MessageBoxes for the Yes/No box and error reports, and
// pulse::PulseSound for sound, started after the first paint. Handlers run one at a time: an error
// reported inside a handler is shown once that handler has returned, and a fault thrown by a
// handler ends the program here, before it can reach Qt. It does not create the QApplication, and
// does not provide the window icon, the pointing-hand pointer or the alert sound: Program hands
// all three in.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/Application.h"
#include "toolkit/Form.h"
#include "toolkit/pulse/PulseSound.h"
#include "toolkit/qt/Adapters.h"
#include "toolkit/qt/FocusKeeper.h"
#include "toolkit/qt/Handlers.h"
#include "toolkit/qt/MessageBoxes.h"

class QEventLoop;
class QObject;
class QTimer;
class QWidget;

namespace kelvoran::toolkit::qt {

class FormWindow;

class QtApp final : public toolkit::Application, private WidgetEvents {
public:
    // The status the program ends with when a handler throws.
    static constexpr int kFaultStatus = HandlerGate::kFaultStatus;

    // Needs a QApplication; looks the fonts up once, here. The boxes are QMessageBoxes unless
    // others are given.
    explicit QtApp(std::string title, std::unique_ptr<MessageBoxes> boxes = nullptr);
    ~QtApp() override;

    // The icon of every form window, those open now and those to come.
    void setWindowIcon(const QIcon& icon);
    // The pointer of elements whose design asks for the pointing hand (Qt::PointingHandCursor until set).
    void setHandCursor(const QCursor& cursor);

    // Runs the event loop until no form is loaded; returns 0, at once when none is loaded.
    int run();

    // The widget drawing an element, or null (timers, data controls, elements of unloaded forms).
    QWidget* widgetOf(const toolkit::Element& element) const;
    // The window of a loaded form, or null.
    QWidget* windowOf(const toolkit::Form& form) const;
    // The built-in alert, as the bytes of a WAV file; set it before the first window is shown.
    void setAlertSound(std::string wavBytes) { m_sound.setAlert(std::move(wavBytes)); }
    pulse::PulseSound& pulseSound() { return m_sound; }

    toolkit::Answer askYesNo(std::string_view prompt) override;
    void reportError(std::string_view message) override;
    void reportError(const toolkit::Form& form, std::string_view message) override;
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
    // Gives the buttons that `label` describes its text as their accessible description.
    void describeBy(const toolkit::Element& label);
    // Tells readers the announcement of an announced label, as its design composes it.
    void announceLabel(const toolkit::Element& label);
    // Where the focus of a disabled button waits on this form: its visible label that holds the
    // focus, or null for the window.
    QWidget* focusHolderOf(const toolkit::Form& form) const;
    void timerStarted(toolkit::Timer& timer) override;
    void timerStopped(toolkit::Timer& timer) override;
    void lastFormUnloaded() override;
    void clicked(toolkit::Button& button) override;

    QWidget* createWidget(toolkit::Element& element, QWidget* window);
    void centre(QWidget* window) const;
    QWidget* dialogParent() const;
    QTimer* timerFor(toolkit::Timer& timer);

    std::unique_ptr<QObject> m_context;  // owns the timers; queued calls die with it
    std::unique_ptr<MessageBoxes> m_boxes;
    std::unordered_map<const toolkit::Form*, FormWindow*> m_windows;
    std::unordered_map<const toolkit::Element*, QWidget*> m_widgets;
    std::unordered_map<const toolkit::Timer*, QTimer*> m_timers;
    FocusKeeper m_focus;
    std::vector<QPointer<QWidget>> m_dying;  // windows of unloaded forms, deleted later
    QEventLoop* m_loop = nullptr;
    QIcon m_icon;
    QCursor m_handCursor{Qt::PointingHandCursor};
    pulse::PulseSound m_sound;
    HandlerGate m_handlers;
};

}  // namespace kelvoran::toolkit::qt
