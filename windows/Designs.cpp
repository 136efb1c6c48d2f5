// SPDX-License-Identifier: GPL-3.0-or-later
// One row per element, as a form designer would store it: kind, name, caption, state, place
// and size in twips, font, colours and options. No behaviour lives here.
#include "windows/Designs.h"

#include <array>

namespace kelvoran::windows {

namespace {

using toolkit::Align;
using toolkit::Color;
using toolkit::ElementDesign;
using toolkit::Font;
using toolkit::FormDesign;
using toolkit::Kind;
using toolkit::Pointer;
using toolkit::SystemColor;

constexpr Font kArial12Bold{"Arial", 12, true};
constexpr Font kSansSerif825Bold{"MS Sans Serif", 8.25, true};
constexpr Font kRounded12{"Arial Rounded MT Bold", 12, false};
constexpr Font kRounded12Bold{"Arial Rounded MT Bold", 12, true};
constexpr Font kRounded975Bold{"Arial Rounded MT Bold", 9.75, true};
constexpr Font kComic975Bold{"Comic Sans MS", 9.75, true};
constexpr Color kWhite = Color::fromRgb(0xFFFFFF);
constexpr Color kWorkspace = Color::fromSystem(SystemColor::AppWorkspace);
constexpr Color kHighlight = Color::fromSystem(SystemColor::Highlight);

// The tables keep one element to a few lines, as a designer's file would.
// clang-format off
// Buttons come in focus order: cmd1..cmd4, cmdView, cmdCont.
constexpr std::array kQuizElements{
    ElementDesign{.kind = Kind::Label, .name = "Label2", .caption = "Tarnwick Vevorodivo", .left = 1290, .top = 360,
                  .width = 4170, .height = 480, .font = {"Arial Rounded MT Bold", 18, true},
                  .fore = Color::fromRgb(0x0000FF), .align = Align::Right, .autoSize = true, .transparent = true,
                  .border = true},
    ElementDesign{.kind = Kind::Line, .name = "Line1", .left = 120, .top = 1080, .width = 6950, .height = 1080,
                  .fore = kWorkspace, .lineWidth = 4},
    ElementDesign{.kind = Kind::Label, .name = "lblQue", .left = 1680, .top = 1200, .width = 4980, .height = 885,
                  .font = kArial12Bold, .back = kWhite, .wrap = true, .field = "Question", .announced = true,
                  .announcedWith = "Label1 lblQueno Label3"},
    ElementDesign{.kind = Kind::Label, .name = "Label1", .caption = "Question", .left = 240, .top = 1320,
                  .width = 1215, .height = 255, .font = {"MS Sans Serif", 9.75, true}, .fore = kHighlight,
                  .align = Align::Right, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "lblScores", .caption = "SCORE CARD", .visible = false,
                  .left = 2160, .top = 1560, .width = 2295, .height = 495,
                  .font = {"Arial Rounded MT Bold", 14.25, true}, .transparent = true, .announced = true,
                  .announcedWith = "Label4 lblAttempt Label6 lblPassed Label7 lblFailed Label8 lblScore "
                                  "lblTF"},
    ElementDesign{.kind = Kind::Shape, .name = "Shape2", .left = 480, .top = 1590, .width = 975, .height = 375,
                  .fore = Color::fromSystem(SystemColor::ActiveTitle)},
    ElementDesign{.kind = Kind::Label, .name = "lblQueno", .caption = "1", .left = 600, .top = 1680, .width = 255,
                  .height = 255, .font = kSansSerif825Bold, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "Label3", .caption = "of 10", .left = 880, .top = 1680,
                  .width = 615, .height = 255, .font = kSansSerif825Bold, .transparent = true},
    ElementDesign{.kind = Kind::Line, .name = "Line3", .left = 120, .top = 2280, .width = 6950, .height = 2280,
                  .fore = kWorkspace, .lineWidth = 4},
    ElementDesign{.kind = Kind::Label, .name = "lblQno", .visible = false, .left = 480, .top = 2280, .width = 375,
                  .height = 495, .field = "Qno", .hiddenFromReaders = true},
    ElementDesign{.kind = Kind::Button, .name = "cmd1", .caption = "A", .left = 1680, .top = 2520, .width = 495,
                  .height = 375, .font = kSansSerif825Bold, .describedBy = "lblA1", .key = 'A'},
    ElementDesign{.kind = Kind::Label, .name = "lblA1", .left = 2400, .top = 2520, .width = 60, .height = 285,
                  .font = kArial12Bold, .autoSize = true, .transparent = true, .field = "Answer0"},
    ElementDesign{.kind = Kind::Label, .name = "Label4", .caption = "Questions Attempted :", .visible = false,
                  .left = 1350, .top = 2640, .width = 2655, .height = 375, .font = kRounded12, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "lblAttempt", .visible = false, .left = 4320, .top = 2640,
                  .width = 855, .height = 375, .font = kRounded12Bold, .align = Align::Right},
    ElementDesign{.kind = Kind::Button, .name = "cmd2", .caption = "B", .left = 1680, .top = 3120, .width = 495,
                  .height = 375, .font = kSansSerif825Bold, .describedBy = "lblA2", .key = 'B'},
    ElementDesign{.kind = Kind::Label, .name = "lblA2", .left = 2400, .top = 3120, .width = 60, .height = 285,
                  .font = kArial12Bold, .autoSize = true, .transparent = true, .field = "Answer1"},
    ElementDesign{.kind = Kind::Label, .name = "Label6", .caption = "Passed", .visible = false, .left = 1350,
                  .top = 3120, .width = 2655, .height = 375, .font = kRounded12, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "lblPassed", .visible = false, .left = 4320, .top = 3120,
                  .width = 855, .height = 375, .font = kRounded12Bold, .align = Align::Right},
    ElementDesign{.kind = Kind::Label, .name = "lblinfo",
                  .caption = "You have attempted all questions, Please wait....", .visible = false, .left = 480,
                  .top = 3240, .width = 5535, .height = 975, .font = {"OCRB", 14.25, false},
                  .align = Align::Center, .wrap = true, .transparent = true, .announced = true},
    ElementDesign{.kind = Kind::Button, .name = "cmd3", .caption = "C", .left = 1680, .top = 3840, .width = 495,
                  .height = 375, .font = kSansSerif825Bold, .describedBy = "lblA3", .key = 'C'},
    ElementDesign{.kind = Kind::Label, .name = "lblA3", .left = 2400, .top = 3840, .width = 60, .height = 285,
                  .font = kArial12Bold, .autoSize = true, .transparent = true, .field = "Answer2"},
    ElementDesign{.kind = Kind::Label, .name = "Label7", .caption = "Failed", .visible = false, .left = 1350,
                  .top = 3720, .width = 2655, .height = 375, .font = kRounded12, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "lblFailed", .visible = false, .left = 4320, .top = 3720,
                  .width = 855, .height = 375, .font = kRounded12Bold, .align = Align::Right},
    ElementDesign{.kind = Kind::Label, .name = "Label8", .caption = "Pass Percentage (%)", .visible = false,
                  .left = 1350, .top = 4200, .width = 2655, .height = 375, .font = kRounded12, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "lblScore", .visible = false, .left = 4320, .top = 4200,
                  .width = 855, .height = 375, .font = kRounded12Bold, .align = Align::Right},
    ElementDesign{.kind = Kind::Button, .name = "cmd4", .caption = "D", .left = 1680, .top = 4440, .width = 495,
                  .height = 375, .font = kSansSerif825Bold, .describedBy = "lblA4", .key = 'D'},
    ElementDesign{.kind = Kind::Label, .name = "lblA4", .left = 2400, .top = 4440, .width = 60, .height = 285,
                  .font = kArial12Bold, .autoSize = true, .transparent = true, .field = "Answer3"},
    ElementDesign{.kind = Kind::Line, .name = "Line2", .left = 120, .top = 5040, .width = 6950, .height = 5040,
                  .fore = kWorkspace, .lineWidth = 4},
    ElementDesign{.kind = Kind::Label, .name = "lblTF", .left = 240, .top = 5280, .width = 3855, .height = 615,
                  .font = {"Arial Rounded MT Bold", 14.25, true}, .fore = Color::fromRgb(0xFF0000), .back = kWhite,
                  .align = Align::Center, .wrap = true, .holdsFocus = true},
    ElementDesign{.kind = Kind::Label, .name = "lblCorrect", .caption = "Label3", .visible = false, .left = 360,
                  .top = 5280, .width = 1095, .height = 375, .field = "Correct", .hiddenFromReaders = true},
    // The window's frame lies over the labels next to it.
    ElementDesign{.kind = Kind::Shape, .name = "Shape1", .left = 120, .top = 120, .width = 6855, .height = 5895,
                  .fore = Color::fromRgb(0x808080), .lineWidth = 2},
    ElementDesign{.kind = Kind::Button, .name = "cmdView", .caption = "E&xit", .left = 6000, .top = 5400,
                  .width = 855, .height = 375, .font = kRounded975Bold, .pointer = Pointer::Hand},
    ElementDesign{.kind = Kind::Button, .name = "cmdCont", .caption = "Quit", .visible = false, .left = 5400,
                  .top = 5280, .width = 1455, .height = 495, .font = kRounded975Bold, .pointer = Pointer::Hand},
    ElementDesign{.kind = Kind::Timer, .name = "Next", .enabled = false, .interval = 1000},
    ElementDesign{.kind = Kind::Timer, .name = "ScoreCard", .enabled = false, .interval = 3000},
    ElementDesign{.kind = Kind::Data, .name = "Data1", .visible = false, .recordSource = "QA"},
};

constexpr FormDesign kQuiz{
    .name = "frmQuiz",
    .caption = "Kelvoran 2003",
    .width = 7140,
    .height = 6090,
    .back = kWhite,
    .elements = kQuizElements,
};

constexpr std::array kCreditsElements{
    ElementDesign{.kind = Kind::Frame, .name = "Frame1", .left = 0, .top = 0, .width = 9720, .height = 7410,
                  .back = Color::fromRgb(0xC0C0FF), .border = true},
    ElementDesign{.kind = Kind::Label, .name = "lblCompanyProduct", .caption = "Tarnwick Vevorodivo", .left = 1680,
                  .top = 360, .width = 4695, .height = 540, .font = {"Arial Rounded MT Bold", 20.25, true},
                  .autoSize = true, .transparent = true, .border = true},
    ElementDesign{.kind = Kind::Label, .name = "lblPlatform", .caption = "Kelvoran", .left = 3810, .top = 840,
                  .width = 2565, .height = 600, .font = {"Trebuchet MS", 24, true}, .fore = Color::fromRgb(0xC000C0),
                  .align = Align::Center, .autoSize = true, .transparent = true},
    ElementDesign{.kind = Kind::Line, .name = "Line1", .left = 3840, .top = 1440, .width = 6240, .height = 1440,
                  .fore = Color::fromSystem(SystemColor::ActiveBorder), .lineWidth = 2},
    ElementDesign{.kind = Kind::Label, .name = "lblCompany",
                  .caption = "Thank you for supporting my creation, Please if you have something you think can "
                             "assist me in my developments, Please contact me",
                  .left = 1800, .top = 1920, .width = 4335, .height = 1095, .font = {"Arial", 11.25, false},
                  .fore = kHighlight, .align = Align::Center, .wrap = true, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "Label3",
                  .caption = " I have delibelately put a first question for my own PUBLICITY that I am the "
                             "Developer of the Quiz.  And that makes the first 10 Points FREE. Everytime you start "
                             "the Quiz you will attempt that Question ",
                  .left = 2160, .top = 3000, .width = 3735, .height = 1335, .font = {"Arial", 8.25, true},
                  .align = Align::Center, .wrap = true, .transparent = true, .border = true},
    ElementDesign{.kind = Kind::Label, .name = "Label1",
                  .caption = "Tarnwick Vevorodivo\nThe Kelvoran quiz team\n\nQuestions, corrections and new "
                             "question banks are welcome on the project's issue tracker.",
                  .left = 2520, .top = 4680, .width = 2895, .height = 1935, .font = kComic975Bold,
                  .fore = kHighlight, .wrap = true, .transparent = true},
    ElementDesign{.kind = Kind::Label, .name = "Label2", .caption = "Write to us on the project page",
                  .left = 2520, .top = 6720, .width = 3495, .height = 375, .font = kComic975Bold,
                  .fore = kHighlight, .transparent = true},
    ElementDesign{.kind = Kind::Line, .name = "Line2", .left = 2520, .top = 7080, .width = 6000, .height = 7080,
                  .lineWidth = 2},
    ElementDesign{.kind = Kind::Shape, .name = "Shape1", .left = 90, .top = 75, .width = 7455, .height = 7290,
                  .lineWidth = 8, .invert = true},
    ElementDesign{.kind = Kind::Button, .name = "Command1", .caption = "OK", .left = 6840, .top = 6960,
                  .width = 500, .height = 300, .font = kSansSerif825Bold, .tooltip = "Quitting Kelvoran!!",
                  .pointer = Pointer::Hand},
};

constexpr FormDesign kCredits{
    .name = "Tarnwick",
    .caption = "Tarnwick Vevorodivo",
    .width = 7605,
    .height = 7410,
    .back = Color::fromSystem(SystemColor::TitleText),
    .titleBar = false,
    .showInTaskbar = false,
    .elements = kCreditsElements,
};

// clang-format on

}  // namespace

const toolkit::FormDesign& quizDesign() { return kQuiz; }
const toolkit::FormDesign& creditsDesign() { return kCredits; }

}  // namespace kelvoran::windows
