// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend: windows and widgets for forms and elements, timers, boxes and the event loop.
#include "toolkit/qt/QtApp.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <iostream>

#include "toolkit/qt/Widgets.h"

namespace kelvoran::toolkit::qt {

using toolkit::Kind;

namespace {

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A caption as the widget shows it: the designs break lines the classic way, with CR LF.
QString captionText(const std::string& caption) {
    QString text = QString::fromStdString(caption);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

int px(int twips) { return toolkit::twipsToPixels(twips); }

Qt::Alignment alignmentOf(toolkit::Align align) {
    switch (align) {
        case toolkit::Align::Right:
            return Qt::AlignRight | Qt::AlignTop;
        case toolkit::Align::Center:
            return Qt::AlignHCenter | Qt::AlignTop;
        case toolkit::Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// Sets a colour role for the active and inactive states and leaves the desktop's disabled colour.
void setLiveColor(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

// Stacking layers, bottom first; within a layer, design order.
int layerOf(Kind kind) {
    switch (kind) {
        case Kind::Frame:
            return 0;
        case Kind::Shape:
        case Kind::Line:
        case Kind::Label:
            return 1;
        case Kind::Button:
            return 2;
        case Kind::Timer:
        case Kind::Data:
            break;
    }
    return -1;  // no widget
}

}  // namespace

QtApp::QtApp(std::string title) : Application(std::move(title)), m_context(std::make_unique<QObject>()) {
    // The program ends when no form is loaded, not when no window is visible.
    QApplication::setQuitOnLastWindowClosed(false);
    installFontStandIns();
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
        if (element->kind() == Kind::Button && element->design().pointer == toolkit::Pointer::Hand)
            widget->setCursor(cursor);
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

QPalette::ColorRole QtApp::roleOf(toolkit::SystemColor color) {
    using toolkit::SystemColor;
    switch (color) {
        case SystemColor::ButtonText:
            return QPalette::ButtonText;
        case SystemColor::ButtonFace:
            return QPalette::Button;
        case SystemColor::Highlight:
            return QPalette::Highlight;
        // The application workspace is the dark grey behind documents: the palette's dark shade.
        case SystemColor::AppWorkspace:
            return QPalette::Dark;
        case SystemColor::ActiveTitle:
            return QPalette::Highlight;
        // The border of the active window: a mid grey, which stays visible on light backgrounds.
        case SystemColor::ActiveBorder:
            return QPalette::Mid;
        case SystemColor::TitleText:
            return QPalette::HighlightedText;
        case SystemColor::WindowText:
            return QPalette::WindowText;
    }
    return QPalette::WindowText;
}

QColor QtApp::colorOf(const toolkit::Color& color, QPalette::ColorRole fallback) {
    switch (color.source) {
        case toolkit::Color::Source::Rgb:
            return QColor(QRgb(color.rgb));
        case toolkit::Color::Source::System:
            return QApplication::palette().color(roleOf(color.system));
        case toolkit::Color::Source::Unset:
            break;
    }
    return QApplication::palette().color(fallback);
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
    m_windows[&form] = window;

    // Widgets created later stack above earlier ones.
    QWidget* previousButton = nullptr;
    for (int layer = 0; layer <= 2; ++layer)
        for (const auto& element : form.elements()) {
            if (layerOf(element->kind()) != layer) continue;
            QWidget* widget = createWidget(*element, window);
            m_widgets[element.get()] = widget;
            if (element->kind() != Kind::Button) continue;
            if (previousButton != nullptr) QWidget::setTabOrder(previousButton, widget);
            previousButton = widget;
        }
    centre(window);
}

QWidget* QtApp::createWidget(toolkit::Element& element, QWidget* window) {
    const toolkit::ElementDesign& design = element.design();
    QWidget* widget = nullptr;
    switch (element.kind()) {
        case Kind::Label: {
            auto* label = new LabelWidget(window);
            label->setTextFormat(Qt::PlainText);
            label->setText(captionText(element.caption()));
            label->setAlignment(alignmentOf(design.align));
            label->setWordWrap(design.wrap);
            label->setIndent(0);
            QPalette palette = label->palette();
            setLiveColor(palette, QPalette::WindowText, colorOf(design.fore, QPalette::ButtonText));
            palette.setColor(QPalette::Window, colorOf(design.back, QPalette::Button));
            label->setPalette(palette);
            label->setAutoFillBackground(!design.transparent);
            // A single dark border, whatever colour the text has.
            if (design.border) label->setBorder(QApplication::palette().color(QPalette::WindowText));
            widget = label;
            break;
        }
        case Kind::Button: {
            auto* button = new QPushButton(captionText(element.caption()), window);
            button->setAutoDefault(false);
            button->setDefault(false);
            button->setFocusPolicy(Qt::StrongFocus);
            if (!design.tooltip.empty()) button->setToolTip(toQString(design.tooltip));
            if (design.pointer == toolkit::Pointer::Hand) button->setCursor(m_handCursor);
            auto* target = static_cast<toolkit::Button*>(&element);
            // The handler may unload the form and so delete this button later: nothing follows it.
            QObject::connect(button, &QPushButton::clicked, button, [target] { target->click(); });
            widget = button;
            break;
        }
        case Kind::Shape: {
            auto* shape = new ShapeWidget(window);
            shape->setLook(colorOf(design.fore, QPalette::WindowText), design.lineWidth, design.invert);
            widget = shape;
            break;
        }
        case Kind::Line: {
            auto* line = new LineWidget(window);
            line->setLook(colorOf(design.fore, QPalette::WindowText), design.lineWidth);
            widget = line;
            break;
        }
        case Kind::Frame: {
            // A panel behind other elements; they stay children of the window, stacked above it.
            // Box and Sunken give the etched single line of the classic frame.
            auto* frame = new QFrame(window);
            frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
            frame->setLineWidth(1);
            frame->setMidLineWidth(0);
            QPalette palette = frame->palette();
            palette.setColor(QPalette::Window, colorOf(design.back, QPalette::Button));
            frame->setPalette(palette);
            frame->setAutoFillBackground(true);
            widget = frame;
            break;
        }
        case Kind::Timer:
        case Kind::Data:
            return nullptr;
    }
    if (!design.font.family.empty() || design.font.points > 0) widget->setFont(fontFor(design.font));
    place(element, widget);
    widget->setEnabled(element.enabled());
    widget->setVisible(element.visible());
    return widget;
}

void QtApp::place(toolkit::Element& element, QWidget* widget) {
    const int x = px(element.left());
    const int y = px(element.top());
    const int width = px(element.width());
    const int height = px(element.height());
    const toolkit::ElementDesign& design = element.design();
    if (element.kind() == Kind::Line) {
        // A line's width and height are the coordinates of its other end.
        static_cast<LineWidget*>(widget)->place(x, y, width, height);
        return;
    }
    if (element.kind() == Kind::Label && design.autoSize) {
        // An auto-size label fits its text and keeps its left edge; a wrapping one keeps its
        // width too and only grows or shrinks downwards.
        auto* label = static_cast<QLabel*>(widget);
        if (design.wrap)
            label->setGeometry(x, y, width, label->heightForWidth(width));
        else
            label->setGeometry(QRect(QPoint(x, y), label->sizeHint()));
        return;
    }
    if (element.kind() == Kind::Label && design.wrap) {
        // A wrapping label never cuts its last line off: the stand-in fonts run a little larger
        // than the designed ones, so a text that filled its box there may need a few pixels more
        // here. It grows downwards only as far as its text needs.
        const int needed = static_cast<QLabel*>(widget)->heightForWidth(width);
        widget->setGeometry(x, y, width, std::max(height, needed));
        return;
    }
    widget->setGeometry(x, y, width, height);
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
    if (!m_soundPrepared) {
        // The sound output connects to the audio server only once the window is on the screen.
        window->onFirstPaint = [this] {
            QMetaObject::invokeMethod(
                m_context.get(),
                [this] {
                    if (m_soundPrepared) return;
                    m_soundPrepared = true;
                    m_sound.prepare();
                },
                Qt::QueuedConnection);
        };
    }
    window->show();
    centre(window);  // again, now that the frame's size is known
    window->raise();
    window->activateWindow();
    for (const auto& element : form.elements())
        if (element->kind() == Kind::Button && element->visible() && element->enabled()) {
            widgetOf(*element)->setFocus(Qt::OtherFocusReason);
            break;
        }
}

void QtApp::formUnloaded(toolkit::Form& form) {
    // Timers first: a timer of an unloaded form never ticks again.
    for (const auto& element : form.elements()) {
        if (element->kind() != Kind::Timer) continue;
        auto found = m_timers.find(static_cast<const toolkit::Timer*>(element.get()));
        if (found == m_timers.end()) continue;
        found->second->stop();
        QObject::disconnect(found->second, nullptr, nullptr, nullptr);
        found->second->deleteLater();  // it may be the one whose tick is unloading the form
        m_timers.erase(found);
    }
    for (const auto& element : form.elements()) {
        auto found = m_widgets.find(element.get());
        if (found == m_widgets.end()) continue;
        // A button's click handler is connected with the button itself as its context.
        if (element->kind() == Kind::Button) QObject::disconnect(found->second, nullptr, found->second, nullptr);
        found->second->hide();
        m_widgets.erase(found);
    }
    auto found = m_windows.find(&form);
    if (found == m_windows.end()) return;
    FormWindow* window = found->second;
    m_windows.erase(found);
    window->onClose = nullptr;
    window->onFirstPaint = nullptr;
    m_parkedFocus.erase(window);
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
            if (element.kind() == Kind::Label) {
                static_cast<QLabel*>(widget)->setText(captionText(element.caption()));
                if (element.design().autoSize || element.design().wrap) place(element, widget);
            } else if (element.kind() == Kind::Button) {
                static_cast<QPushButton*>(widget)->setText(captionText(element.caption()));
            }
            break;
        case toolkit::Property::Visible:
            widget->setVisible(element.visible());
            break;
        case toolkit::Property::Enabled:
            setEnabledKeepingFocus(widget, element.enabled());
            break;
        case toolkit::Property::Geometry:
            place(element, widget);
            break;
    }
}

void QtApp::setEnabledKeepingFocus(QWidget* widget, bool enabled) {
    // A classic desktop leaves the focus on a button while it is disabled; Qt moves it on to the
    // next button instead, so that after "A" by the space bar a second space would press Exit. The
    // window holds the focus meanwhile and hands it back when the button is enabled again.
    QWidget* window = widget->window();
    if (!enabled && widget->hasFocus()) {
        window->setFocus(Qt::OtherFocusReason);
        m_parkedFocus[window] = widget;
    }
    widget->setEnabled(enabled);
    if (!enabled) return;
    const auto parked = m_parkedFocus.find(window);
    if (parked == m_parkedFocus.end() || parked->second != widget) return;
    m_parkedFocus.erase(parked);
    if (window->hasFocus() && widget->isVisible()) widget->setFocus(Qt::OtherFocusReason);
}

QTimer* QtApp::timerFor(toolkit::Timer& timer) {
    auto found = m_timers.find(&timer);
    if (found != m_timers.end()) return found->second;
    auto* qtimer = new QTimer(m_context.get());
    qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(qtimer, &QTimer::timeout, qtimer, [&timer] { timer.tick(); });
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
    if (m_yesNoBox) return m_yesNoBox(prompt);
    // On the heap: a timer's handler may unload the parent form while the box is open, and the
    // window then takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QString::fromStdString(title()),
                                                toQString(prompt), QMessageBox::Yes | QMessageBox::No, dialogParent());
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);  // closing the box answers No
    const int pressed = box->exec();
    delete box.data();
    return pressed == QMessageBox::Yes ? toolkit::Answer::Yes : toolkit::Answer::No;
}

void QtApp::reportError(std::string_view message) {
    // Said on standard error too, for whoever started the program from a terminal or a script.
    std::cerr << "kelvoran: " << message << std::endl;
    if (m_errorBox) {
        m_errorBox(message);
        return;
    }
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Critical, QString::fromStdString(title()),
                                                toQString(message), QMessageBox::Ok, dialogParent());
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box.data();
}

std::uint64_t QtApp::randomSeed() const {
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

std::string QtApp::directory() const { return toolkit::executableDirectory(); }

toolkit::NumberFormat QtApp::numberFormat() const {
    const QLocale locale = QLocale::system();
    return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

}  // namespace kelvoran::toolkit::qt
