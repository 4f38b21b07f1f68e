#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// Layout of the state directory shared by the simulator, its client
// subcommands and SimControl:
//   inbox/*.json     injections, consumed (deleted) by the running simulator
//   sent.jsonl       one line per submitted SMS
//   calls.jsonl      one line per dial or USSD request
//   commands.log     every received command line
//   line.log         "attached"/"detached" as terminals open and close the pty
//   port             the pty path while the simulator runs
namespace StateDir {

QString inboxPath(const QString &dir);

// Drops an injection into DIR/inbox atomically (temporary name, then rename).
// The final path goes to *path when given.
bool writeInjection(const QString &dir, const QJsonObject &injection, QString *error,
                    QString *path = nullptr);

// Every line of a .jsonl file that parses as an object; missing file: empty.
QList<QJsonObject> readJsonLines(const QString &path);

} // namespace StateDir
