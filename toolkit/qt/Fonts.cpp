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

// Whether fontconfig has the face. Asked of that one family: QFontDatabase::hasFamily and
// families() read the styles of every installed family first, which took longer than all the rest
// of the window's start-up.
bool isInstalled(const char* face) { return !QFontDatabase::styles(QString::fromLatin1(face)).isEmpty(); }

QStringList installedFaces(const StandIn& standIn) {
    QStringList faces;
    for (const char* face : standIn.faces)
        if (isInstalled(face)) faces << QString::fromLatin1(face);
    return faces;
}

// The installed faces of each stand-in, in the order of kStandIns, once they are installed.
std::array<QStringList, kStandIns.size()> g_faces;

}  // namespace

void installFontStandIns() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (std::size_t i = 0; i < kStandIns.size(); ++i) {
        QStringList faces = installedFaces(kStandIns[i]);
        if (faces.isEmpty()) {
            loadUnlistedFaces();
            faces = installedFaces(kStandIns[i]);
        }
        g_faces[i] = faces;
    }
}

QFont fontFor(const toolkit::Font& design) {
    QFont font = QApplication::font();
    const StandIn* standIn = standInFor(design.family);
    const QStringList* faces = standIn != nullptr ? &g_faces[std::size_t(standIn - kStandIns.data())] : nullptr;
    // A stand-in is asked for by its own name. Asked for by the design's family, which fontconfig
    // does not have, Qt would first have fontconfig sort every installed face by how well it
    // stands in for that family (at every new font), and could still end on another face.
    if (faces != nullptr && !faces->isEmpty()) {
        font.setFamilies(*faces);
    } else if (!design.family.empty()) {
        font.setFamily(toQString(design.family));
    }
    if (design.points > 0) font.setPointSizeF(design.points);
    font.setBold(design.bold || (standIn != nullptr && standIn->alwaysBold));
    return font;
}

QString resolvedFamily(std::string_view designFamily) { return QFontInfo(fontFor({designFamily, 10, false})).family(); }

}  // namespace kelvoran::toolkit::qt
