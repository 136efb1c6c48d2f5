// SPDX-License-Identifier: GPL-3.0-or-later
// OpenDocument texts (.odt): the body as the word processor shows it, with its lists and styles.
#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <set>

#include "formats/Formats.h"
#include "formats/documents/Build.h"
#include "formats/documents/Documents.h"
#include "formats/documents/List.h"
#include "formats/sheets/Workbook.h"

namespace kelvoran::formats::documents {

namespace {

using Token = QXmlStreamReader::TokenType;

// Turns the bytes of an .odt file into a Document by reading its XML parts as streams of tokens.
// The manifest comes first, to refuse encrypted files and to name embedded objects. StyleReader
// then fills one Styles from styles.xml and from the styles ahead of the body in content.xml. In
// the body, depth counters and stacks of lists, items and spans decide what a token means, and
// finished paragraphs and table rows go to a Builder. labelOf works out list numbers from the list
// styles and from Counts that several lists may share.
constexpr int kLevels = 10;  // the levels an OpenDocument list has

// Compares the local name alone, so the prefix a file gives a namespace does not matter. Elements
// of different namespaces with the same local name match alike, which is why isShape looks at the
// namespace too.
bool is(XmlPart& part, const char* name) { return part.xml().name() == QLatin1StringView(name); }

// An unset property means the style says nothing and whatever lies beneath shows through. A false
// or an empty colour is a statement and covers it. Without that difference a style could not undo
// its parent's bold.
struct TextProps {
    std::optional<bool> bold, italic, underline, hidden;
    std::optional<std::string> colour, highlight;

    // What `top` states wins and the rest stays, so callers must go from the most general style to
    // the most specific.
    void over(const TextProps& top) {
        const auto take = [](auto& mine, const auto& theirs) {
            if (theirs) mine = theirs;
        };
        take(bold, top.bold);
        take(italic, top.italic);
        take(underline, top.underline);
        take(hidden, top.hidden);
        take(colour, top.colour);
        take(highlight, top.highlight);
    }
};

void readTextProps(XmlPart& part, TextProps& p) {
    for (const QXmlStreamAttribute& a : part.xml().attributes()) {
        const auto name = a.name();
        const std::string value = toUtf8(a.value());
        if (name == QLatin1StringView("font-weight")) {
            // Weights come as a word or a number: "700" is bold, while "400" stores false and so
            // overrides a bold parent.
            p.bold = value == "bold" || numberIn(value, 0) >= 600;
        } else if (name == QLatin1StringView("font-style")) {
            p.italic = value == "italic" || value == "oblique";
        } else if (name == QLatin1StringView("text-underline-style")) {
            p.underline = value != "none";
        } else if (name == QLatin1StringView("color")) {
            // The window font colour, stored as an empty string, wins over a plain colour in
            // either order of the attributes: if it came first this test leaves it alone, and if
            // it comes later it overwrites.
            if (!p.colour) p.colour = colourOf(value, "000000");
        } else if (name == QLatin1StringView("use-window-font-color") && value == "true") {
            p.colour = "";
        } else if (name == QLatin1StringView("background-color")) {
            p.highlight = colourOf(value, "FFFFFF");
        } else if (name == QLatin1StringView("display")) {
            p.hidden = value == "none";
        }
    }
}

struct Style {
    std::string parent;
    std::string listStyle;  // a paragraph style's list
    TextProps text;
    std::string background;  // of a paragraph or a table cell
};

// With no attributes read, a level counts in plain decimals from 1. `shownLevels` is how many
// levels the label joins, its own included: 2 on the second level gives labels like "3.1".
struct ListLevel {
    Counting counting = Counting::Decimal;
    bool pairs = true;  // letters past z go on "aa", "ab"
    std::string prefix, suffix, bullet;
    long start = 1;
    int shownLevels = 1;
};
using ListStyle = std::array<ListLevel, kLevels>;

// An empty format means no number at all, and a format not listed here falls back to decimals.
Counting countingOf(const std::string& format) {
    if (format.empty()) return Counting::None;
    if (format == "a") return Counting::LowerLetter;
    if (format == "A") return Counting::UpperLetter;
    if (format == "i") return Counting::LowerRoman;
    if (format == "I") return Counting::UpperRoman;
    return Counting::Decimal;
}

// Filled by the style readers before the body is read, then only looked up. The maps keep their
// entries in place as they grow, which lets StyleReader hold a pointer to the style it is filling.
struct Styles {
    TextProps defaults;
    std::map<std::string, Style> paragraphs, texts, cells;
    std::map<std::string, ListStyle> lists;
    ListStyle outline = unnumbered();  // the numbering of headings by their outline level

    // A default ListLevel counts in decimals, so without this start a document that defines no
    // outline numbering would show numbers on its headings.
    static ListStyle unnumbered() {
        ListStyle none;
        for (ListLevel& level : none) level.counting = Counting::None;
        return none;
    }

    // Null for a family that is not kept, such as graphics; StyleReader then passes over the
    // contents of that style.
    std::map<std::string, Style>* family(const std::string& name) {
        if (name == "paragraph") return &paragraphs;
        if (name == "text") return &texts;
        if (name == "table-cell") return &cells;
        return nullptr;
    }

    // The text properties of a style and those it is based on, cut at a loop.
    TextProps resolved(const std::map<std::string, Style>& styles, const std::string& name) const {
        // Gathers the style and its ancestors, nearest first. A name seen before, a name with no
        // style, or a chain at its longest ends the walk. The document's defaults are not
        // included; the caller lays them underneath.
        std::vector<const Style*> chain;
        std::set<std::string> seen;
        for (std::string at = name; !at.empty() && chain.size() < kLongestChain && seen.insert(at).second;) {
            const auto found = styles.find(at);
            if (found == styles.end()) break;
            chain.push_back(&found->second);
            at = found->second.parent;
        }
        TextProps p;
        // Applied from the farthest ancestor down, so the style itself has the last word: bold
        // false over a bold parent gives false.
        for (auto s = chain.rbegin(); s != chain.rend(); ++s) p.over((*s)->text);
        return p;
    }

    // The nearest style in the chain that names a list decides; an empty name means that none
    // does.
    std::string listStyleOf(const std::string& paragraph) const {
        std::set<std::string> seen;
        for (std::string at = paragraph; !at.empty() && seen.insert(at).second;) {
            const auto found = paragraphs.find(at);
            if (found == paragraphs.end()) break;
            if (!found->second.listStyle.empty()) return found->second.listStyle;
            at = found->second.parent;
        }
        return {};
    }
};

// Reads the styles of a part's section (common or automatic styles), token by token.
class StyleReader {
public:
    // Holds a reference and, while reading, pointers into its maps, so the Styles must outlive the
    // reader. Tokens have to come in document order, because the open style or list is remembered
    // from one call to the next.
    explicit StyleReader(Styles& styles) : m_styles(styles) {}

    // Takes the token when it belongs to a section of styles; false when it does not.
    bool take(XmlPart& part, Token token) {
        if (token == Token::StartElement && (is(part, "styles") || is(part, "automatic-styles"))) {
            m_in = true;
            return true;
        }
        // Outside a section the token is left to the caller. Inside one every token is taken, even
        // those that change nothing.
        if (!m_in) return false;
        if (token == Token::EndElement && (is(part, "styles") || is(part, "automatic-styles"))) {
            m_in = false;
            m_style = nullptr;
            m_list = nullptr;
            return true;
        }
        if (token == Token::StartElement) {
            if (is(part, "default-style")) {
                m_style = nullptr;
                // Only the paragraph family's defaults are kept, as they lie under every look the
                // body builds.
                m_defaults = part.attribute("family") == "paragraph";
            } else if (is(part, "style")) {
                auto* family = m_styles.family(part.attribute("family"));
                // Looking the name up creates the entry, which is then overwritten, so a later
                // definition of the same name replaces the earlier one whole.
                m_style = family ? &(*family)[part.attribute("name")] : nullptr;
                if (m_style) {
                    *m_style = Style{part.attribute("parent-style-name"), part.attribute("list-style-name"), {}, {}};
                }
            } else if (is(part, "text-properties")) {
                // At most one of the two targets is set within a style, and between styles neither
                // is, so the text properties of a list level are passed over.
                if (m_style) readTextProps(part, m_style->text);
                if (m_defaults) readTextProps(part, m_styles.defaults);
            } else if ((is(part, "paragraph-properties") || is(part, "table-cell-properties")) && m_style) {
                m_style->background = colourOf(part.attribute("background-color"), "FFFFFF");
            } else if (is(part, "list-style") || is(part, "outline-style")) {
                // The outline begins again without numbers and a named list with decimal levels;
                // the level elements that follow replace only the levels they describe.
                m_list = is(part, "outline-style") ? &m_styles.outline : &m_styles.lists[part.attribute("name")];
                *m_list = is(part, "outline-style") ? Styles::unnumbered() : ListStyle{};
            } else if (m_list && (is(part, "list-level-style-number") || is(part, "outline-level-style") ||
                                  is(part, "list-level-style-bullet") || is(part, "list-level-style-image"))) {
                // Levels are numbered from 1 in the file and from 0 in the array: "3" goes to
                // index 2. Clamping keeps a number out of range from reaching past the ten levels.
                const long at = std::clamp(numberIn(part.attribute("level"), 1), 1L, long{kLevels}) - 1;
                ListLevel& level = (*m_list)[static_cast<std::size_t>(at)];
                level = ListLevel{};
                level.prefix = part.attribute("num-prefix");
                level.suffix = part.attribute("num-suffix");
                if (is(part, "list-level-style-number") || is(part, "outline-level-style")) {
                    level.counting = countingOf(part.attribute("num-format"));
                    level.pairs = part.attribute("num-letter-sync") != "true";
                    level.start = std::clamp(numberIn(part.attribute("start-value"), 1), 0L, kLargestStart);
                    level.shownLevels =
                        static_cast<int>(std::clamp(numberIn(part.attribute("display-levels"), 1), 1L, long{kLevels}));
                } else {
                    level.counting = Counting::Bullet;
                    level.bullet =
                        is(part, "list-level-style-image") ? "\u2022" : shownBullet(part.attribute("bullet-char"));
                }
            }
        } else if (token == Token::EndElement) {
            if (is(part, "style") || is(part, "default-style")) {
                m_style = nullptr;
                m_defaults = false;
            }
            if (is(part, "list-style") || is(part, "outline-style")) m_list = nullptr;
        }
        return true;
    }

private:
    Styles& m_styles;
    bool m_in = false;
    bool m_defaults = false;
    Style* m_style = nullptr;
    ListStyle* m_list = nullptr;
};

// The counts of one list, which a later list may continue.
struct Counts {
    // `used` tells a count that goes on from one that must begin again at its level's start value.
    // Clearing it is enough, as the old number is then no longer read.
    std::array<long, kLevels> count{};
    std::array<bool, kLevels> used{};
};

// Counts one item at level `at`, which must lie from 0 to 9, and returns its label. Each call
// moves the count on, so it has to be made exactly once for an item, in document order.
std::string labelOf(const ListLevel* levels, Counts& counts, int at, std::optional<long> startHere) {
    const auto l = static_cast<std::size_t>(at);
    const ListLevel& level = levels[l];
    // A start given on the item itself wins; otherwise the count goes one up, or begins at the
    // level's start value.
    counts.count[l] = startHere ? *startHere : counts.used[l] ? counts.count[l] + 1 : level.start;
    counts.used[l] = true;
    // A new item closes the deeper levels: after 2.1 and 2.2 comes 3, and the next item below it
    // is 3.1 again.
    for (std::size_t k = l + 1; k < kLevels; ++k) counts.used[k] = false;
    // LibreOffice writes a bullet's character as its suffix too, and shows the bullet alone.
    if (level.counting == Counting::Bullet) return level.bullet;
    if (level.counting == Counting::None) return level.prefix + level.suffix;
    std::string numbers;
    // With `at` 2 and two shown levels, the loop joins levels 1 and 2 and leaves out level 0. The
    // lower bound of 0 covers a style that asks for more levels than there are above.
    for (int k = std::max(0, at - level.shownLevels + 1); k <= at; ++k) {
        const auto ku = static_cast<std::size_t>(k);
        if (!numbers.empty()) numbers += '.';
        // An outer level that has had no item yet shows its start value, so a list that begins on
        // its second level can read "1.1".
        numbers +=
            counted(counts.used[ku] ? counts.count[ku] : levels[ku].start, levels[ku].counting, levels[ku].pairs);
    }
    return level.prefix + numbers + level.suffix;
}

// What the archive's manifest says of each part: its media type; and whether it is encrypted.
struct Manifest {
    std::map<std::string, std::string> types;
    bool encrypted = false;
};

Manifest manifestOf(const ZipArchive& zip) {
    Manifest m;
    // A missing manifest is no error: there are then no media types, and the document counts as
    // not encrypted.
    if (!zip.has("META-INF/manifest.xml")) return m;
    XmlPart part(zip, "META-INF/manifest.xml");
    while (part.next() != Token::Invalid) {
        if (!part.xml().isStartElement()) continue;
        if (is(part, "file-entry")) m.types[part.attribute("full-path")] = part.attribute("media-type");
        if (is(part, "encryption-data")) m.encrypted = true;
    }
    return m;
}

// What an embedded object is, by the media type its manifest gives it.
std::string objectNamed(const Manifest& manifest, std::string href) {
    while (href.starts_with("./")) href.erase(0, 2);
    // An object is a folder in the archive, listed with a slash at its end: "./Object 1" is looked
    // up as "Object 1/" first and without the slash after that.
    auto found = manifest.types.find(href + "/");
    if (found == manifest.types.end()) found = manifest.types.find(href);
    const std::string type = found == manifest.types.end() ? "" : found->second;
    if (type.find("formula") != std::string::npos) return "an equation";
    if (type.find("chart") != std::string::npos) return "a chart";
    return "an embedded object (" + (href.empty() ? std::string("no name") : href) + ")";
}

bool leftOut(XmlPart& part) {
    // Elements whose whole content is passed over. Some hold text that is not part of the running
    // body, such as deleted passages under tracked changes, notes and comments. "number" holds a
    // label stored in the file, which would double the one labelOf works out.
    static constexpr std::array<const char*, 15> kNames{"tracked-changes",
                                                        "ruby-text",
                                                        "note",
                                                        "annotation",
                                                        "sequence-decls",
                                                        "variable-decls",
                                                        "user-field-decls",
                                                        "number",
                                                        "index-title-template",
                                                        "table-of-content-source",
                                                        "alphabetical-index-source",
                                                        "illustration-index-source",
                                                        "custom-shape",
                                                        "forms",
                                                        "table-columns"};
    for (const char* name : kNames)
        if (is(part, name)) return true;
    return false;
}

// Drawn shapes: layout, whatever text they hold.
bool isShape(XmlPart& part) {
    // Names such as "line" and "path" are too common to go by alone, so the drawing namespace must
    // match as well.
    static constexpr std::array<const char*, 9> kNames{"line",     "rect",    "g",    "ellipse", "connector",
                                                       "polyline", "polygon", "path", "circle"};
    for (const char* name : kNames)
        if (is(part, name)) return part.xml().namespaceUri().endsWith(QLatin1StringView(":drawing:1.0"));
    return false;
}

// One open list on the stack. `counts` points into the reader's store of counts and is shared by
// nested lists and by later lists that continue this one.
struct List {
    std::string style;
    Counts* counts = nullptr;
};

// One open item on the stack. `labelled` is set by its first paragraph, so further paragraphs of
// the item get no label and do not move the count.
struct Item {
    bool header = false;
    bool labelled = false;
    std::optional<long> start;
};

}  // namespace

// Refuses what cannot be read before any text is touched: another container, a broken archive, an
// encrypted document, a missing body. After that, styles.xml is read before content.xml, because a
// style in the body's part may name a parent among the common styles.
std::expected<Document, std::string> readOdtDocument(std::string_view bytes) {
    if (containerOf(bytes) != Container::Odt)
        return std::unexpected("the file is not an .odt document: it is " + whatItIs(bytes));
    auto zip = ZipArchive::open(bytes);
    if (!zip) return std::unexpected(zip.error());
    const Manifest manifest = manifestOf(*zip);
    if (manifest.encrypted)
        return std::unexpected(
            std::string("the document is protected by a password; save it without one and import it again"));
    if (!zip->has("content.xml"))
        return std::unexpected(std::string("the document has no content.xml; is it damaged?"));

    Styles styles;
    if (zip->has("styles.xml")) {
        // The common styles only: the automatic ones there are the headers' and footers'.
        XmlPart part(*zip, "styles.xml");
        StyleReader reader(styles);
        // The depth inside a section being passed over. Each start tag in it adds one and each end
        // tag takes one away, so at 0 the section is closed and tokens go to the style reader
        // again.
        int automatic = 0;
        while (true) {
            const Token token = part.next();
            if (token == Token::Invalid) break;
            if (token == Token::StartElement &&
                (automatic > 0 || is(part, "automatic-styles") || is(part, "master-styles"))) {
                ++automatic;
                continue;
            }
            if (token == Token::EndElement && automatic > 0) {
                --automatic;
                continue;
            }
            if (automatic == 0) reader.take(part, token);
        }
        if (!part.error().empty()) return std::unexpected(ofDocument(part.error()));
    }

    Builder builder;
    XmlPart part(*zip, "content.xml");
    StyleReader styleReader(styles);
    // A deque leaves its elements where they are when one is added at the end. The lists and both
    // maps below point into it, and a vector would leave those pointers dangling as it grew.
    std::deque<Counts> allCounts;
    std::map<std::string, Counts*> listsById, lastByStyle;
    // Headings outside lists share one set of counts through the whole document.
    Counts outlineCounts;
    std::vector<List> lists;
    std::vector<Item> items;
    // The depth inside an element left out, 0 when there is none. `graphic` below works the same
    // way for frames.
    int skip = 0;
    bool inBody = false;
    // 0 outside a paragraph, 1 directly in it, and more inside elements nested in it.
    int inParagraph = 0;
    Paragraph paragraph;
    std::string paragraphStyle;
    std::vector<std::string> spans;
    Look look;
    bool hidden = false;
    int graphic = 0;
    std::string needs;
    // The depth of nested tables. Only the outermost one forms rows and cells; paragraphs of a
    // table inside it join the cell they stand in.
    int tables = 0;
    bool firstRow = false;
    TableRow row;
    std::vector<Paragraph> cell;
    std::string cellShade;
    long cellRepeats = 1;

    // Builds the look afresh from the defaults, the paragraph's style and the open spans,
    // outermost first. Closing a span therefore needs only a pop and another call. `hidden` is
    // renewed together with the look and has to be, since it decides whether text is taken.
    const auto newLook = [&] {
        TextProps p = styles.defaults;
        p.over(styles.resolved(styles.paragraphs, paragraphStyle));
        for (const std::string& s : spans) p.over(styles.resolved(styles.texts, s));
        hidden = p.hidden.value_or(false);
        look = Look{p.bold.value_or(false), p.italic.value_or(false), p.underline.value_or(false),
                    p.colour.value_or(""), p.highlight.value_or("")};
    };

    while (builder.error().empty()) {
        const Token token = part.next();
        if (token == Token::Invalid) break;
        if (!inBody) {
            // An OpenDocument file puts its automatic styles ahead of the body, so they are all
            // known when the first paragraph asks for them.
            if (styleReader.take(part, token)) continue;
            if (token == Token::StartElement && is(part, "text")) inBody = true;
            continue;
        }
        if (token == Token::StartElement) {
            if (skip > 0) {
                ++skip;
                continue;
            }
            if (graphic > 0) {
                ++graphic;
                // The first picture or object in the frame gives the name. An embedded object is
                // usually followed by a picture of itself, and the test for an empty name keeps
                // that picture from taking its place.
                if (needs.empty() && is(part, "image")) {
                    std::string href = part.attribute("href");
                    const auto slash = href.rfind('/');
                    if (slash != std::string::npos) href.erase(0, slash + 1);
                    needs = "a picture (" + (href.empty() ? std::string("no name") : href) + ")";
                } else if (needs.empty() && (is(part, "object") || is(part, "object-ole"))) {
                    needs = objectNamed(manifest, part.attribute("href"));
                }
                continue;
            }
            if (leftOut(part) || isShape(part)) {
                // The element is not counted in `inParagraph`. Its end tag brings `skip` back to 0
                // and goes no further, so the paragraph's depth stays in balance.
                skip = 1;
            } else if (is(part, "frame")) {
                graphic = 1;
                needs.clear();
            } else if (is(part, "list")) {
                List list{part.attribute("style-name"), nullptr};
                // Only an outermost list chooses its counts: those of the list it names, if that
                // one was seen; else those of the last list in the same style, when it asks to
                // continue; else a fresh set.
                if (lists.empty()) {
                    const std::string id = part.attribute("id");
                    const std::string continues = part.attribute("continue-list");
                    if (const auto found = listsById.find(continues); !continues.empty() && found != listsById.end()) {
                        list.counts = found->second;
                    } else if (const auto last = lastByStyle.find(list.style);
                               part.attribute("continue-numbering") == "true" && last != lastByStyle.end()) {
                        list.counts = last->second;
                    } else {
                        list.counts = &allCounts.emplace_back();
                    }
                    if (!id.empty()) listsById[id] = list.counts;
                    // Recorded for a continued list too, so a third list can go on from the
                    // second.
                    lastByStyle[list.style] = list.counts;
                } else {
                    // Nested lists share one set of counts, which lets labelOf join outer numbers
                    // and restart inner ones. A nested list without a style takes its parent's.
                    list.counts = lists.back().counts;
                    if (list.style.empty()) list.style = lists.back().style;
                }
                lists.push_back(list);
            } else if (!lists.empty() && (is(part, "list-item") || is(part, "list-header"))) {
                Item item;
                item.header = is(part, "list-header");
                if (const std::string s = part.attribute("start-value"); !s.empty())
                    item.start = std::clamp(numberIn(s, 1), 0L, kLargestStart);
                items.push_back(item);
            } else if (is(part, "table")) {
                if (++tables == 1) firstRow = true;
            } else if (tables == 1 && is(part, "table-row")) {
                row = TableRow{};
            } else if (tables == 1 && (is(part, "table-cell") || is(part, "covered-table-cell"))) {
                cell.clear();
                // A cell may stand for several equal columns. Covered cells are read as well, so
                // the cells after them keep their column. The limit of 64 bounds the copies one
                // attribute can ask for.
                cellRepeats = std::clamp(numberIn(part.attribute("number-columns-repeated"), 1), 1L, 64L);
                const auto found = styles.cells.find(part.attribute("style-name"));
                cellShade = found == styles.cells.end() ? std::string() : found->second.background;
            } else if (inParagraph == 0 && (is(part, "p") || is(part, "h"))) {
                inParagraph = 1;
                paragraph = Paragraph{};
                paragraph.line = builder.nextLine();
                paragraphStyle = part.attribute("style-name");
                spans.clear();
                newLook();
                if (!items.empty() && !items.back().labelled) {
                    // Set before the style is looked up, so an item's first paragraph uses up the
                    // label even when it is a header or no list style is found.
                    items.back().labelled = true;
                    const std::string styleName =
                        !lists.back().style.empty() ? lists.back().style : styles.listStyleOf(paragraphStyle);
                    const auto style = styles.lists.find(styleName);
                    if (!items.back().header && style != styles.lists.end()) {
                        // The nesting depth gives the level: one open list is level 0. Deeper
                        // nesting than the style knows stays on the last level.
                        const int level = std::min(static_cast<int>(lists.size()) - 1, kLevels - 1);
                        paragraph.level = level;
                        paragraph.label =
                            labelOf(style->second.data(), *lists.back().counts, level, items.back().start);
                    }
                } else if (items.empty() && is(part, "h")) {
                    const int level =
                        static_cast<int>(std::clamp(numberIn(part.attribute("outline-level"), 1), 1L, long{kLevels})) -
                        1;
                    paragraph.level = level;
                    // The count moves on even when the outline is unnumbered; the label is then
                    // only the level's prefix and suffix.
                    paragraph.label = labelOf(styles.outline.data(), outlineCounts, level, std::nullopt);
                }
            } else if (inParagraph > 0) {
                ++inParagraph;
                if (is(part, "span") || is(part, "a")) {
                    // A link without a style is pushed as well, because its end tag pops one
                    // entry.
                    spans.push_back(part.attribute("style-name"));
                    newLook();
                } else if (!hidden && is(part, "s")) {
                    // Runs of spaces, tabs and line breaks are elements without text, so their
                    // characters are made here. The limit of 1000 keeps a huge count in the file
                    // from filling memory.
                    builder.append(
                        paragraph,
                        std::string(static_cast<std::size_t>(std::clamp(numberIn(part.attribute("c"), 1), 1L, 1000L)),
                                    ' '),
                        look);
                } else if (!hidden && is(part, "tab")) {
                    builder.append(paragraph, " ", look);
                } else if (!hidden && is(part, "line-break")) {
                    builder.append(paragraph, "\n", look);
                }
            }
        } else if (token == Token::EndElement) {
            if (skip > 0) {
                --skip;
                continue;
            }
            if (graphic > 0) {
                // The first frame that yields a name decides what the paragraph needs. A frame
                // with only a text box leaves it empty, so a later picture can still fill it.
                // Outside a paragraph the name is dropped.
                if (--graphic == 0 && inParagraph > 0 && paragraph.needs.empty()) paragraph.needs = needs;
                continue;
            }
            if (inParagraph > 1) {
                --inParagraph;
                if ((is(part, "span") || is(part, "a")) && !spans.empty()) {
                    spans.pop_back();
                    newLook();
                }
            } else if (inParagraph == 1) {
                inParagraph = 0;
                const auto found = styles.paragraphs.find(paragraphStyle);
                const std::string shade = found != styles.paragraphs.end() && !found->second.background.empty()
                                              ? found->second.background
                                              : cellShade;
                if (!shade.empty())
                    for (Span& s : paragraph.spans)
                        if (s.look.highlight.empty()) s.look.highlight = shade;
                if (tables == 0) {
                    if (!builder.add(std::move(paragraph))) break;
                } else {
                    cell.push_back(std::move(paragraph));
                }
            } else if (is(part, "list") && !lists.empty()) {
                lists.pop_back();
            } else if ((is(part, "list-item") || is(part, "list-header")) && !items.empty()) {
                items.pop_back();
            } else if (tables == 1 && (is(part, "table-cell") || is(part, "covered-table-cell"))) {
                // The cell is copied and not moved, as a repeated one is needed more than once.
                for (long k = 0; k < cellRepeats; ++k) row.cells.push_back(cell);
                cell.clear();
            } else if (tables == 1 && is(part, "table-row")) {
                // The row takes the line of its first cell that holds a paragraph; 0 means none
                // has been found, and a row of empty cells takes the next line below.
                for (const auto& c : row.cells)
                    if (!c.empty() && row.line == 0) row.line = c.front().line;
                if (row.line == 0) row.line = builder.nextLine();
                row.firstOfTable = firstRow;
                firstRow = false;
                if (!builder.add(std::move(row))) break;
            } else if (is(part, "table") && tables > 0) {
                --tables;
            } else if (is(part, "text")) {
                inBody = false;
            }
        } else if (token == Token::Characters && inParagraph > 0 && skip == 0 && graphic == 0 && !hidden) {
            // Text between paragraphs, such as the indentation of the XML, never gets here, nor
            // does text in frames, skipped elements or hidden spans.
            builder.append(paragraph, toUtf8(part.xml().text()), look);
        }
    }
    // An error from the builder also ends the loop, so it is asked for first.
    if (!builder.error().empty()) return std::unexpected(builder.error());
    // The token that ends the loop is the same for a finished part and a broken one; only the
    // part's error tells them apart.
    if (!part.error().empty()) return std::unexpected(ofDocument(part.error()));
    return builder.take();
}

}  // namespace kelvoran::formats::documents

namespace kelvoran::formats {

// A failed read is handed on as it is, error and all, to the step that looks for questions.
Reading readOdt(std::string_view bytes) { return readDocumentQuestions(documents::readOdtDocument(bytes)); }

}  // namespace kelvoran::formats
