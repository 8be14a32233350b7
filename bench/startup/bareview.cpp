// SPDX-FileCopyrightText: 2026 The Marovine developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The floor of the benchmarks: the least a Qt WebEngine program can be that shows one page over
// the whole display. It is built from Qt alone, none of the program's code: whatever the program
// sets or does before its engine starts counts against it. Esc closes it, as Esc closes the
// program. With --script, Return has the page run the call a catalogue entry makes, the way a
// script would, with no menu in between.
//
//   marovine-bench-bareview URL [--script]

#include <QApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2)
        return 2;
    QWebEngineProfile profile; // off the record, as the program's
    QWebEngineView view;
    view.setPage(new QWebEnginePage(&profile, &view));
    view.setWindowTitle(QStringLiteral("bare view"));
    view.setGeometry(QGuiApplication::primaryScreen()->geometry());
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), &view), &QShortcut::activated,
                     &view, &QWidget::close);
    if (args.contains(QStringLiteral("--script"))) {
        QObject::connect(new QShortcut(QKeySequence(Qt::Key_Return), &view),
                         &QShortcut::activated, &view, [&view] {
                             view.page()->runJavaScript(
                                     QStringLiteral("window.top.space_addItem(1,2,3,4,5,6,7);"));
                         });
    }
    view.load(QUrl(args.at(1)));
    view.show();
    const int code = QApplication::exec();
    delete view.page();
    return code;
}
