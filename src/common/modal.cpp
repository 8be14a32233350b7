#include "modal.h"

#include <QDialog>

int execModal(QDialog &dialog)
{
    return dialog.exec();
}
