// SPDX-License-Identifier: GPL-3.0-or-later
// WAV cues through two alternating QSoundEffects per file, with the alert as fallback.
#include "toolkit/qt/QtSound.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace kelvoran::toolkit::qt {

namespace {

QString urlFor(const std::string& path) {
    const QString text = QString::fromStdString(path);
    if (text.startsWith(QLatin1String("qrc:"))) return text;
    // A relative file URL does not load: the path is made absolute first.
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath()).toString();
}

}  // namespace

QtSound::QtSound() = default;

QtSound::~QtSound() = default;

QtSound::Pair& QtSound::pairFor(const QString& url) {
    auto found = m_cache.find(url);
    if (found != m_cache.end()) return found->second;
    Pair& pair = m_cache[url];
    const bool isAlert = url == QLatin1String(kAlertUrl);
    for (Effect& slot : pair.effects) {
        slot.effect = std::make_unique<QSoundEffect>();
        Effect* watched = &slot;  // map nodes do not move
        QObject::connect(slot.effect.get(), &QSoundEffect::statusChanged, slot.effect.get(), [this, watched, isAlert] {
            if (watched->effect->status() == QSoundEffect::Ready) watched->wanted = false;
            if (watched->effect->status() != QSoundEffect::Error || !watched->wanted) return;
            watched->wanted = false;
            // A broken alert is not reported again: that would never end.
            if (!isAlert) alert();
        });
        slot.effect->setSource(QUrl(url));
    }
    return pair;
}

void QtSound::stopAll() {
    for (auto& [url, pair] : m_cache)
        for (Effect& slot : pair.effects) {
            slot.wanted = false;
            // Also drops a play still waiting for its file to load.
            slot.effect->stop();
        }
}

void QtSound::start(Pair& pair, bool isAlert) {
    Effect& slot = pair.effects[pair.next];
    pair.next = 1 - pair.next;
    if (slot.effect->status() == QSoundEffect::Error) {
        if (!isAlert) alert();
        return;
    }
    // An effect still loading plays as soon as it is ready; one that fails then sounds the alert.
    slot.wanted = slot.effect->status() != QSoundEffect::Ready;
    slot.effect->play();
}

void QtSound::play(const std::string& path) {
    stopAll();
    start(pairFor(urlFor(path)), false);
}

void QtSound::alert() {
    ++m_alerts;
    stopAll();
    start(pairFor(QString::fromLatin1(kAlertUrl)), true);
}

void QtSound::prepare() { pairFor(QString::fromLatin1(kAlertUrl)); }

void QtSound::preload(const std::string& path) { pairFor(urlFor(path)); }

}  // namespace kelvoran::toolkit::qt
