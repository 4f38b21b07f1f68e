/*
 * Parses the fault-rule syntax into FaultRule objects and decides, command by command, whether a
 * rule fires. FaultRule::parse splits PATTERN, WHEN and REPLY, and hands WHEN to
 * Occurrences::parse. At run time matches() tests a command against the pattern. hit() counts the
 * command and asks Occurrences::contains whether that count is selected.
 */
#include "faultrules.h"

#include <QStringList>

bool Occurrences::parse(const QString &text, Occurrences *out, QString *error)
{
    // Cleared first, so an empty or failed text never keeps ranges from an earlier parse of the
    // same object.
    out->m_ranges.clear();
    if (text.trimmed().isEmpty())
        return true;
    for (const QString &part : text.split(',')) {
        const QString p = part.trimmed();
        bool ok1 = false, ok2 = true;
        Range r{0, 0};
        // "5-" has its dash at 1, from 5 and an empty tail, so to is -1 (open-ended). "2-4" gives
        // {2,4}. "-3" fails because its empty head does not convert.
        const int dash = p.indexOf('-');
        if (dash < 0) {
            r.from = r.to = p.toInt(&ok1);
        } else {
            r.from = p.left(dash).toInt(&ok1);
            const QString tail = p.mid(dash + 1);
            r.to = tail.isEmpty() ? -1 : tail.toInt(&ok2);
        }
        // Rejects non-numbers, occurrences below 1 and reversed ranges such as "4-2".
        if (!ok1 || !ok2 || r.from < 1 || (r.to >= 0 && r.to < r.from)) {
            *error = QStringLiteral("bad occurrence list \"%1\"").arg(text);
            return false;
        }
        out->m_ranges.append(r);
    }
    return true;
}

bool Occurrences::contains(int n) const
{
    // No ranges means the rule applies to every occurrence.
    if (m_ranges.isEmpty())
        return true;
    for (const Range &r : m_ranges) {
        if (n >= r.from && (r.to < 0 || n <= r.to))
            return true;
    }
    return false;
}

bool FaultRule::parse(const QString &regola, Action action, FaultRule *out, QString *error)
{
    const QStringList parts = regola.split('|');
    if (parts.size() > 3 || parts.value(0).trimmed().isEmpty()) {
        *error = QStringLiteral("bad rule \"%1\" (PATTERN[|WHEN[|REPLY]])").arg(regola);
        return false;
    }
    FaultRule r;
    r.m_action = action;
    QString pattern = parts[0].trimmed().toUpper();
    // Only one star is dropped, so "ATD**" leaves the prefix "ATD*", and a lone "*" leaves an
    // empty prefix that every command starts with.
    if (pattern.endsWith('*')) {
        r.m_prefix = true;
        pattern.chop(1);
    }
    r.m_pattern = pattern.toLatin1();
    if (!Occurrences::parse(parts.value(1), &r.m_when, error))
        return false;
    if (parts.size() == 3) {
        if (action != Action::Reply) {
            *error = QStringLiteral("only --error rules take a reply: \"%1\"").arg(regola);
            return false;
        }
        if (!parts[2].trimmed().isEmpty())
            r.m_reply = parts[2].trimmed().toLatin1();
    }
    *out = r;
    return true;
}

bool FaultRule::matches(const QByteArray &upperCommand) const
{
    if (!upperCommand.startsWith(m_pattern))
        return false;
    // Without '*', "AT" against "ATE0" reaches 'E' and fails, while "AT+CMGF" against "AT+CMGF=1"
    // passes on '='. The command must already be upper case, like m_pattern.
    if (m_prefix || upperCommand.size() == m_pattern.size())
        return true;
    const char next = upperCommand.at(m_pattern.size());
    return next == '=' || next == '?';
}

bool FaultRule::hit()
{
    // The pre-increment makes the first counted command occurrence 1, matching the 1-based WHEN
    // lists.
    return m_when.contains(++m_seen);
}
