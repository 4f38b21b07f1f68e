#include "database.h"
#include "istanza.h"
#include "runner.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    impostaProgramma(Programma::Ristavo);
    if (!istanzaUnica(QStringLiteral("Ristavo.lock")))
        return 0;
    if (!QFileInfo::exists(QString::fromLatin1(kNomeDatabase)))
        creaDatabase(QString::fromLatin1(kNomeDatabase));
    apriDatabase();
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Ristavo"));
    w.showMaximized();
    return app.exec();
}
