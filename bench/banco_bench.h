#pragma once

// What the window benchmarks share: the booking manager's settings on a new
// database file in a temporary folder, the file named after "--grab" for a
// picture of the window, and the median of the runs.

#include "database.h"
#include "runner.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

class BancoBench {
public:
    explicit BancoBench(const QStringList& argomenti)
    {
        impostaProgramma(Programma::Ristavo);
        const int i = int(argomenti.indexOf(QStringLiteral("--grab")));
        if (i > 0 && i + 1 < argomenti.size())
            fileImmagine = argomenti[i + 1];
        QDir::setCurrent(cartella_.path());
        creaDatabase(QStringLiteral("Ristavo.db"));
        apriDatabase();
    }
    ~BancoBench() { chiudiDatabase(); }

    QString fileImmagine; // empty without --grab

private:
    QTemporaryDir cartella_;
};

inline double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
