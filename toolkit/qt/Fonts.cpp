// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in fonts: which installed face draws each family the designs name.
#include "toolkit/qt/Fonts.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <array>

namespace kelvoran::toolkit::qt {

namespace {

struct StandIn {
    std::string_view design;
    std::array<const char*, 2> faces;  // first choice, then a second free face if the first is missing
    bool alwaysBold;
};

// Metric-compatible or look-alike free faces. Arial Rounded MT Bold is itself a heavy face, so
// its stand-in is always drawn bold. MS Sans Serif is a plain grotesque like Arial, and Liberation
// Sans draws it best: the bitmap MS Sans Serif of fonts-wine has strikes at 13, 16 and 20 pixels
// only (8.25 points would come out as 9.75) and no bold, and the Tahoma of fonts-wine, second
// choice here, has a bold face no heavier than its regular one.
constexpr std::array kStandIns{
    StandIn{"Arial", {"Liberation Sans", "DejaVu Sans"}, false},
    StandIn{"Comic Sans MS", {"Comic Neue", "DejaVu Sans"}, false},
    StandIn{"OCRB", {"OCR B", "DejaVu Sans Mono"}, false},
    StandIn{"Arial Rounded MT Bold", {"Quicksand", "DejaVu Sans"}, true},
    StandIn{"Trebuchet MS", {"Cabin", "Open Sans"}, false},
    StandIn{"MS Sans Serif", {"Liberation Sans", "Tahoma"}, false},
};

// Scalable faces that fonts-wine installs outside fontconfig's directories, loaded only when a
// stand-in is missing.
constexpr std::array kUnlistedFaces{
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/wine/fonts/tahomabd.ttf",
};

QString toQString(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

const StandIn* standInFor(std::string_view family) {
    for (const auto& s : kStandIns)
        if (s.design == family) return &s;
    return nullptr;
}

void loadUnlistedFaces() {
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (const char* path : kUnlistedFaces)
        if (QFileInfo::exists(QString::fromLatin1(path))) QFontDatabase::addApplicationFont(QString::fromLatin1(path));
}

// Looked up in the list of installed families, read once: QFontDatabase::hasFamily runs a
// fontconfig substitution pass for every name it is asked about, which cost more than the rest of
// the window's start-up together.
QStringList installedFaces(const StandIn& standIn, const QStringList& installed) {
    QStringList faces;
    for (const char* face : standIn.faces)
        if (installed.contains(QString::fromLatin1(face), Qt::CaseInsensitive)) faces << QString::fromLatin1(face);
    return faces;
}

}  // namespace

void installFontStandIns() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QStringList families = QFontDatabase::families();
    for (const auto& s : kStandIns) {
        QStringList faces = installedFaces(s, families);
        if (faces.isEmpty()) {
            loadUnlistedFaces();
            families = QFontDatabase::families();
            faces = installedFaces(s, families);
        }
        if (!faces.isEmpty()) QFont::insertSubstitutions(toQString(s.design), faces);
    }
}

QFont fontFor(const toolkit::Font& design) {
    QFont font = QApplication::font();
    if (!design.family.empty()) font.setFamily(toQString(design.family));
    if (design.points > 0) font.setPointSizeF(design.points);
    const StandIn* standIn = standInFor(design.family);
    font.setBold(design.bold || (standIn != nullptr && standIn->alwaysBold));
    return font;
}

QString resolvedFamily(std::string_view designFamily) { return QFontInfo(fontFor({designFamily, 10, false})).family(); }

}  // namespace kelvoran::toolkit::qt
