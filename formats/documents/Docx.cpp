// SPDX-License-Identifier: GPL-3.0-or-later
// Word documents (.docx): the body as Word shows it, with the numbering and styles it names.
#include <algorithm>
#include <array>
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

// Turns the bytes of a .docx into a Document in one forward pass over the body. Styles and
// numbering are read into tables first, since the body names them by id. The pass keeps its place
// in flags and depth counters, works out each run's look from defaults, paragraph style, character
// style and its own properties, and hands finished paragraphs and rows to a Builder. List labels
// are counted as paragraphs end, so each must be taken once and in body order. Errors in styles,
// numbering, body or Builder go back to the caller.
constexpr int kLevels = 9;  // the levels a Word list has

// name() is the local name, without its prefix, so elements of different vocabularies with one
// local name look alike here: the "t" of an equation matches as the "t" of a run does. Where that
// matters, the callers go by depth or skip the subtree.
bool is(XmlPart& part, const char* name) { return part.xml().name() == QLatin1StringView(name); }

// The result indexes arrays of kLevels, so it is held to 0..8: "12" gives 8, while a negative or
// unreadable value gives 0.
int levelOf(const std::string& s) { return static_cast<int>(std::clamp(numberIn(s, 0), 0L, long{kLevels - 1})); }

// An on/off property: on unless its value says off.
bool on(XmlPart& part) {
    // An empty value counts as on.
    const std::string v = part.attribute("val");
    return v != "0" && v != "false" && v != "off";
}

// Run properties as one level of styles sets them; unset ones come from the level below.
struct RunProps {
    // An empty optional means "not set here", which differs from false or "": a run that sets bold
    // off must win over a bold style, and the automatic colour over a red one.
    std::optional<bool> bold, italic, underline, hidden;
    std::optional<std::string> colour, highlight, shading;
    std::string style;  // a run's character style

    // Lays `top` over this, taking just what `top` sets, so layers are applied from the lowest up.
    // `style` is not merged: it names a layer and is no property of the look.
    void over(const RunProps& top) {
        const auto take = [](auto& mine, const auto& theirs) {
            if (theirs) mine = theirs;
        };
        take(bold, top.bold);
        take(italic, top.italic);
        take(underline, top.underline);
        take(hidden, top.hidden);
        take(colour, top.colour);
        take(highlight, top.highlight);
        take(shading, top.shading);
    }

    Look look() const {
        Look l;
        l.bold = bold.value_or(false);
        l.italic = italic.value_or(false);
        l.underline = underline.value_or(false);
        l.colour = colour.value_or("");
        l.highlight = highlight.value_or("");
        // A highlight wins over shading. One that is set but shows no colour is empty too and lets
        // the shading through.
        if (l.highlight.empty()) l.highlight = shading.value_or("");
        return l;
    }
};

// Reads the rPr element the part is at, to its end.
RunProps readRunProps(XmlPart& part) {
    // The caller has already taken the start of rPr, so depth begins at 1 and its children sit at
    // 2. Deeper elements are passed over, such as the former properties inside an rPrChange. The
    // loop also takes the end of rPr, so callers must not wait for it or count it.
    RunProps p;
    for (int depth = 1; depth > 0;) {
        const Token token = part.next();
        if (token == Token::Invalid) break;
        if (token == Token::EndElement) --depth;
        if (token != Token::StartElement || ++depth != 2) continue;
        if (is(part, "b")) {
            p.bold = on(part);
        } else if (is(part, "i")) {
            p.italic = on(part);
        } else if (is(part, "u")) {
            p.underline = part.attribute("val") != "none";
        } else if (is(part, "vanish")) {
            p.hidden = on(part);
        } else if (is(part, "color")) {
            // Black text is stored as "", the same as the automatic colour. White shading below is
            // treated alike, whereas a highlight keeps black and white.
            p.colour = colourOf(part.attribute("val"), "000000");
        } else if (is(part, "highlight")) {
            p.highlight = colourOf(part.attribute("val"));
        } else if (is(part, "shd")) {
            p.shading = colourOf(part.attribute("fill"), "FFFFFF");
        } else if (is(part, "rStyle")) {
            p.style = part.attribute("val");
        }
    }
    return p;
}

// A style as written, before inheritance: `numId` and `level` come from its numPr, and an empty
// `level` means the style names none.
struct Style {
    std::string basedOn;
    RunProps run;
    std::string numId;
    std::optional<int> level;
};

// `byId` holds the styles unresolved; `chain` gives the order in which to lay them over one
// another. `defaults` is in no chain and has to be applied beneath it.
struct Styles {
    RunProps defaults;
    std::map<std::string, Style> byId;
    std::string defaultParagraph;

    // The chain of styles from the root to `id`, cut at a loop.
    std::vector<const Style*> chain(const std::string& id) const {
        std::vector<const Style*> out;
        std::set<std::string> seen;
        // The walk goes from `id` up through basedOn, and each style found is put in front, so the
        // root comes first. It ends at an unknown id, after kLongestChain styles, or on meeting an
        // id again: with A based on B and B based on A, the chain of A is B, A.
        for (std::string at = id; !at.empty() && out.size() < kLongestChain && seen.insert(at).second;) {
            const auto found = byId.find(at);
            if (found == byId.end()) break;
            out.insert(out.begin(), &found->second);
            at = found->second.basedOn;
        }
        return out;
    }
};

// A package without this part gives empty styles and no error. `depth` counts the open elements,
// and properties are taken by their distance from `styleDepth`, so that the pPr of a table part
// inside a style is not read as the style's own.
std::expected<Styles, std::string> stylesOf(const ZipArchive& zip, const std::string& path) {
    Styles styles;
    if (path.empty() || !zip.has(path)) return styles;
    XmlPart part(zip, path);
    int depth = 0;
    int styleDepth = -1;  // the depth of the style being read
    bool inDefaults = false, inStylePPr = false, inNumPr = false;
    Style* style = nullptr;
    while (true) {
        const Token token = part.next();
        if (token == Token::Invalid) break;
        if (token == Token::StartElement) {
            // The run properties of the defaults and of a style itself (a style's paragraph mark
            // and its table parts have theirs too, which are no run's).
            if (is(part, "rPr") && (inDefaults || (style && depth == styleDepth))) {
                (inDefaults ? styles.defaults : style->run) = readRunProps(part);
                // readRunProps has taken the end of rPr as well, so `depth` must not be raised for
                // it.
                continue;
            }
            ++depth;
            if (is(part, "rPrDefault")) {
                inDefaults = true;
            } else if (is(part, "style")) {
                // A std::map keeps its entries in place, so `style` stays valid while others are
                // added. A repeated id goes on filling the same entry.
                style = &styles.byId[part.attribute("styleId")];
                styleDepth = depth;
                const std::string isDefault = part.attribute("default");
                if (part.attribute("type") == "paragraph" && (isDefault == "1" || isDefault == "true"))
                    styles.defaultParagraph = part.attribute("styleId");
            } else if (style && depth == styleDepth + 1 && is(part, "basedOn")) {
                style->basedOn = part.attribute("val");
            } else if (style && depth == styleDepth + 1 && is(part, "pPr")) {
                inStylePPr = true;
            } else if (inStylePPr && depth == styleDepth + 2 && is(part, "numPr")) {
                inNumPr = true;
            } else if (inNumPr && depth == styleDepth + 3 && is(part, "numId")) {
                style->numId = part.attribute("val");
            } else if (inNumPr && depth == styleDepth + 3 && is(part, "ilvl")) {
                style->level = levelOf(part.attribute("val"));
            }
        } else if (token == Token::EndElement) {
            // The end of an element is compared before `depth` is lowered, so it sees the same
            // depth as its start did.
            if (is(part, "rPrDefault")) inDefaults = false;
            if (style && depth == styleDepth + 2 && is(part, "numPr")) inNumPr = false;
            if (style && depth == styleDepth + 1 && is(part, "pPr")) inStylePPr = false;
            if (style && depth == styleDepth && is(part, "style")) style = nullptr;
            --depth;
        }
    }
    // The loop leaves on Invalid alone, so the part's error is what tells a broken part from one
    // read to its end.
    if (!part.error().empty()) return std::unexpected(ofDocument(part.error()));
    return styles;
}

// The defaults stand for whatever a definition leaves out: digits, counted from 1, with an empty
// label text.
struct Level {
    Counting counting = Counting::Decimal;
    std::string text;  // "%1.", "%1.%2)", or the bullet
    long start = 1;
    bool legal = false;  // the numbers of every level in digits
    std::string style;   // the paragraph style this level belongs to
};

// A paragraph names a num, and the num names an abstract list that holds the levels. Several nums
// may share one abstract list. `starts` holds only the levels a num overrides.
struct Numbering {
    std::map<std::string, std::array<Level, kLevels>> abstracts;
    struct Num {
        std::string abstract;
        std::array<std::optional<long>, kLevels> starts;
    };
    std::map<std::string, Num> nums;

    // The level of list `numId` that belongs to paragraph style `style`, as a style's list names no level.
    std::optional<int> levelOfStyle(const std::string& numId, const std::string& style) const {
        const auto num = nums.find(numId);
        if (num == nums.end()) return std::nullopt;
        const auto abstract = abstracts.find(num->second.abstract);
        if (abstract == abstracts.end()) return std::nullopt;
        // The lowest level that names the style wins.
        for (int l = 0; l < kLevels; ++l)
            if (abstract->second[static_cast<std::size_t>(l)].style == style) return l;
        return std::nullopt;
    }
};

Counting countingNamed(const std::string& name) {
    static const std::map<std::string, Counting> kNames{
        {"decimal", Counting::Decimal},         {"decimalZero", Counting::DecimalZero},
        {"lowerLetter", Counting::LowerLetter}, {"upperLetter", Counting::UpperLetter},
        {"lowerRoman", Counting::LowerRoman},   {"upperRoman", Counting::UpperRoman},
        {"bullet", Counting::Bullet},           {"none", Counting::None}};
    const auto found = kNames.find(name);
    // A format not in the table is counted in digits.
    return found == kNames.end() ? Counting::Decimal : found->second;
}

// Fills both tables in one pass, with pointers that are set only while their element is open; the
// map entries they point to do not move. Inside a num `abstract` is null, so a lvl in a
// lvlOverride is passed over and the override gives its startOverride alone.
std::expected<Numbering, std::string> numberingOf(const ZipArchive& zip, const std::string& path) {
    Numbering numbering;
    if (path.empty() || !zip.has(path)) return numbering;
    XmlPart part(zip, path);
    std::array<Level, kLevels>* abstract = nullptr;
    Level* level = nullptr;
    Numbering::Num* num = nullptr;
    int overridden = -1;
    while (true) {
        const Token token = part.next();
        if (token == Token::Invalid) break;
        if (token == Token::StartElement) {
            if (is(part, "abstractNum")) {
                abstract = &numbering.abstracts[part.attribute("abstractNumId")];
            } else if (abstract && is(part, "lvl")) {
                level = &(*abstract)[static_cast<std::size_t>(levelOf(part.attribute("ilvl")))];
            } else if (level && is(part, "start")) {
                // Held to 0..kLargestStart: "-5" gives 0 and an unreadable value gives 1.
                level->start = std::clamp(numberIn(part.attribute("val"), 1), 0L, kLargestStart);
            } else if (level && is(part, "numFmt")) {
                level->counting = countingNamed(part.attribute("val"));
            } else if (level && is(part, "lvlText")) {
                level->text = part.attribute("val");
            } else if (level && is(part, "isLgl")) {
                level->legal = on(part);
            } else if (level && is(part, "pStyle")) {
                level->style = part.attribute("val");
            } else if (is(part, "num")) {
                num = &numbering.nums[part.attribute("numId")];
            } else if (num && is(part, "abstractNumId")) {
                num->abstract = part.attribute("val");
            } else if (num && is(part, "lvlOverride")) {
                // Remembers which level the startOverride inside belongs to; -1 means no override
                // is open.
                overridden = levelOf(part.attribute("ilvl"));
            } else if (num && overridden >= 0 && is(part, "startOverride")) {
                num->starts[static_cast<std::size_t>(overridden)] =
                    std::clamp(numberIn(part.attribute("val"), 1), 0L, kLargestStart);
            }
        } else if (token == Token::EndElement) {
            if (is(part, "abstractNum")) abstract = nullptr;
            if (is(part, "lvl")) level = nullptr;
            if (is(part, "num")) num = nullptr;
            if (is(part, "lvlOverride")) overridden = -1;
        }
    }
    if (!part.error().empty()) return std::unexpected(ofDocument(part.error()));
    return numbering;
}

// The counts of the lists as the body goes: one set per abstract list, which every num of it
// continues, unless the num starts a level anew.
class Counter {
public:
    // Keeps a reference, so the Numbering must outlive the Counter.
    explicit Counter(const Numbering& numbering) : m_numbering(numbering) {}

    // The label of a paragraph of list `numId` at `level`, counted.
    std::string label(const std::string& numId, int level) {
        // A list or an abstract list that is not defined gives no label and counts nothing.
        const auto num = m_numbering.nums.find(numId);
        if (num == m_numbering.nums.end()) return {};
        const auto abstract = m_numbering.abstracts.find(num->second.abstract);
        if (abstract == m_numbering.abstracts.end()) return {};
        const auto& levels = abstract->second;
        State& state = m_states[num->second.abstract];
        // The num's own start for a level comes before the one of the abstract list.
        const auto start = [&](int l) {
            return num->second.starts[static_cast<std::size_t>(l)].value_or(levels[static_cast<std::size_t>(l)].start);
        };
        // On the first paragraph of a num, the levels it overrides are marked unused, so they
        // begin at its start. If one num has counted to 3, another num of the same abstract list
        // goes on with 4, or with 1 when it overrides the start with 1. Later paragraphs of that
        // num leave this alone.
        if (m_started.insert(numId).second)
            for (int l = 0; l < kLevels; ++l)
                if (num->second.starts[static_cast<std::size_t>(l)]) state.used[static_cast<std::size_t>(l)] = false;
        const auto at = static_cast<std::size_t>(level);
        // An unused level takes its start and a used one goes up by one. Marking the deeper levels
        // unused afterwards makes them begin again below each new number: 1, a, b, 2, a.
        state.count[at] = state.used[at] ? state.count[at] + 1 : start(level);
        state.used[at] = true;
        for (std::size_t l = at + 1; l < kLevels; ++l) state.used[l] = false;

        const Level& shown = levels[at];
        // A bullet is counted like the rest, but its text is shown without looking for
        // placeholders.
        if (shown.counting == Counting::Bullet) return shownBullet(shown.text);
        std::string label;
        const std::string& text = shown.text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // "%1" to "%9" stand for levels 0 to 8, in step with kLevels. At level 1, with counts
            // 2 and 3 in digits and lower letters, "%1.%2)" gives "2.c)", or "2.3)" when the level
            // is legal.
            if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
                const auto l = static_cast<std::size_t>(text[i + 1] - '1');
                ++i;
                // A level below the paragraph's own has no number yet, so its placeholder is
                // dropped.
                if (l > at) continue;
                // A higher level not yet counted shows its start without being marked used, so its
                // first real paragraph still takes that same number.
                const long n = state.used[l] ? state.count[l] : start(static_cast<int>(l));
                // A legal numbering shows every level's number in digits.
                label += counted(
                    n, shown.legal && levels[l].counting != Counting::None ? Counting::Decimal : levels[l].counting);
            } else {
                label += text[i];
            }
        }
        return label;
    }

private:
    // `count` means something only where `used` is true; a reset clears the flag and leaves the
    // old count behind.
    struct State {
        std::array<long, kLevels> count{};
        std::array<bool, kLevels> used{};
    };
    const Numbering& m_numbering;
    // Keyed by abstract list, so its nums share the counts, while `m_started` is keyed by num.
    std::map<std::string, State> m_states;
    std::set<std::string> m_started;
};

// Where the package's main document is, from its content types; empty when they name none.
std::expected<std::string, std::string> mainPart(const ZipArchive& zip) {
    // Going by the content type finds the main part whatever its name, for macro-enabled documents
    // too. Part names start with a slash and zip entries do not, so the slash is taken off. The
    // first match is used.
    XmlPart part(zip, "[Content_Types].xml");
    while (part.next() != Token::Invalid) {
        if (!part.xml().isStartElement() || !is(part, "Override")) continue;
        const std::string type = part.attribute("ContentType");
        if (type.ends_with(".main+xml") &&
            (type.find("wordprocessingml") != std::string::npos || type.starts_with("application/vnd.ms-word."))) {
            std::string name = part.attribute("PartName");
            if (name.starts_with('/')) name.erase(0, 1);
            return name;
        }
    }
    if (!part.error().empty()) return std::unexpected(ofDocument(part.error()));
    return std::string();
}

struct Related {
    std::string styles, numbering;
    std::map<std::string, std::string> targets;  // a picture's relation to its file name
};

// For "word/document.xml" the folder is "word/" and the relations are in
// "word/_rels/document.xml.rels". The usual names beside the document stand unless a relation
// names others.
Related relationsOf(const ZipArchive& zip, const std::string& document) {
    const auto slash = document.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : document.substr(0, slash + 1);
    const std::string rels = folder + "_rels/" + document.substr(folder.size()) + ".rels";
    Related related{folder + "styles.xml", folder + "numbering.xml", {}};
    if (!zip.has(rels)) return related;
    XmlPart part(zip, rels);
    while (part.next() != Token::Invalid) {
        if (!part.xml().isStartElement() || !is(part, "Relationship")) continue;
        std::string target = part.attribute("Target");
        const std::string type = part.attribute("Type");
        // A target with a leading slash counts from the package's root, any other from the
        // document's folder.
        const std::string path = target.starts_with('/') ? target.substr(1) : folder + target;
        if (type.ends_with("/styles")) related.styles = path;
        if (type.ends_with("/numbering")) related.numbering = path;
        const auto name = target.rfind('/');
        // Just the last part of the path is kept, as it is meant for messages: "media/image1.png"
        // becomes "image1.png".
        related.targets[part.attribute("Id")] = name == std::string::npos ? target : target.substr(name + 1);
    }
    return related;
}

// What a drawing, a VML picture or an embedded object holds, as its end decides.
struct Graphic {
    // The open elements of the graphic, its own included; 0 means none is open.
    int depth = 0;
    bool object = false;
    std::string picture;
    std::string program;  // an embedded object's
    bool chart = false;
    bool control = false;
    bool rule = false;  // a horizontal rule, drawn or a picture

    // The order decides, because one graphic can set several of these: an embedded equation may
    // carry a preview picture and must still be named an equation. Empty means that nothing here
    // needs showing, as for a drawing with neither picture nor chart.
    std::string needs() const {
        if (control || rule) return {};  // a form's button copied from a web page, a rule: layout
        if (object && program.starts_with("Equation")) return "an equation (" + program + ")";
        if (object && !program.empty()) return "an embedded object (" + program + ")";
        if (chart) return "a chart";
        if (!picture.empty()) return "a picture (" + picture + ")";
        return {};
    }
};

// Elements whose content the page does not show as the body's text.
bool leftOut(XmlPart& part) {
    // The caller skips such an element with everything inside it. Deleted and moved-away text
    // would otherwise be read as current, a Fallback would repeat what its alternative holds, and
    // the paragraphs of a text box would begin inside the one still open.
    static constexpr std::array<const char*, 18> kNames{"del",
                                                        "rt",
                                                        "moveFrom",
                                                        "Fallback",
                                                        "instrText",
                                                        "delText",
                                                        "txbxContent",
                                                        "sectPr",
                                                        "tblPr",
                                                        "tblGrid",
                                                        "trPr",
                                                        "sdtPr",
                                                        "sdtEndPr",
                                                        "customXmlPr",
                                                        "background",
                                                        "footnoteReference",
                                                        "endnoteReference",
                                                        "pPrChange"};
    for (const char* name : kNames)
        if (is(part, name)) return true;
    return false;
}

}  // namespace

std::expected<Document, std::string> readDocxDocument(std::string_view bytes) {
    if (containerOf(bytes) != Container::Docx)
        return std::unexpected("the file is not a .docx document: it is " + whatItIs(bytes));
    auto zip = ZipArchive::open(bytes);
    if (!zip) return std::unexpected(zip.error());
    const auto main = mainPart(*zip);
    if (!main) return std::unexpected(main.error());
    // Also reached when the content types named no main part and `main` is empty.
    if (!zip->has(*main))
        return std::unexpected(std::string("the document names its main part but does not hold it; is it damaged?"));
    const Related related = relationsOf(*zip, *main);
    auto styles = stylesOf(*zip, related.styles);
    if (!styles) return std::unexpected(styles.error());
    auto numbering = numberingOf(*zip, related.numbering);
    if (!numbering) return std::unexpected(numbering.error());
    Counter counter(*numbering);
    std::map<std::string, RunProps> paragraphLooks, characterLooks;
    // Merges a style's chain from the root up, once per id, since looks are asked for at every
    // paragraph and run. The reference stays valid because map entries do not move. An empty or
    // unknown id gives properties with nothing set.
    const auto resolved = [&](std::map<std::string, RunProps>& cache, const std::string& id) -> const RunProps& {
        auto [at, fresh] = cache.try_emplace(id);
        if (fresh)
            for (const Style* s : styles->chain(id)) at->second.over(s->run);
        return at->second;
    };

    Builder builder;
    XmlPart part(*zip, *main);
    // The open elements of a subtree being left out; while it is above 0, nothing but this count
    // changes.
    int skip = 0;
    bool inBody = false;
    bool inParagraph = false, inText = false;
    Paragraph paragraph;
    std::string paragraphStyle, numId, paragraphShade;
    std::optional<int> level;
    RunProps run;
    bool runHidden = false;
    Look runLook;
    Graphic graphic;
    // The depth of nested tables. Rows and cells are made for the outermost alone; paragraphs of
    // an inner table go into the outer cell around it.
    int tables = 0;
    bool firstRow = false;
    TableRow row;
    std::vector<Paragraph> cell;
    int span = 1;
    std::string cellShade;

    // Lays the four layers over one another, the weakest first. It also sets `runHidden`, and it
    // reads `paragraphStyle`, so it has to be called again whenever the style or the run changes.
    const auto lookOf = [&](const RunProps& direct) {
        RunProps p = styles->defaults;
        p.over(resolved(paragraphLooks, paragraphStyle));
        if (!direct.style.empty()) p.over(resolved(characterLooks, direct.style));
        p.over(direct);
        runHidden = p.hidden.value_or(false);
        return p.look();
    };

    // The calls to `append` below ignore their result; this condition is what stops the reading
    // after one of them fails.
    while (builder.error().empty()) {
        const Token token = part.next();
        if (token == Token::Invalid) break;
        if (token == Token::StartElement) {
            if (skip > 0) {
                ++skip;
                continue;
            }
            if (!inBody) {
                inBody = is(part, "body");
                continue;
            }
            if (leftOut(part)) {
                skip = 1;
            } else if (is(part, "oMath") || is(part, "oMathPara")) {
                // The first obstacle found names the paragraph's need. The equation's content is
                // skipped, as its text elements would otherwise pass for those of a run.
                if (inParagraph && paragraph.needs.empty()) paragraph.needs = "an equation";
                skip = 1;
            } else if (graphic.depth > 0) {
                ++graphic.depth;
                if (part.attribute("hr") == "t") graphic.rule = true;
                if (is(part, "blip") || is(part, "imagedata")) {
                    const std::string id = part.attribute(is(part, "blip") ? "embed" : "id");
                    const auto found = related.targets.find(id);
                    // The first picture is kept. Without a relation its id stands in, and failing
                    // that "no name", because an empty string would make `needs` report no picture
                    // at all.
                    if (graphic.picture.empty()) graphic.picture = found != related.targets.end() ? found->second : id;
                    if (graphic.picture.empty()) graphic.picture = "no name";
                } else if (is(part, "chart")) {
                    graphic.chart = true;
                } else if (is(part, "OLEObject")) {
                    graphic.program = part.attribute("ProgID");
                } else if (is(part, "control")) {
                    graphic.control = true;
                }
            } else if (is(part, "drawing") || is(part, "pict") || is(part, "object")) {
                // Starts afresh, so that nothing of the graphic before it carries over. Until its
                // end, start elements go to the branch above and text is ignored.
                graphic = Graphic{};
                graphic.depth = 1;
                graphic.object = is(part, "object");
            } else if (is(part, "tbl")) {
                if (++tables == 1) firstRow = true;
            } else if (tables == 1 && is(part, "tr")) {
                row = TableRow{};
            } else if (tables == 1 && is(part, "tc")) {
                cell.clear();
                span = 1;
                cellShade.clear();
            } else if (tables == 1 && is(part, "tcPr")) {
                // Reads tcPr to its end here, taking its direct children only, so the main loop
                // never sees that end.
                for (int depth = 1; depth > 0;) {
                    const Token t = part.next();
                    if (t == Token::Invalid) break;
                    if (t == Token::EndElement) --depth;
                    if (t != Token::StartElement || ++depth != 2) continue;
                    if (is(part, "gridSpan"))
                        span = static_cast<int>(std::clamp(numberIn(part.attribute("val"), 1), 1L, 64L));
                    if (is(part, "shd")) cellShade = colourOf(part.attribute("fill"), "FFFFFF");
                }
            } else if (is(part, "p")) {
                inParagraph = true;
                // Everything the last paragraph set is cleared, and the style goes back to the
                // document's default until a pStyle names another. The line number is taken here,
                // so paragraphs in cells are numbered along with the rest.
                paragraph = Paragraph{};
                paragraph.line = builder.nextLine();
                paragraphStyle = styles->defaultParagraph;
                numId.clear();
                level.reset();
                paragraphShade.clear();
                runLook = lookOf({});
            } else if (inParagraph && is(part, "pPr")) {
                // Reads pPr to its end. This keeps the rPr of the paragraph mark from reaching the
                // branch for a run's rPr, and the tab stops from being read as tabs. The depth
                // checks leave out the former properties inside a pPrChange.
                bool inNumPr = false;
                for (int depth = 1; depth > 0;) {
                    const Token t = part.next();
                    if (t == Token::Invalid) break;
                    if (t == Token::EndElement) {
                        if (depth == 2 && is(part, "numPr")) inNumPr = false;
                        --depth;
                    }
                    if (t != Token::StartElement) continue;
                    ++depth;
                    if (depth == 2 && is(part, "pStyle")) paragraphStyle = part.attribute("val");
                    if (depth == 2 && is(part, "numPr")) inNumPr = true;
                    if (depth == 2 && is(part, "shd")) paragraphShade = colourOf(part.attribute("fill"), "FFFFFF");
                    if (inNumPr && depth == 3 && is(part, "numId")) numId = part.attribute("val");
                    if (inNumPr && depth == 3 && is(part, "ilvl")) level = levelOf(part.attribute("val"));
                }
                // Worked out again, since pStyle may just have changed the style beneath the run.
                runLook = lookOf({});
            } else if (inParagraph && is(part, "r")) {
                // A run without an rPr must not keep the look of the run before it.
                run = RunProps{};
                runLook = lookOf(run);
            } else if (inParagraph && is(part, "rPr")) {
                run = readRunProps(part);
                runLook = lookOf(run);
            } else if (inParagraph && is(part, "t")) {
                inText = true;
            } else if (inParagraph && !runHidden && is(part, "tab")) {
                builder.append(paragraph, " ", runLook);
            } else if (inParagraph && !runHidden && (is(part, "br") || is(part, "cr"))) {
                builder.append(paragraph, "\n", runLook);
            } else if (inParagraph && !runHidden && is(part, "noBreakHyphen")) {
                builder.append(paragraph, "-", runLook);
            }
        } else if (token == Token::EndElement) {
            if (skip > 0) {
                --skip;
                continue;
            }
            if (!inBody) continue;
            if (graphic.depth > 0) {
                // A graphic counts at its end, once it is known what it holds, and does not
                // replace a need found earlier.
                if (--graphic.depth == 0 && inParagraph && paragraph.needs.empty()) paragraph.needs = graphic.needs();
            } else if (is(part, "t")) {
                inText = false;
            } else if (inParagraph && is(part, "p")) {
                inParagraph = false;
                // Numbering a paragraph's style gives, unless the paragraph says otherwise.
                std::string list = numId;
                std::optional<int> at = level;
                // The chain runs from the root to the paragraph's own style, so the last
                // assignment, from the nearest style, stands. A list or level set on the paragraph
                // itself is left alone.
                for (const Style* s : styles->chain(paragraphStyle)) {
                    if (numId.empty() && !s->numId.empty()) list = s->numId;
                    if (!level && s->level) at = s->level;
                }
                // For a list that comes from a style with no level named, the level tied to that
                // style is looked up; failing that, level 0 is used below.
                if (!at && numId.empty()) at = numbering->levelOfStyle(list, paragraphStyle);
                // List "0" means no numbering, which lets a paragraph or style switch off what it
                // would inherit. A paragraph without text is counted as well.
                if (!list.empty() && list != "0") {
                    paragraph.level = at.value_or(0);
                    paragraph.label = counter.label(list, paragraph.level);
                }
                // The paragraph's shading goes before the cell's, and both fill in just the spans
                // that have no highlight of their own.
                const std::string& shade = paragraphShade.empty() ? cellShade : paragraphShade;
                if (!shade.empty())
                    for (Span& s : paragraph.spans)
                        if (s.look.highlight.empty()) s.look.highlight = shade;
                if (tables == 0) {
                    if (!builder.add(std::move(paragraph))) break;
                } else {
                    cell.push_back(std::move(paragraph));
                }
            } else if (tables == 1 && is(part, "tc")) {
                row.cells.push_back(std::move(cell));
                // A vector that was moved from has no promised content, so it is emptied before it
                // is used again.
                cell.clear();
                // Empty cells stand for the other columns a wide cell covers: with a gridSpan of 3
                // two are added, and the cells after it keep their column.
                for (int k = 1; k < span; ++k) row.cells.emplace_back();
            } else if (tables == 1 && is(part, "tr")) {
                // Numbers start at 1, so 0 means not found yet: the row takes the line of the
                // first paragraph in its first cell that has one. A row without paragraphs takes a
                // number of its own.
                for (const auto& c : row.cells)
                    if (!c.empty() && row.line == 0) row.line = c.front().line;
                if (row.line == 0) row.line = builder.nextLine();
                row.firstOfTable = firstRow;
                firstRow = false;
                if (!builder.add(std::move(row))) break;
            } else if (is(part, "tbl") && tables > 0) {
                --tables;
            }
        } else if (token == Token::Characters && inText && skip == 0 && graphic.depth == 0 && inParagraph &&
                   !runHidden) {
            // Only text inside a "t" gets here, so blanks between elements are left out. If one
            // text comes in several tokens, `append` joins them, as their look is the same.
            builder.append(paragraph, toUtf8(part.xml().text()), runLook);
        }
    }
    // The Builder's error comes first, for it ends the loop before the part has been read through.
    if (!builder.error().empty()) return std::unexpected(builder.error());
    if (!part.error().empty()) return std::unexpected(ofDocument(part.error()));
    return builder.take();
}

}  // namespace kelvoran::formats::documents

namespace kelvoran::formats {

// Hands on the document or the error as it is; turning either into a Reading is left to the
// callee.
Reading readDocx(std::string_view bytes) { return readDocumentQuestions(documents::readDocxDocument(bytes)); }

}  // namespace kelvoran::formats
