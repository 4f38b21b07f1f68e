/*
 * Runs the move command on the arguments after the program name, writing to stdout and stderr.
 */
#include "sposta.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream uscita(stdout);
    QTextStream errori(stderr);
    return comandoSposta(QCoreApplication::arguments().mid(1), uscita, errori);
}
