// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for the start-up benchmark: the least a Qt WebEngine program can be that shows
// one page over the whole display. It starts the engine the way Marovine does, nothing more.

#include "app/startup.h"

#include <QApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    prepareEngineStart();
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineProfile profile;
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.setGeometry(QGuiApplication::primaryScreen()->geometry());
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    const int code = QApplication::exec();
    delete view.page();
    return code;
}
