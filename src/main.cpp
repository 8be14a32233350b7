// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/displaycheck.h"
#include "app/settings.h"
#include "app/startup.h"
#include "programconfig.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

namespace {

QString spaceHomeAddress()
{
#ifdef MAROVINE_SPACE_FROM_ENVIRONMENT
    // The test build only: its tests serve the first page on a port chosen as they run.
    return qEnvironmentVariable(MAROVINE_SPACE_FROM_ENVIRONMENT,
                                QStringLiteral(MAROVINE_SPACE_HOME_ADDRESS));
#else
    return QStringLiteral(MAROVINE_SPACE_HOME_ADDRESS);
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    ignoreEngineEnvironment();
    prepareEngineStart();
    // Qt would abort with a word about reinstalling; the program says what is missing instead.
    if (const QString missing = missingDisplay(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
        return -1;
    }
    const bool engineStarts = engineHasRoomToStart();

    // Only the program name: neither Qt nor the engine takes options from the command line.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = { argc > 0 ? argv[0] : nullptr, nullptr };
    QApplication app(qtArgc, qtArgv);
    prepareAccessibility();
    prepareEngineView();
    describeApplication();
    installQtTranslations(QLocale::system());

    const Settings settings { spaceHomeAddress(), QStringLiteral(MAROVINE_MAKER_HOME_PAGE) };
    return runMarovine(settings,
                       engineStarts ? BrowserEngineFactory(createWebEngine) : BrowserEngineFactory());
}
