// SPDX-License-Identifier: GPL-3.0-or-later
// What fitting a text to a label's box costs: a few layouts of what the box can show, whatever the text.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QString>

#include "toolkit/qt/LabelSetUp.h"
#include "toolkit/qt/Widgets.h"

namespace kelvoran::test {
namespace {

using toolkit::qt::LabelWidget;

// The question box of the quiz window: 332 by 59 pixels, Arial 12 bold on its stand-in.
struct Box {
    LabelWidget label{nullptr};
    Box(bool wraps = true) {
        toolkit::qt::setUpLabel(label, {.kind = toolkit::Kind::Label, .wrap = wraps}, QColor());
        QFont font("Liberation Sans");
        font.setPixelSize(16);
        font.setBold(true);
        label.setFont(font);
        label.setGeometry(0, 0, 332, 59);
        label.setKeepsToBox(true);
    }
    // Whether the text fits inside the border at the label's font, as QLabel lays it out.
    bool fits(const QString& text) const {
        const QRect box = label.contentsRect();
        const QRect needed =
            QFontMetrics(label.font())
                .boundingRect(QRect(0, 0, box.width(), 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, text);
        return needed.height() <= box.height() && needed.width() <= box.width();
    }
};

QString text(qsizetype length, bool blanks) {
    QString s(length, QLatin1Char('w'));
    if (blanks)
        for (qsizetype i = 6; i < length; i += 7) s[i] = QLatin1Char(' ');
    return s;
}

TEST(LabelFit, ALongTextCostsAFewLayoutsOfWhatTheBoxShows) {
    for (const bool blanks : {false, true}) {
        for (const qsizetype length : {qsizetype(300), qsizetype(20'000), qsizetype(1'000'000)}) {
            SCOPED_TRACE(QString("%1 characters, %2").arg(length).arg(blanks ? "words" : "one word").toStdString());
            Box box;
            box.label.showText(text(length, blanks));
            const auto layouts = box.label.layouts();
            EXPECT_LE(layouts.count, 40);
            EXPECT_LE(layouts.longest, 8'000);
            EXPECT_TRUE(box.label.isTextCut());
            EXPECT_TRUE(box.label.text().endsWith(QChar(0x2026)));
            EXPECT_TRUE(box.fits(box.label.text()));
            EXPECT_EQ(QFontInfo(box.label.font()).pixelSize(), 11);
            EXPECT_EQ(box.label.toolTip().size(), std::min<qsizetype>(length, 4096) + (length > 4096 ? 1 : 0));
        }
    }
}

TEST(LabelFit, ALongWordIsCutAtTheLastCharacterThatFits) {
    // Each word of these is too long for a line: the last line keeps as much of it as fits.
    for (const QString& whole : {text(300, false), QString("A short start, then ") + text(400, false)}) {
        SCOPED_TRACE(whole.left(30).toStdString());
        Box box;
        box.label.showText(whole);
        const QString shown = box.label.text();
        ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(whole.startsWith(kept.trimmed()) || whole.contains(kept.right(20)));
        // One character more does not fit.
        const qsizetype at = whole.indexOf(kept.right(20)) + 20;
        ASSERT_GT(at, 19);
        EXPECT_FALSE(box.fits(kept + whole[at] + QChar(0x2026)));
    }
}

TEST(LabelFit, WholeWordsAreKeptWhenTheyFit) {
    Box box;
    const QString whole = text(2'000, true);
    box.label.showText(whole);
    const QString kept = box.label.text().chopped(1);
    EXPECT_TRUE(whole.startsWith(kept));
    EXPECT_EQ(whole[kept.size()], QLatin1Char(' ')) << kept.toStdString();
    // The next word would not fit.
    const qsizetype next = whole.indexOf(QLatin1Char(' '), kept.size() + 1);
    EXPECT_FALSE(box.fits(whole.left(next) + QChar(0x2026)));
}

TEST(LabelFit, AnUnwrappedLineIsMeasuredNoFurtherThanItsRoom) {
    for (const bool blanks : {false, true}) {
        SCOPED_TRACE(blanks ? "words" : "one word");
        Box box(false);
        box.label.setKeepsToBox(false);
        box.label.showText(text(1'000'000, blanks));
        const QSize wanted = box.label.sizeWithin(500);
        EXPECT_GT(wanted.width(), 500);
        EXPECT_LE(box.label.layouts().longest, 2'000);
        // A short text is measured as it is, one line as high as the long one.
        box.label.showText("Four");
        EXPECT_EQ(box.label.sizeWithin(500), box.label.sizeHint());
        EXPECT_EQ(wanted.height(), box.label.sizeHint().height());
    }
}

}  // namespace
}  // namespace kelvoran::test
