// A booking manager's processing alone, for the tests of several
// workstations: opens the database of RISTAVO_DB, waits until the file
// named by its argument exists (so that several start at once), then runs
// Ricevi until no SMS waits. Prints the number of runs.

#include "database.h"
#include "motore.h"
#include "opzioni.h"
#include "runner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    impostaProgramma(Programma::Ristavo);
    if (!apriDatabase())
        return 2;
    leggiOpzioni(QString());
    const QString via = app.arguments().value(1);
    while (!via.isEmpty() && !QFileInfo::exists(via))
        QThread::msleep(5);
    int giri = 0;
    do {
        Ricevi();
        ++giri;
    } while (valoreSQL(QStringLiteral("select count(*) from smsin where stato = 0")) != QLatin1String("0"));
    std::printf("%d\n", giri);
    chiudiDatabase();
    return 0;
}
