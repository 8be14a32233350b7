#include "aboutmenu.h"

#include <QMenuBar>

void buildAboutMenu(QMenuBar *menuBar)
{
    Q_UNUSED(menuBar);
}
