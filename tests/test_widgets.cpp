// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows as the Qt backend draws them, on the offscreen platform: places and sizes,
// fonts, plain-text labels, focus order, pointer and title. Screenshots go to build/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "tests/support/Fixtures.h"
#include "tests/support/QtQuiz.h"
#include "toolkit/qt/Fonts.h"
#include "toolkit/qt/QtApp.h"
#include "windows/Designs.h"
#include "windows/Forms.h"

using kelvoran::test::numberedRows;
using kelvoran::toolkit::ElementDesign;
using kelvoran::toolkit::Kind;

namespace {

// The bank: its first row shows that texts are plain and that answers grow to the right.
std::vector<kelvoran::test::QuestionRow> windowRows() {
    auto rows = numberedRows(100);
    rows[0].question = "<b>x</b> & y";
    rows[0].answers[0] = "A long answer that needs far more than sixty twips";
    return rows;
}

class Windows : public ::testing::Test, protected kelvoran::test::QtQuiz {
protected:
    Windows() : QtQuiz(windowRows()) {
        app->setHandCursor(QCursor(QPixmap(QString::fromLatin1(KELVORAN_HAND_XPM)), 12, 1));
    }
    static void save(QWidget* window, const char* file) {
        QDir().mkpath(QString::fromLatin1(KELVORAN_SCREENSHOTS));
        window->grab().save(QString::fromLatin1(KELVORAN_SCREENSHOTS) + "/" + file);
    }
    // Every element with looks stands where its design row puts it, twips / 15 to the pixel.
    void expectPlaces(kelvoran::toolkit::Form& form) {
        for (const ElementDesign& row : form.design().elements) {
            if (row.kind == Kind::Timer || row.kind == Kind::Data) continue;
            QWidget* w = widget(form, row.name);
            ASSERT_NE(w, nullptr) << row.name;
            if (row.kind == Kind::Line) continue;  // checked on their own below
            EXPECT_EQ(w->x(), row.left / 15) << row.name;
            EXPECT_EQ(w->y(), row.top / 15) << row.name;
            if (row.autoSize) continue;  // sized by their text
            const auto* e = form.find(row.name);
            EXPECT_EQ(w->width(), e->width() / 15) << row.name;
            EXPECT_EQ(w->height(), e->height() / 15) << row.name;
        }
    }
};

}  // namespace

TEST_F(Windows, TheQuizWindowHasItsSizeTitleAndPlaces) {
    QWidget* window = app->windowOf(*quiz);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Kelvoran 2003");
    EXPECT_EQ(window->size(), QSize(476, 406));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->palette().color(window->backgroundRole()), QColor(Qt::white));
    expectPlaces(*quiz);
    // cmdView at its place while questions are asked: 6000, 5400, 855 x 375 twips.
    EXPECT_EQ(widget(*quiz, "cmdView")->geometry(), QRect(400, 360, 57, 25));
    save(window, "offscreen-quiz.png");
}

TEST_F(Windows, LinesHaveTheirPixelWidths) {
    for (const char* name : {"Line1", "Line2", "Line3"}) {
        QWidget* w = widget(*quiz, name);
        ASSERT_NE(w, nullptr) << name;
        const auto* row = quiz->find(name);
        EXPECT_EQ(w->x(), row->left() / 15) << name;
        EXPECT_EQ(w->width(), (row->width() - row->left()) / 15) << name;
        EXPECT_EQ(w->height(), 4) << name;
    }
}

TEST_F(Windows, LabelsShowPlainTextAndGrowToTheRight) {
    auto* question = qobject_cast<QLabel*>(widget(*quiz, "lblQue"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "<b>x</b> & y");
    EXPECT_EQ(question->textFormat(), Qt::PlainText);
    EXPECT_TRUE(question->wordWrap());
    auto* answer = qobject_cast<QLabel*>(widget(*quiz, "lblA1"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->x(), 160);
    EXPECT_GT(answer->width(), 200);  // far wider than its 4 designed pixels
    for (QLabel* label : app->windowOf(*quiz)->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

TEST_F(Windows, FontsAreThePinnedStandIns) {
    const std::pair<const char*, const char*> table[] = {
        {"lblQue", "Liberation Sans"},                        // Arial
        {"Label2", "Quicksand"},                              // Arial Rounded MT Bold
        {"lblTF", "Quicksand"},        {"lblinfo", "OCR B"},  // OCRB
        {"cmd1", "Liberation Sans"},                          // MS Sans Serif
    };
    for (const auto& [name, family] : table) {
        QWidget* w = widget(*quiz, name);
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(QFontInfo(w->font()).family(), family) << name;
    }
    EXPECT_EQ(kelvoran::toolkit::qt::resolvedFamily("Comic Sans MS"), "Comic Neue");
    EXPECT_EQ(kelvoran::toolkit::qt::resolvedFamily("Trebuchet MS"), "Cabin");
    EXPECT_DOUBLE_EQ(widget(*quiz, "lblTF")->font().pointSizeF(), 14.25);
    EXPECT_TRUE(widget(*quiz, "lblQue")->font().bold());
}

TEST_F(Windows, TheVerdictIsRedOnWhite) {
    QWidget* verdict = widget(*quiz, "lblTF");
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    EXPECT_EQ(qobject_cast<QLabel*>(verdict)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// The height a label's text takes at its font, wrapped to its width inside its border.
int textHeight(const QLabel* label) {
    const QRect box = label->contentsRect();
    return label->fontMetrics()
        .boundingRect(QRect(0, 0, box.width(), 1 << 20), int(label->alignment()) | Qt::TextWordWrap, label->text())
        .height();
}

TEST_F(Windows, EveryRemarkIsShownWholeInsideItsBox) {
    auto& verdict = quiz->element<kelvoran::toolkit::Label>("lblTF");
    auto* widget = qobject_cast<QLabel*>(this->widget(*quiz, "lblTF"));
    ASSERT_NE(widget, nullptr);
    for (const char* text : {"Do something to your Brain!", "HEY, Are you ORMANTHUS !!", "CORRECT", "WRONG"}) {
        SCOPED_TRACE(text);
        verdict.setCaption(text);
        EXPECT_EQ(widget->geometry(), QRect(16, 352, 257, 41));  // its designed 3855 x 615 twips
        EXPECT_EQ(widget->text(), text);
        EXPECT_GE(widget->height(), widget->heightForWidth(widget->width()));
        EXPECT_LE(textHeight(widget), widget->contentsRect().height());
        // The box holds two lines of the remark's own size; no remark needs more.
        EXPECT_LE(qRound(double(textHeight(widget)) / widget->fontMetrics().lineSpacing()), 2)
            << textHeight(widget) << " pixels";
        EXPECT_LE(widget->geometry().bottom(), 400);  // inside the window's grey frame
    }
    verdict.setCaption("Do something to your Brain!");
    save(app->windowOf(*quiz), "offscreen-remark.png");
}

TEST_F(Windows, ALongQuestionStaysAboveTheAnswers) {
    auto* question = qobject_cast<QLabel*>(widget(*quiz, "lblQue"));
    ASSERT_NE(question, nullptr);
    QWidget* window = app->windowOf(*quiz);
    const struct {
        const char* name;
        std::string text;
        bool cut;
    } cases[] = {
        // Longer than the bundled bank allows (110 letters), as another bank may hold: drawn smaller, whole.
        {"long",
         "Which of these is the name of the small river that runs past the old mill, under the three bridges "
         "and out into the marshes by the grey sea?",
         false},
        {"far too long",
         "Which of these is the name that was given, in the long years before anyone now living was born, to the "
         "small river that runs past the old mill, under the three bridges, beside the church and the market, "
         "through the water meadows where the cattle graze all summer, and out into the marshes by the grey sea?",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QString::fromStdString(c.text);
        quiz->element<kelvoran::toolkit::Label>("lblQue").setCaption(c.text);
        EXPECT_EQ(question->geometry(), QRect(112, 80, 332, 59));
        EXPECT_LE(textHeight(question), question->contentsRect().height());
        EXPECT_LT(QFontInfo(question->font()).pixelSize(), 16);
        EXPECT_EQ(question->text().endsWith(QChar(0x2026)), c.cut) << question->text().toStdString();
        EXPECT_EQ(question->toolTip(), text);
        EXPECT_EQ(question->accessibleName(), text);
        // Between the question's box and the line above the answers, only the white window shows.
        const QImage shot = window->grab().toImage();
        for (int y = 140; y < 150; ++y)
            for (int x = 112; x < 444; ++x) ASSERT_EQ(shot.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
        save(window, (std::string("offscreen-question-") + (c.cut ? "cut" : "shrunk") + ".png").c_str());
    }
}

TEST_F(Windows, FocusGoesFromAToQuitAndNoButtonIsDefault) {
    const char* order[] = {"cmd1", "cmd2", "cmd3", "cmd4", "cmdView", "cmdCont"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* from = widget(*quiz, order[i]);
        QWidget* next = from->nextInFocusChain();
        while (next != nullptr && next != from && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
        EXPECT_EQ(next, widget(*quiz, order[i + 1])) << order[i];
    }
    for (const char* name : order) {
        auto* b = qobject_cast<QPushButton*>(widget(*quiz, name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->isDefault()) << name;
        EXPECT_FALSE(b->autoDefault()) << name;
    }
    EXPECT_EQ(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == widget(*quiz, "cmd1"), true);
}

TEST_F(Windows, TheHandPointsFromItsFingertip) {
    for (const char* name : {"cmdView", "cmdCont"}) {
        const QCursor cursor = widget(*quiz, name)->cursor();
        EXPECT_EQ(cursor.hotSpot(), QPoint(12, 1)) << name;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << name;
    }
    EXPECT_EQ(widget(*quiz, "cmd1")->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Windows, TheScoreCardBoxesAreButtonFace) {
    auto* box = widget(*quiz, "lblScore");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->autoFillBackground());
    EXPECT_EQ(box->palette().color(box->backgroundRole()), QApplication::palette().color(QPalette::Button));
}

TEST_F(Windows, TheCreditsWindowIsBorderlessWithItsPlaces) {
    quiz->unload();
    credits->show();
    QWidget* window = app->windowOf(*credits);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(507, 494));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->windowFlags() & Qt::WindowType_Mask, Qt::Tool);  // not in the task bar
    EXPECT_EQ(window->windowTitle(), "Tarnwick Vevorodivo");
    expectPlaces(*credits);
    auto* ok = qobject_cast<QPushButton*>(widget(*credits, "Command1"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(ok->toolTip(), "Quitting Kelvoran!!");
    EXPECT_EQ(ok->cursor().hotSpot(), QPoint(12, 1));
    // The frame is light blue, and the invert-mode outline over it dark olive.
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixelColor(300, 250), QColor(0xC0, 0xC0, 0xFF));
    EXPECT_EQ(shot.pixelColor(8, 250), QColor(0x3F, 0x3F, 0x00));
    auto* label3 = qobject_cast<QLabel*>(widget(*credits, "Label3"));
    ASSERT_NE(label3, nullptr);
    EXPECT_TRUE(label3->text().startsWith(" I have delibelately"));
    EXPECT_TRUE(label3->text().contains("Quiz.  And"));
    save(window, "offscreen-credits.png");
    credits->unload();
}

TEST_F(Windows, TheScoreCardAsDrawn) {
    // A whole quiz through the real widgets, each tick delivered by its QTimer.
    for (int q = 0; q < 10; ++q) {
        quiz->element<kelvoran::toolkit::Button>("cmd1").click();
        QTest::qWait(0);
        quiz->element<kelvoran::toolkit::Timer>("Next").tick();
    }
    quiz->element<kelvoran::toolkit::Timer>("ScoreCard").tick();
    EXPECT_TRUE(widget(*quiz, "lblScores")->isVisibleTo(app->windowOf(*quiz)));
    EXPECT_FALSE(widget(*quiz, "cmd1")->isVisibleTo(app->windowOf(*quiz)));
    EXPECT_EQ(widget(*quiz, "cmdView")->geometry(), QRect(272, 352, 81, 33));
    EXPECT_EQ(qobject_cast<QPushButton*>(widget(*quiz, "cmdView"))->text(), "More Quiz");
    save(app->windowOf(*quiz), "offscreen-score-card.png");
}
