/*
 * Writes injections into a state directory's inbox and reads back JSON-lines files. writeInjection
 * builds each name from the time in milliseconds, the process id and a per-process counter. It
 * writes the compact JSON under a hidden .tmp name, then renames it to .json, so the inbox never
 * shows a half-written injection. readJsonLines keeps each newline-separated line that parses to a
 * JSON object.
 */
#include "statedir.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace StateDir {

QString inboxPath(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("inbox"));
}

bool writeInjection(const QString &dir, const QJsonObject &injection, QString *error, QString *path)
{
    // Shared by every call in the process; fetchAndAddRelaxed gives two injections written in the
    // same millisecond distinct, increasing suffixes.
    static QAtomicInt counter;
    const QString inbox = inboxPath(dir);
    if (!QDir().mkpath(inbox)) {
        *error = QStringLiteral("cannot create %1").arg(inbox);
        return false;
    }
    // Names sort in the order of writing, so injections are stored in order.
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(QDateTime::currentMSecsSinceEpoch(), 13, 10, QLatin1Char('0'))
                             .arg(QCoreApplication::applicationPid())
                             .arg(counter.fetchAndAddRelaxed(1), 6, 10, QLatin1Char('0'));
    // The leading dot and the .tmp suffix keep the partly written file out of any *.json match
    // until the rename.
    const QString tmp = QDir(inbox).filePath(QLatin1Char('.') + name + QStringLiteral(".tmp"));
    QFile f(tmp);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(injection).toJson(QJsonDocument::Compact)) < 0) {
        *error = QStringLiteral("cannot write %1: %2").arg(tmp, f.errorString());
        return false;
    }
    f.close();
    const QString final = QDir(inbox).filePath(name + QStringLiteral(".json"));
    // On a failed rename the temporary is deleted, so no stray .tmp file stays in the inbox.
    if (!QFile::rename(tmp, final)) {
        QFile::remove(tmp);
        *error = QStringLiteral("cannot rename %1").arg(tmp);
        return false;
    }
    if (path)
        *path = final;
    return true;
}

QList<QJsonObject> readJsonLines(const QString &path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    // A trailing newline leaves an empty last piece; it fails to parse and is skipped like any
    // malformed line.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            out.append(doc.object());
    }
    return out;
}

} // namespace StateDir
