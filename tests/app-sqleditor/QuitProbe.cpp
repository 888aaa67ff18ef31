// A program that quits while its SQL editor runs a long statement, as a user closing the
// main window mid-run does; run by QuitWhileRunningTest. Arguments: an SQLite file.
#include <QApplication>
#include <QTimer>

#include "KorvexCtrls.h"
#include "QdDbConnectionInfo.h"
#include "SqlEditor.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 2) return 2;
    TQdDbConnectionInfo info(true);
    info.SetDbType(dtSQLite);
    info.SetDatabase(argv[1]);
    // Made without an owner, as the main window's dialogs make it.
    auto* pageControl = new TKorvexPageControl(nullptr, info);
    TKorvexTabSheet* tab = pageControl->AddTab();
    tab->Editor()->SetText(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 500000000) SELECT count(*) FROM c");
    tab->RunQuery();
    QTimer::singleShot(800, &application, &QApplication::quit);
    return QApplication::exec();
}
