// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt backend's elements: where they stand, how they draw, their colours, fonts and texts.
#include <QAccessible>
#include <QFontInfo>
#include <QFrame>
#include <string_view>
#include <vector>

#include "tests/qt/Backend.h"
#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/Palette.h"
#include "toolkit/qt/Widgets.h"

namespace kelvoran::test {
namespace {

TEST_F(QtBackend, ElementsArePlacedAtTheirTwipsInPixels) {
    form.load();
    const struct {
        std::string_view name;
        QRect pixels;
    } cases[] = {
        {"cmdFirst", {320, 110, 60, 25}},
        {"lblPlain", {220, 110, 120, 25}},
        {"fraPanel", {0, 100, 200, 120}},
        {"shpInvert", {110, 105, 80, 100}},
        {"shpBox", {220, 160, 100, 40}},
        {"lblWrap", {112, 280, 160, 40}},
        // A line's width and height are its other end; the pen runs down from its top and stops short of x2.
        {"linSep", {8, 72, 455, 4}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(widget(c.name), nullptr) << c.name;
        EXPECT_EQ(widget(c.name)->geometry(), c.pixels) << c.name;
        EXPECT_EQ(widget(c.name)->parentWidget(), window()) << c.name;
    }
    for (std::string_view none : {"tmrTick", "tmrIdle"}) EXPECT_EQ(widget(none), nullptr) << none;
}

TEST_F(QtBackend, LabelShowsItsCaptionAsPlainTextInItsColours) {
    showActive();
    QLabel* plain = label("lblPlain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->textFormat(), Qt::PlainText);
    EXPECT_EQ(plain->text(), "<b>x</b> & y");
    // The ampersand is drawn, not taken for an access key: the text needs its full width.
    EXPECT_EQ(plain->sizeHint().width(),
              plain->fontMetrics().horizontalAdvance("<b>x</b> & y") + 2 * plain->frameWidth());
    EXPECT_EQ(plain->frameShape(), QFrame::Box);
    EXPECT_EQ(plain->frameShadow(), QFrame::Plain);
    EXPECT_EQ(plain->frameWidth(), 1);
    EXPECT_TRUE(plain->autoFillBackground());
    EXPECT_EQ(plain->palette().color(plain->backgroundRole()), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(plain->palette().color(plain->foregroundRole()), QColor(0, 0, 255));
    EXPECT_EQ(plain->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(label("lblAutoRight")->alignment(), Qt::AlignRight | Qt::AlignTop);
    EXPECT_FALSE(label("lblAuto")->autoFillBackground());
    EXPECT_TRUE(label("lblWrap")->wordWrap());
    // A caption set while the form binds shows, not the design's.
    EXPECT_EQ(label("lblBound")->text(), "bound");
    // Blue text inside a dark border.
    const QImage image = render();
    const QString dark = QApplication::palette().color(QPalette::WindowText).name();
    for (const QPoint& p : {QPoint(220, 110), QPoint(220, 134), QPoint(280, 110), QPoint(280, 134)})
        EXPECT_EQ(hex(image.pixel(p)), dark) << p.x() << "," << p.y();
    int blue = 0;
    for (int y = 111; y < 134; ++y)
        for (int x = 221; x < 319; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 100 && c.green() < 100) ++blue;
        }
    EXPECT_GT(blue, 20);
}

TEST_F(QtBackend, AutoSizeLabelsGrowToTheRight) {
    form.load();
    for (std::string_view name : {"lblAuto", "lblAutoRight"}) {
        QLabel* l = label(name);
        const QRect before = l->geometry();
        form.element<Label>(name).setCaption("A much longer answer");
        EXPECT_EQ(l->geometry().topLeft(), before.topLeft()) << name;
        EXPECT_EQ(l->height(), before.height()) << name;
        EXPECT_GT(l->width(), before.width()) << name;
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance("A much longer answer")) << name;
        form.element<Label>(name).setCaption(std::string(form.find(name)->design().caption));
        EXPECT_EQ(l->geometry(), before) << name;
    }
}

// The height the label's text takes at its font, wrapped to its width inside its border.
int textHeight(const QLabel* label, const QString& text) {
    const QRect box = label->contentsRect();
    return label->fontMetrics()
        .boundingRect(QRect(0, 0, box.width(), 1 << 20), int(label->alignment()) | Qt::TextWordWrap, text)
        .height();
}

QString accessibleName(QObject* object) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face == nullptr ? QString() : face->text(QAccessible::Name);
}

// How many pixels of the image in `area` are dark, as text is.
int darkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}

TEST_F(QtBackend, AutoSizeLabelsStopAtTheWindowsRightEdge) {
    showActive();
    const int windowWidth = window()->width();
    const struct {
        const char* name;
        QString text;
        bool cut;
    } cases[] = {
        {"shrunk to the room left", "An answer longer than the room right of it", false},
        {"cut with an ellipsis",
         "An answer so long that even drawn at the smallest size the label allows it needs more room than the "
         "window has to the right of where it starts",
         true},
    };
    for (std::string_view name : {"lblAuto", "lblAutoRight"}) {
        auto* l = static_cast<qt::LabelWidget*>(label(name));
        auto& element = form.element<Label>(name);
        const QRect before = l->geometry();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.name);
            element.setCaption(c.text.toStdString());
            EXPECT_EQ(l->geometry().topLeft(), before.topLeft());
            EXPECT_EQ(l->geometry().right(), windowWidth - 1);
            EXPECT_EQ(l->toolTip(), c.text);
            EXPECT_EQ(accessibleName(l), c.text);
            // What it draws fits inside it, on one line.
            const QRect inside = l->contentsRect();
            const QFontMetrics metrics(l->font());
            EXPECT_LE(metrics.horizontalAdvance(l->text()), inside.width()) << l->text().toStdString();
            EXPECT_LT(QFontInfo(l->font()).pixelSize(), 16);
            EXPECT_EQ(l->text().endsWith(QChar(0x2026)), c.cut) << l->text().toStdString();
        }
        element.setCaption(std::string(form.find(name)->design().caption));
        EXPECT_EQ(l->geometry(), before) << name;
        EXPECT_EQ(QFontInfo(l->font()).pixelSize(), 16) << name;
        EXPECT_TRUE(l->toolTip().isEmpty()) << name;
    }
}

TEST_F(QtBackend, WrappingLabelsKeepTheirTextInsideTheirBox) {
    showActive();
    auto* wrap = static_cast<qt::LabelWidget*>(label("lblWrap"));
    auto& element = form.element<Label>("lblWrap");
    const QRect box(112, 280, 160, 40);
    // 12 points are 16 pixels; the smallest size is 70 % of that, rounded.
    constexpr int kOwn = 16, kSmallest = 11;
    // Beneath the box: the white window, where a label that grew would draw its later lines.
    const QRect beneath(112, 321, 160, 30);
    const struct {
        const char* name;
        QString text;
        bool shrinks, cut;
    } cases[] = {
        {"short", "Short", false, false},
        {"three lines at its own size", "A question long enough for three lines", true, false},
        {"too long even at the smallest size",
         "A question long enough to need a third line and a fourth to be read, whatever the font, and then some "
         "more words that no size down to the smallest can hold in a box this small",
         true, true},
        {"short again", "Short again", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        element.setCaption(c.text.toStdString());
        EXPECT_EQ(wrap->geometry(), box);
        EXPECT_EQ(wrap->wholeText(), c.text);
        EXPECT_LE(textHeight(wrap, wrap->text()), wrap->contentsRect().height());
        const int pixels = QFontInfo(wrap->font()).pixelSize();
        EXPECT_EQ(wrap->isTextCut(), c.cut);
        if (!c.shrinks) {
            EXPECT_EQ(pixels, kOwn);
            EXPECT_EQ(wrap->text(), c.text);
            EXPECT_TRUE(wrap->toolTip().isEmpty());
        } else {
            EXPECT_LT(pixels, kOwn);
            EXPECT_GE(pixels, kSmallest);
            EXPECT_EQ(wrap->toolTip(), c.text);
            EXPECT_EQ(wrap->font().family(), wrap->ownFont().family());
            EXPECT_EQ(wrap->font().bold(), wrap->ownFont().bold());
        }
        if (c.shrinks && !c.cut) {
            // The largest size that fits: a pixel more does not.
            EXPECT_EQ(wrap->text(), c.text);
            QLabel bigger;
            QFont font = wrap->font();
            font.setPixelSize(pixels + 1);
            bigger.setFont(font);
            bigger.setFrameStyle(wrap->frameStyle());
            bigger.resize(box.size());
            EXPECT_GT(textHeight(&bigger, c.text), bigger.contentsRect().height());
        }
        if (c.cut) {
            EXPECT_EQ(pixels, kSmallest);
            ASSERT_TRUE(wrap->text().endsWith(QChar(0x2026))) << wrap->text().toStdString();
            const QString shown = wrap->text().chopped(1);
            EXPECT_TRUE(c.text.startsWith(shown)) << shown.toStdString();
            // Cut between words, with at least two whole lines kept.
            EXPECT_EQ(c.text.at(shown.size()), QLatin1Char(' ')) << shown.toStdString();
            EXPECT_GE(textHeight(wrap, shown), 2 * wrap->fontMetrics().height());
        }
        EXPECT_EQ(accessibleName(wrap), c.text);
        EXPECT_EQ(darkPixels(render(), beneath), 0);
    }
}

TEST_F(QtBackend, HiddenWrappingLabelIsFittedWhenShown) {
    showActive();
    auto* wrap = static_cast<qt::LabelWidget*>(label("lblWrap"));
    auto& element = form.element<Label>("lblWrap");
    const struct {
        const char* name;
        QString text;
        bool shrinks;
    } steps[] = {
        {"a text too long for its own size", "A question long enough for three lines", true},
        {"a short text after a shrunk one", "Short", false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        element.setVisible(false);
        element.setCaption(step.text.toStdString());
        element.setVisible(true);
        EXPECT_EQ(QFontInfo(wrap->font()).pixelSize() < 16, step.shrinks);
        EXPECT_LE(textHeight(wrap, wrap->text()), wrap->contentsRect().height());
        EXPECT_EQ(wrap->toolTip(), step.shrinks ? step.text : QString());
    }
}

TEST_F(QtBackend, PropertyChangesReachTheWidgets) {
    form.load();
    auto& first = form.element<Button>("cmdFirst");
    first.setCaption("&Again");
    EXPECT_EQ(button("cmdFirst")->text(), "&Again");
    first.move(6000, 5400, 855, 375);
    EXPECT_EQ(button("cmdFirst")->geometry(), QRect(400, 360, 57, 25));
    first.setEnabled(false);
    EXPECT_FALSE(button("cmdFirst")->isEnabled());
    first.setVisible(false);
    EXPECT_TRUE(button("cmdFirst")->isHidden());
    form.element<Button>("cmdHidden").setVisible(true);
    EXPECT_FALSE(button("cmdHidden")->isHidden());
    form.element<Label>("lblPlain").setVisible(false);
    EXPECT_TRUE(label("lblPlain")->isHidden());
    form.element<Label>("lblPlain").setCaption("changed");
    EXPECT_EQ(label("lblPlain")->text(), "changed");
    form.element<Line>("linSep").move(120, 2280, 6950, 2280);
    EXPECT_EQ(widget("linSep")->geometry(), QRect(8, 152, 455, 4));
}

TEST_F(QtBackend, FramesLieAtTheBottomAndButtonsOnTop) {
    form.load();
    // lblOnFrame precedes the frame, cmdFirst precedes lblPlain, in design order.
    EXPECT_EQ(window()->childAt(30, 115), widget("lblOnFrame"));
    EXPECT_EQ(window()->childAt(330, 120), widget("cmdFirst"));
    EXPECT_EQ(window()->childAt(10, 200), widget("fraPanel"));
    // Shapes and lines take no clicks: the frame beneath the outline gets them.
    EXPECT_EQ(window()->childAt(112, 150), widget("fraPanel"));
}

TEST_F(QtBackend, InvertedOutlineIsTheInverseOfWhatLiesBeneath) {
    showActive();
    const QImage image = render();
    EXPECT_EQ(hex(image.pixel(112, 150)), "#3f3f00");  // left edge of the outline
    EXPECT_EQ(hex(image.pixel(117, 150)), "#3f3f00");  // its eighth pixel
    EXPECT_EQ(hex(image.pixel(110, 105)), "#3f3f00");  // a corner is inverted once, not twice
    EXPECT_EQ(hex(image.pixel(189, 204)), "#3f3f00");
    EXPECT_EQ(hex(image.pixel(118, 150)), "#c0c0ff");  // inside: not filled
    EXPECT_EQ(hex(image.pixel(109, 150)), "#c0c0ff");  // outside
    // The plain outline is drawn in its colour, two pixels wide, inside its box.
    EXPECT_EQ(hex(image.pixel(220, 180)), "#808080");
    EXPECT_EQ(hex(image.pixel(221, 180)), "#808080");
    EXPECT_EQ(hex(image.pixel(222, 180)), "#ffffff");
}

TEST_F(QtBackend, SystemColoursComeFromTheDesktopPalette) {
    QPalette desktop = QApplication::palette();
    const struct {
        SystemColor system;
        QPalette::ColorRole role;
        const char* color;
    } cases[] = {
        {SystemColor::ButtonText, QPalette::ButtonText, "#010203"},
        {SystemColor::ButtonFace, QPalette::Button, "#040506"},
        {SystemColor::Highlight, QPalette::Highlight, "#070809"},
        {SystemColor::AppWorkspace, QPalette::Dark, "#123456"},
        {SystemColor::ActiveTitle, QPalette::Highlight, "#070809"},
        {SystemColor::ActiveBorder, QPalette::Mid, "#0a0b0c"},
        {SystemColor::TitleText, QPalette::HighlightedText, "#0d0e0f"},
        {SystemColor::WindowText, QPalette::WindowText, "#101112"},
    };
    for (const auto& c : cases) desktop.setColor(c.role, QColor(c.color));
    PaletteScope scope(desktop);
    for (const auto& c : cases)
        EXPECT_EQ(kelvoran::toolkit::qt::colorOf(Color::fromSystem(c.system), QPalette::Base).name(), c.color)
            << int(c.system);
    EXPECT_EQ(kelvoran::toolkit::qt::colorOf({}, QPalette::Button).name(), "#040506");
    // linSep is drawn in the application-workspace colour: rows 72 to 75, columns 8 to 462.
    showActive();
    const QImage image = render();
    const struct {
        int x, y;
        const char* color;
    } pixels[] = {{100, 71, "#ffffff"}, {100, 72, "#123456"}, {100, 75, "#123456"}, {100, 76, "#ffffff"},
                  {7, 73, "#ffffff"},   {8, 73, "#123456"},   {462, 73, "#123456"}, {463, 73, "#ffffff"}};
    for (const auto& p : pixels) EXPECT_EQ(hex(image.pixel(p.x, p.y)), p.color) << p.x << "," << p.y;
    // A label with no colours: button-text on button-face.
    EXPECT_EQ(label("lblBound")->palette().color(label("lblBound")->foregroundRole()).name(), "#010203");
    EXPECT_EQ(label("lblBound")->palette().color(QPalette::Window).name(), "#040506");
}

TEST_F(QtBackend, ButtonsCarryTheirTooltipAndPointer) {
    form.load();
    EXPECT_EQ(button("cmdExit")->toolTip(), "Leave the test");
    EXPECT_EQ(button("cmdExit")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(button("cmdFirst")->cursor().shape(), Qt::ArrowCursor);
    QPixmap hand(16, 16);
    hand.fill(Qt::black);
    app.setHandCursor(QCursor(hand, 4, 0));
    EXPECT_EQ(button("cmdExit")->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(button("cmdFirst")->cursor().shape(), Qt::ArrowCursor);
    // Forms loaded later get it too.
    form.unload();
    form.load();
    EXPECT_EQ(button("cmdExit")->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(QtBackend, ScreenReadersGetTheShownTexts) {
    TestForm tool{app, kTool};
    tool.show();
    form.load();
    const struct {
        QObject* object;
        const char* name;
    } cases[] = {{label("lblPlain"), "<b>x</b> & y"},
                 {label("lblBound"), "bound"},
                 {button("cmdExit"), "Exit"},
                 {app.windowOf(tool), "Tool Window"},
                 {window(), "Backend Test"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.object);
        ASSERT_NE(face, nullptr) << c.name;
        EXPECT_EQ(face->text(QAccessible::Name), c.name);
    }
}

TEST_F(QtBackend, FontsAreThePinnedStandIns) {
    const struct {
        std::string_view design;
        const char* family;
    } cases[] = {
        {"Arial", "Liberation Sans"},           {"Comic Sans MS", "Comic Neue"}, {"OCRB", "OCR B"},
        {"Arial Rounded MT Bold", "Quicksand"}, {"Trebuchet MS", "Cabin"},       {"MS Sans Serif", "Liberation Sans"}};
    for (const auto& c : cases) EXPECT_EQ(qt::resolvedFamily(c.design), c.family) << c.design;
    // The rounded face is a heavy one, asked bold or not.
    EXPECT_TRUE(QFontInfo(qt::fontFor({"Arial Rounded MT Bold", 12, false})).bold());
    form.load();
    const QFontInfo plain(label("lblPlain")->font());
    EXPECT_EQ(plain.family(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(plain.pointSizeF(), 12);
    EXPECT_TRUE(plain.bold());
    const QFontInfo last(button("cmdLast")->font());
    EXPECT_EQ(last.family(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(last.pointSizeF(), 8.25);
    EXPECT_TRUE(last.bold());
    // A row with no font keeps the application's.
    EXPECT_EQ(button("cmdFirst")->font(), QApplication::font());
}

}  // namespace
}  // namespace kelvoran::test
