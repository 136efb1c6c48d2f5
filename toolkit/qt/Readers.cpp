// SPDX-License-Identifier: GPL-3.0-or-later
// The accessible interfaces of form windows and of the labels that are not plain labels.
#include "toolkit/qt/Readers.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QList>

#include "toolkit/qt/Widgets.h"

namespace kelvoran::toolkit::qt {

namespace {

bool hiddenFromReaders(const QObject* object) {
    const auto* label = dynamic_cast<const LabelWidget*>(object);
    return label != nullptr && label->forReaders() == LabelWidget::ForReaders::Hidden;
}

// A form's window is a frame to screen readers, named by its title (a plain top-level widget is
// a "filler", and a reader does not say its title when it becomes active). Its children are its
// widgets but those hidden from readers.
class FormWindowAccessible final : public QAccessibleWidget {
public:
    explicit FormWindowAccessible(FormWindow* window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = children();
        if (index < 0 || index >= shown.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> children() const {
        QList<QWidget*> shown;
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child != nullptr && !child->isWindow() && !hiddenFromReaders(child)) shown.append(child);
        }
        return shown;
    }
};

// A notification, named by the label's text as a label is, and described by the rest of its
// announcement: Orca speaks both when it appears.
class NotificationAccessible final : public QAccessibleWidget {
public:
    explicit NotificationAccessible(LabelWidget* label) : QAccessibleWidget(label, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const LabelWidget*>(widget());
        switch (t) {
            case QAccessible::Name:
                return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
            case QAccessible::Description:
                return label->announcement();
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

// A label that holds data: nothing to read, nor among its window's children.
class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* label) : QAccessibleWidget(label, QAccessible::NoRole) {}

    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* readerInterface(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<FormWindow*>(object)) return new FormWindowAccessible(window);
    auto* label = dynamic_cast<LabelWidget*>(object);
    if (label == nullptr) return nullptr;
    switch (label->forReaders()) {
        case LabelWidget::ForReaders::Notification:
            return new NotificationAccessible(label);
        case LabelWidget::ForReaders::Hidden:
            return new HiddenAccessible(label);
        case LabelWidget::ForReaders::Label:
            break;
    }
    return nullptr;
}

}  // namespace

void installReaderInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(readerInterface);
        return true;
    }();
    (void)installed;
}

void announce(LabelWidget& label, const QString& rest) {
    label.setAnnouncement(rest);
    if (!label.isVisible() || label.text().trimmed().isEmpty()) return;
    QAccessibleEvent event(&label, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
}

}  // namespace kelvoran::toolkit::qt
