// SPDX-License-Identifier: GPL-3.0-or-later
// The stored design of a form: one row per element, plain data with no behaviour.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvoran::toolkit {

enum class Kind : std::uint8_t { Label, Button, Shape, Line, Timer, Data, Frame };

// Colour roles of the desktop's palette, resolved by the backend that draws.
enum class SystemColor : std::uint8_t {
    ButtonText,
    ButtonFace,
    Highlight,
    AppWorkspace,
    ActiveTitle,
    ActiveBorder,
    TitleText,
    WindowText,
};

struct Color {
    enum class Source : std::uint8_t { Unset, Rgb, System };
    Source source = Source::Unset;
    std::uint32_t rgb = 0;  // 0xRRGGBB when source is Rgb
    SystemColor system = SystemColor::ButtonText;

    static constexpr Color fromRgb(std::uint32_t value) { return {Source::Rgb, value, {}}; }
    static constexpr Color fromSystem(SystemColor role) { return {Source::System, 0, role}; }
    constexpr bool isSet() const { return source != Source::Unset; }
};

enum class Align : std::uint8_t { Left, Right, Center };
enum class Pointer : std::uint8_t { Default, Hand };

struct Font {
    std::string_view family = {};  // the design's name; the backend maps it to an installed face
    double points = 0;             // 0: the backend's default font
    bool bold = false;
};

struct ElementDesign {
    Kind kind = Kind::Label;
    std::string_view name = {};
    std::string_view caption = {};  // buttons, labels, frames; empty for the rest
    bool visible = true;
    bool enabled = true;
    // Place and size in twips. A line runs from (left, top) to (width, height) read as x2, y2.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Font font = {};
    Color fore = {};
    Color back = {};
    Align align = Align::Left;
    bool autoSize = false;
    bool wrap = false;
    bool transparent = false;
    bool border = false;          // a single border around a label or frame
    int lineWidth = 1;            // pixels, for lines and shape outlines
    bool invert = false;          // shape outline drawn by inverting what lies beneath
    std::string_view field = {};  // a label bound to this field of the form's data control
    int interval = 0;             // timers, in milliseconds
    std::string_view tooltip = {};
    Pointer pointer = Pointer::Default;
    std::string_view recordSource = {};  // data control: table or view
    // For screen readers: a button's description is the text of this label; an announced label
    // is told to them when it appears or shows a new text: its text, then the texts of the
    // labels that `announcedWith` names (blank-separated, in order).
    std::string_view describedBy = {};
    bool announced = false;
    std::string_view announcedWith = {};
    // A label that holds the keyboard focus while the button that had it is disabled, so that
    // a key cannot press another button meanwhile and a screen reader reads this label.
    bool holdsFocus = false;
    // A label that holds data, never text to read: kept from screen readers and every other
    // accessibility tool.
    bool hiddenFromReaders = false;
    // A button that this letter key presses too (in either case, without Alt or Ctrl); 0: none.
    char key = 0;
};

struct FormDesign {
    std::string_view name = {};
    std::string_view caption = {};
    int width = 0;   // client area, twips
    int height = 0;  // client area, twips
    Color back = {};
    bool titleBar = true;  // false: no border, no title bar
    bool showInTaskbar = true;
    std::span<const ElementDesign> elements;
};

// 15 twips to a logical pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
constexpr int twipsToPixels(int twips) { return twips / kTwipsPerPixel; }

}  // namespace kelvoran::toolkit
