// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "engineprofile.h"

#include "browser/browserengine.h"
#include "browser/page/pageannouncer.h"
#include "pagescripts.h"
#include "privatefolder.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLocale>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

#include <memory>
#include <vector>

namespace {

// The desktop's sans face: Chromium's own default for Latin is a serif one. Characters the face
// lacks (Chinese ones among them) come from the desktop's fallback for it, its sans faces.
QString desktopSansFamily()
{
    return QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
}

} // namespace

void chooseEngineStorage()
{
    PrivateFolder::parentFolder();
}

void keepProgramResourcesFromPages()
{
    // Qt WebEngine registers qrc: itself as a secure scheme that any page can load from: every
    // site could draw the program's icon into a canvas and read it back, or frame the program's
    // own pages. Registered first as local, like file:, it is out of reach of web pages, which
    // the engine refuses as it refuses them a file of the user's; the program's pages need none
    // of it (they are shown from their text). Qt keeps a scheme registered before it starts.
    if (QWebEngineUrlScheme::schemeByName(QByteArrayLiteral("qrc")).name().isEmpty()) {
        QWebEngineUrlScheme qrc(QByteArrayLiteral("qrc"));
        qrc.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        qrc.setFlags(QWebEngineUrlScheme::LocalScheme);
        QWebEngineUrlScheme::registerScheme(qrc);
    }
}

QString acceptLanguageFor(const QStringList &languages)
{
    QStringList weighted;
    for (const QString &language : languages) {
        // "C" is no language; the engine's own default stands then.
        if (language.isEmpty() || language == u"C" || weighted.contains(language)
            || weighted.size() == 10)
            continue;
        weighted << language;
    }
    for (qsizetype i = 1; i < weighted.size(); ++i)
        weighted[i] += QStringLiteral(";q=0.%1").arg(10 - i);
    return weighted.join(u',');
}

QWebEngineProfile *makeProgramProfile()
{
    // Off the record (no storage name) the engine still writes a page's IndexedDB, Cache API,
    // service workers and quota database, into the user's data folder unless told otherwise
    // (ProfileAdapter::dataPath() in Qt 6.4 and 6.8), and leaves them there: it is told to use
    // a private folder that goes with the program.
    // The engine's threads may still write there after the profile has gone, until the engine
    // itself ends with the application: the folders go only after that, as the process ends.
    static std::vector<std::unique_ptr<PrivateFolder>> storageFolders;
    auto storage = std::make_unique<PrivateFolder>();
    if (!storage->isValid())
        return nullptr;
    const QString storagePath = storage->path();
    storageFolders.push_back(std::move(storage));
    auto *profile = new QWebEngineProfile;
    profile->setPersistentStoragePath(storagePath);
    QWebEngineSettings *settings = profile->settings();
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    // The engine itself then refuses a page's windows that follow no click or key, before it
    // makes a page for each: a flood of them costs the page next to nothing.
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    addProgramScripts(profile->scripts());
    PageAnnouncer::prepare(profile);
    // The default locale is the desktop's: the program sets no other.
    if (const QString languages = acceptLanguageFor(QLocale().uiLanguages());
        !languages.isEmpty())
        profile->setHttpAcceptLanguage(languages);
    const QString sans = desktopSansFamily();
    settings->setFontFamily(QWebEngineSettings::StandardFont, sans);
    settings->setFontFamily(QWebEngineSettings::SansSerifFont, sans);
    return profile;
}
