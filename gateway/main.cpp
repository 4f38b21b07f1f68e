#include "database.h"
#include "istanza.h"
#include "runner.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    impostaProgramma(Programma::Telvara);
    if (!istanzaUnica(QStringLiteral("Telvara.lock")))
        return 0;
    apriDatabase();
    QWidget w;
    w.setWindowTitle(QStringLiteral("Telvara"));
    w.show();
    return app.exec();
}
