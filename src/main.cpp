#include "app/settings.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    ignoreEngineEnvironment();
    prepareEngineStart();

    // Only the program name: neither Qt nor the engine takes options from the command line.
    int qtArgc = argc > 0 ? 1 : 0;
    char *qtArgv[] = { argc > 0 ? argv[0] : nullptr, nullptr };
    QApplication app(qtArgc, qtArgv);
    describeApplication();

    const Settings settings { QStringLiteral(MAROVINE_SPACE_HOME_ADDRESS),
                              QStringLiteral(MAROVINE_MAKER_HOME_PAGE) };
    return runMarovine(settings, createWebEngine);
}
