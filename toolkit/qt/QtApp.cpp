// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's windows and their lifecycle, its timers and the event loop.
#include "toolkit/qt/QtApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QPixmapCache>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ranges>

#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/LabelSetUp.h"
#include "toolkit/qt/Palette.h"
#include "toolkit/qt/Readers.h"
#include "toolkit/qt/Widgets.h"

namespace kelvoran::toolkit::qt {

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

int px(int twips) { return toolkit::twipsToPixels(twips); }

// A report is said on standard error too, for whoever started the program from a terminal or a script.
void sayOnStandardError(std::string_view message) {
    const std::string line = QCoreApplication::applicationName().toStdString() + ": " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

QtApp::QtApp(std::string title, std::unique_ptr<MessageBoxes> boxes)
    : Application(std::move(title)),
      m_context(std::make_unique<QObject>()),
      m_boxes(boxes ? std::move(boxes) : std::make_unique<MessageBoxes>()),
      m_sound(this->title()),
      m_handlers([this](const std::string& message) {
          m_boxes->showError(dialogParent(), QString::fromStdString(this->title()), toQString(message));
      }) {
    // The program ends when no form is loaded, not when no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    // The style caches what it draws under keys made from each widget's palette, and every window
    // made for a load has palettes of its own: with a form unloaded and loaded again for every
    // quiz, the cache would fill with pictures of widgets long gone (to its 10 MiB), and even
    // emptied it keeps their keys. These windows are drawn quickly enough without it.
    QPixmapCache::setCacheLimit(0);
    installFontStandIns();
    installReaderInterfaces();
}

QtApp::~QtApp() {
    for (auto& [form, window] : m_windows) delete window;
    for (auto& window : m_dying) delete window.data();
}

void QtApp::setWindowIcon(const QIcon& icon) {
    m_icon = icon;
    for (auto& [form, window] : m_windows) window->setWindowIcon(icon);
}

void QtApp::setHandCursor(const QCursor& cursor) {
    m_handCursor = cursor;
    for (auto& [element, widget] : m_widgets)
        if (element->design().pointer == toolkit::Pointer::Hand) widget->setCursor(cursor);
}

int QtApp::run() {
    if (loadedForms().empty()) return 0;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec();
    m_loop = nullptr;
    return 0;
}

QWidget* QtApp::widgetOf(const toolkit::Element& element) const {
    auto found = m_widgets.find(&element);
    return found == m_widgets.end() ? nullptr : found->second;
}

QWidget* QtApp::windowOf(const toolkit::Form& form) const {
    auto found = m_windows.find(&form);
    return found == m_windows.end() ? nullptr : found->second;
}

void QtApp::clicked(toolkit::Button& button) {
    m_handlers.run(button, "Click", [&button] { button.click(); });
}

void QtApp::formLoaded(toolkit::Form& form) {
    const toolkit::FormDesign& design = form.design();
    auto* window = new FormWindow;
    Qt::WindowFlags flags;
    if (design.titleBar) {
        // A fixed single border with a title and only a close button; CustomizeWindowHint keeps
        // the platform from adding the minimise and maximise buttons back.
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                Qt::MSWindowsFixedSizeDialogHint;
    } else {
        flags = Qt::Window | Qt::FramelessWindowHint;
    }
    if (!design.showInTaskbar) {
        // A tool window stays out of the task bar and, unlike a splash screen or a window that
        // bypasses the window manager, still takes the keyboard focus.
        flags |= Qt::Tool;
    }
    window->setWindowFlags(flags);
    // Frameless windows keep their title too: it is the window's name for screen readers.
    window->setWindowTitle(toQString(design.caption));
    window->setFixedSize(px(design.width), px(design.height));
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colorOf(design.back, QPalette::Window));
    window->setPalette(palette);
    if (!m_icon.isNull()) window->setWindowIcon(m_icon);
    window->onClose = [&form] { form.unload(); };
    // A letter key presses the button it belongs to, as a click does.
    window->onLetter = [this, &form](char letter) {
        QPushButton* pressed = nullptr;
        for (const auto& element : form.elements())
            if (element->kind() == toolkit::Kind::Button && std::toupper(element->design().key) == letter)
                pressed = qobject_cast<QPushButton*>(widgetOf(*element));
        // Last, as its handler may unload the form.
        if (pressed != nullptr) pressed->click();
    };
    m_windows[&form] = window;

    // Widgets created later stack above earlier ones.
    QWidget* previousInTabOrder = nullptr;
    for (int layer = 0; layer < kLayers; ++layer)
        for (const auto& element : form.elements()) {
            const KindAdapter* kind = adapterFor(element->kind());
            if (kind == nullptr || kind->layer != layer) continue;
            QWidget* widget = createWidget(*element, window);
            m_widgets[element.get()] = widget;
            if (!kind->takesFocus) continue;
            if (previousInTabOrder != nullptr) QWidget::setTabOrder(previousInTabOrder, widget);
            previousInTabOrder = widget;
        }
    for (const auto& element : form.elements())
        if (element->kind() == toolkit::Kind::Label) describeBy(*element);
    centre(window);
}

void QtApp::describeBy(const toolkit::Element& label) {
    // The button's caption stays its name ("A"); what it answers is its description.
    for (const auto& element : label.form().elements()) {
        if (element->design().describedBy != label.name()) continue;
        QWidget* widget = widgetOf(*element);
        if (widget == nullptr) continue;
        widget->setAccessibleDescription(captionText(label.caption()));
    }
}

void QtApp::announceLabel(const toolkit::Element& label) {
    auto* widget = dynamic_cast<LabelWidget*>(widgetOf(label));
    if (widget == nullptr) return;
    // After its own text, the texts of the labels it names, each as it shows, blank ones left out.
    QStringList texts;
    for (const auto part : label.design().announcedWith | std::views::split(' ')) {
        const std::string_view name(part.begin(), part.end());
        const toolkit::Element* element = name.empty() ? nullptr : label.form().find(name);
        if (element == nullptr) continue;
        const QString text = captionText(element->caption()).simplified();
        if (!text.isEmpty()) texts.append(text);
    }
    announce(*widget, texts.join(QLatin1Char(' ')));
}

QWidget* QtApp::focusHolderOf(const toolkit::Form& form) const {
    for (const auto& element : form.elements())
        if (element->design().holdsFocus && element->visible()) return widgetOf(*element);
    return nullptr;
}

QWidget* QtApp::createWidget(toolkit::Element& element, QWidget* window) {
    const toolkit::ElementDesign& design = element.design();
    const ElementAdapter& adapter = adapterFor(element.kind())->adapter;
    QWidget* widget = adapter.create(element, window, *this);
    if (!design.font.family.empty() || design.font.points > 0) widget->setFont(fontFor(design.font));
    if (design.pointer == toolkit::Pointer::Hand) widget->setCursor(m_handCursor);
    // Hidden before it is placed: a hidden label leaves measuring its text until it is shown.
    widget->setVisible(element.visible());
    adapter.place(element, widget);
    widget->setEnabled(element.enabled());
    return widget;
}

void QtApp::centre(QWidget* window) const {
    // The frame's size is known once the window is shown; before that the client area is centred.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect box(QPoint(0, 0), window->frameGeometry().size());
    box.moveCenter(screen->availableGeometry().center());
    window->move(box.topLeft());
}

void QtApp::formShown(toolkit::Form& form) {
    FormWindow* window = m_windows.count(&form) != 0 ? m_windows.at(&form) : nullptr;
    if (window == nullptr) return;
    if (!m_sound.started()) {
        // The sound output loads its library and connects to the audio server only once the
        // window is on the screen, and then on its own thread.
        window->onFirstPaint = [this] {
            QMetaObject::invokeMethod(
                m_context.get(), [this] { m_sound.start(); }, Qt::QueuedConnection);
        };
    }
    // What a reader would have heard appear before the window was there, once it is the active
    // window: readers listen to the active window, and Qt's bridge to them may not be up before.
    if (!window->isVisible())
        window->onFirstActivation = [this, &form] {
            for (const auto& element : form.elements())
                if (element->design().announced && element->visible()) announceLabel(*element);
        };
    window->show();
    centre(window);  // again, now that the frame's size is known
    window->raise();
    window->activateWindow();
    for (const auto& element : form.elements()) {
        const KindAdapter* kind = adapterFor(element->kind());
        if (kind != nullptr && kind->takesFocus && element->visible() && element->enabled()) {
            widgetOf(*element)->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void QtApp::formUnloaded(toolkit::Form& form) {
    // Timers first: a timer of an unloaded form never ticks again.
    for (auto timer = m_timers.begin(); timer != m_timers.end();) {
        if (&timer->first->form() != &form) {
            ++timer;
            continue;
        }
        timer->second->stop();
        QObject::disconnect(timer->second, nullptr, nullptr, nullptr);
        timer->second->deleteLater();  // it may be the one whose tick is unloading the form
        timer = m_timers.erase(timer);
    }
    for (const auto& element : form.elements()) {
        auto found = m_widgets.find(element.get());
        if (found == m_widgets.end()) continue;
        adapterFor(element->kind())->adapter.detach(found->second);
        found->second->hide();
        m_widgets.erase(found);
    }
    auto found = m_windows.find(&form);
    if (found == m_windows.end()) return;
    FormWindow* window = found->second;
    m_windows.erase(found);
    window->onClose = nullptr;
    window->onFirstPaint = nullptr;
    window->onLetter = nullptr;
    window->onFirstActivation = nullptr;
    m_focus.forget(window);
    window->hide();
    // The unload may come from inside one of this window's own events (its close button, a
    // button's click): the window and its widgets go once that event is over.
    window->deleteLater();
    std::erase_if(m_dying, [](const QPointer<QWidget>& w) { return w.isNull(); });
    m_dying.emplace_back(window);
}

void QtApp::elementChanged(toolkit::Element& element, toolkit::Property what) {
    QWidget* widget = widgetOf(element);
    if (widget == nullptr) return;
    switch (what) {
        case toolkit::Property::Caption:
            adapterFor(element.kind())->adapter.showCaption(element, widget);
            if (element.kind() == toolkit::Kind::Label) describeBy(element);
            if (element.design().announced) announceLabel(element);
            break;
        case toolkit::Property::Visible:
            widget->setVisible(element.visible());
            if (element.design().announced && element.visible()) announceLabel(element);
            break;
        case toolkit::Property::Enabled:
            m_focus.setEnabled(widget, element.enabled(), focusHolderOf(element.form()));
            break;
        case toolkit::Property::Geometry:
            adapterFor(element.kind())->adapter.place(element, widget);
            break;
    }
}

QTimer* QtApp::timerFor(toolkit::Timer& timer) {
    auto found = m_timers.find(&timer);
    if (found != m_timers.end()) return found->second;
    auto* qtimer = new QTimer(m_context.get());
    qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(qtimer, &QTimer::timeout, qtimer,
                     [this, &timer] { m_handlers.run(timer, "Timer", [&timer] { timer.tick(); }); });
    m_timers[&timer] = qtimer;
    return qtimer;
}

void QtApp::timerStarted(toolkit::Timer& timer) {
    if (timer.interval() <= 0) {
        timerStopped(timer);  // an interval of 0 never ticks
        return;
    }
    // A fresh interval each time the timer is enabled.
    timerFor(timer)->start(timer.interval());
}

void QtApp::timerStopped(toolkit::Timer& timer) {
    auto found = m_timers.find(&timer);
    if (found != m_timers.end()) found->second->stop();
}

void QtApp::lastFormUnloaded() {
    if (m_loop == nullptr) return;
    // Queued, so that the handler that unloaded the last form returns first; a form loaded again
    // meanwhile keeps the program running.
    QMetaObject::invokeMethod(
        m_context.get(),
        [this] {
            if (m_loop != nullptr && loadedForms().empty()) m_loop->quit();
        },
        Qt::QueuedConnection);
}

QWidget* QtApp::dialogParent() const {
    QWidget* active = QApplication::activeWindow();
    for (const auto& [form, window] : m_windows)
        if (window == active) return window;
    for (const toolkit::Form* form : loadedForms()) {
        QWidget* window = windowOf(*form);
        if (window != nullptr && window->isVisible()) return window;
    }
    return nullptr;
}

toolkit::Answer QtApp::askYesNo(std::string_view prompt) {
    return m_boxes->askYesNo(dialogParent(), QString::fromStdString(title()), toQString(prompt));
}

void QtApp::reportError(std::string_view message) {
    sayOnStandardError(message);
    m_handlers.report(std::string(message));
}

void QtApp::reportError(const toolkit::Form& form, std::string_view message) {
    sayOnStandardError(message);
    // Still wanted while the form is loaded; the form is only compared, never used, once gone.
    m_handlers.report(std::string(message),
                      [this, owner = &form] { return std::ranges::find(loadedForms(), owner) != loadedForms().end(); });
}

std::string QtApp::directory() const { return toolkit::executableDirectory(); }

toolkit::NumberFormat QtApp::numberFormat() const {
    const QLocale locale = QLocale::system();
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

std::uint64_t QtApp::randomSeed() const {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace kelvoran::toolkit::qt
