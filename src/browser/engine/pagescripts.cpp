// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pagescripts.h"

#include <QFile>
#include <QWebEngineScript>

namespace {

QWebEngineScript programScript(const QString &name, const QString &file,
                               QWebEngineScript::InjectionPoint injectionPoint,
                               QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(injectionPoint);
    script.setWorldId(world);
    script.setRunsOnSubFrames(true);
    QFile source(QStringLiteral(":/scripts/") + file);
    if (source.open(QIODevice::ReadOnly))
        script.setSourceCode(QString::fromUtf8(source.readAll()));
    return script;
}

} // namespace

void addProgramScripts(QWebEngineScriptCollection *scripts)
{
    // Before any script of the page's own: the pickers are gone before a page can keep them.
    scripts->insert(programScript(QStringLiteral("withoutFilePickers"),
                                  QStringLiteral("withoutfilepickers.js"),
                                  QWebEngineScript::DocumentCreation,
                                  QWebEngineScript::MainWorld));
    // In the program's own world, so the page's scripts cannot stop it.
    scripts->insert(programScript(QStringLiteral("flashNotes"), QStringLiteral("flashnotes.js"),
                                  QWebEngineScript::DocumentReady,
                                  QWebEngineScript::ApplicationWorld));
}
