#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Misbehaviour on demand: a rule picks commands by pattern and occurrence
// and replaces their answer (or swallows it).
//
// Rule syntax: PATTERN[|WHEN[|REPLY]]
//   PATTERN  case-insensitive; matches a command equal to it, or one that
//            continues with '=' or '?' after it (so "AT+CMGF" covers
//            "AT+CMGF=1" and "AT+CMGF?", while "AT" covers only the bare
//            "AT"). A trailing '*' makes it a plain prefix ("ATD*" covers
//            every dial; "ATD**" is the prefix "ATD*").
//   WHEN     which matching occurrences, counted from 1 per rule:
//            empty = all, "3", "3-" (3rd on), "2-4", "1,3,5-".
//   REPLY    final result line, default "ERROR" (e.g. "+CME ERROR: 10",
//            "+CMS ERROR: 500", "NO CARRIER"); only for Action::Reply.
class Occurrences
{
public:
    // Empty text selects every occurrence.
    static bool parse(const QString &text, Occurrences *out, QString *error);
    bool contains(int n) const;

private:
    struct Range { int from; int to; }; // to < 0: open-ended
    QList<Range> m_ranges;
};

class FaultRule
{
public:
    // Reply: answer REPLY instead. Silent: no answer. Hang: no answer, and
    // nothing more from then on (echo included). Unplug: the line is cut
    // instead of answering. UnplugAfter: answered, then the line is cut.
    enum class Action { Reply, Silent, Hang, Unplug, UnplugAfter };

    static bool parse(const QString &regola, Action action, FaultRule *out, QString *error);

    bool matches(const QByteArray &upperCommand) const;
    // Counts this command as one more occurrence; true when the rule fires.
    bool hit();

    Action action() const { return m_action; }
    QByteArray reply() const { return m_reply; }

private:
    QByteArray m_pattern; // upper case, without a trailing '*'
    bool m_prefix = false;
    Occurrences m_when;
    Action m_action = Action::Reply;
    QByteArray m_reply = "ERROR";
    int m_seen = 0;
};
