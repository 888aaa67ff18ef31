/*
 * Starts the application under its name and shows the main window until the event loop ends.
 */
#include <QApplication>

#include "ImportServerDataFormU.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tabulon");
    TImportServerDataForm mainForm;
    mainForm.show();
    return QApplication::exec();
}
