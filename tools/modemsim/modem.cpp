/*
 * Simulates a GSM modem's AT command interface for SMS over a byte stream. receive queues incoming
 * bytes, and pump cuts them into command lines, or, after AT+CMGS, into a message body that ends
 * at Ctrl-Z or ESC. dispatch applies configured fault rules before answer and extended route each
 * command to its handler, and emitReply sends the reply through the output signal, possibly after
 * a delay. The handlers share the modem's settings (echo, error mode, text or PDU mode, character
 * set, +CNMI routing, the three SMS memories, SIM lock state) and the stored messages keyed by
 * index. store and produceReport add messages from outside the command path and announce them with
 * unsolicited lines.
 */
#include "modem.h"

#include "pdu.h"

#include <QTimer>

namespace {

// Ends the body typed after the AT+CMGS prompt and submits it; kEsc ends it and discards it, as
// finishSubmission shows.
constexpr char kCtrlZ = 26;
constexpr char kEsc = 27;
// A partial line longer than this that still has no CR or LF is thrown away whole.
constexpr int kMaxLine = 4096;

// Every reply line is wrapped in CR LF on both sides, so info("x") gives CR LF x CR LF CR LF OK CR
// LF.
QByteArray framed(const QByteArray &s) { return "\r\n" + s + "\r\n"; }
QByteArray ok() { return framed("OK"); }
QByteArray info(const QByteArray &line) { return framed(line) + ok(); }
QByteArray cms(int code) { return framed("+CMS ERROR: " + QByteArray::number(code)); }
// toLatin1 turns characters outside Latin-1 into '?'.
QByteArray quoted(const QString &s) { return '"' + s.toLatin1() + '"'; }

// Two ways of writing one number ("+39333...", "333...") agree in their
// last nine digits.
bool sameNumber(const QString &a, const QString &b)
{
    auto digits = [](const QString &n) {
        QString d;
        for (const QChar c : n) {
            if (c.isDigit())
                d += c;
        }
        return d;
    };
    const QString da = digits(a), db = digits(b);
    // If either side has fewer than nine digits, the full digit strings must match, and a number
    // with no digits matches nothing. For example, "+39 333 1234567" and "3331234567" both end in
    // 331234567 and agree, while "12345" matches only another 12345.
    if (da.size() < 9 || db.size() < 9)
        return !da.isEmpty() && da == db;
    return da.right(9) == db.right(9);
}

// "yy/MM/dd,hh:mm:ss+zz"; empty when the PDU holds no readable stamp.
QByteArray stampOf(const QDateTime &t, int quarters)
{
    // An invalid time gives the empty result that callers test before they add a quoted stamp.
    if (!t.isValid())
        return {};
    // The zone is the signed quarter-hour count in two digits: 4 gives "+04", -8 gives "-08" and 0
    // gives "+00".
    const QByteArray zone = QByteArray(quarters < 0 ? "-" : "+")
                            + QByteArray::number(qAbs(quarters)).rightJustified(2, '0');
    return t.toString(QStringLiteral("yy/MM/dd,HH:mm:ss")).toLatin1() + zone;
}

QByteArray stamp(const pdu::SmsPdu &m)
{
    return stampOf(m.orario, m.quartiOra);
}

int typeOfCentre(const pdu::SmsPdu &m)
{
    // Gives 145 when the centre address starts with '+' and 129 otherwise.
    return m.centro.startsWith('+') ? 145 : 129;
}

// <length> of a stored PDU: the octets after the service centre address.
int tpduLength(const StoredSms &m)
{
    // An explicit length wins, and a verbatim entry takes its length from its listed line.
    // Otherwise the first octet is the length of the centre address to skip: 30 octets starting
    // with 7 give 30 - 1 - 7 = 22. If that octet claims more than exists, the whole size is
    // returned.
    if (m.length >= 0)
        return m.length;
    if (m.verbatim)
        return pdu::leggiElencato(m.listed).lunghezzaTpdu;
    if (!m.pdu.isEmpty() && 1 + quint8(m.pdu[0]) <= m.pdu.size())
        return int(m.pdu.size()) - 1 - quint8(m.pdu[0]);
    return int(m.pdu.size());
}

QString partText(const std::optional<pdu::Concatenazione> &p)
{
    if (!p)
        return {};
    // Example: riferimento 12, totale 3 and numero 2 with riferimento16 set give "12/3/2w". No
    // part gives an empty string.
    return QStringLiteral("%1/%2/%3%4").arg(p->riferimento).arg(p->totale).arg(p->numero)
        .arg(p->riferimento16 ? QStringLiteral("w") : QString());
}

QString encodingName(pdu::Codifica c)
{
    // Any codifica other than Ucs2 and Bit8 is reported as gsm7.
    return c == pdu::Codifica::Ucs2 ? QStringLiteral("ucs2")
           : c == pdu::Codifica::Bit8 ? QStringLiteral("8bit") : QStringLiteral("gsm7");
}

// Splits "a,"b,c",d" on commas outside quotes and unquotes the pieces.
QList<QByteArray> splitArgs(const QByteArray &s)
{
    // Empty input gives no pieces at all, not one empty piece.
    QList<QByteArray> out;
    if (s.isEmpty())
        return out;
    QByteArray cur;
    bool inQuote = false;
    for (char c : s) {
        // Quotes only toggle the state and are dropped, and a comma inside them stays in the
        // piece. Example: 1,"a,b", 3 gives 1, a,b and 3.
        if (c == '"') {
            inQuote = !inQuote;
        } else if (c == ',' && !inQuote) {
            // Trimming runs after unquoting, so spaces at the ends of a quoted value are lost as
            // well.
            out.append(cur.trimmed());
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    // A quote left open makes the last piece empty.
    out.append(inQuote ? QByteArray() : cur.trimmed());
    return out;
}

// Returns false when s is not a whole decimal number, and *v is then 0.
bool toInt(const QByteArray &s, int *v)
{
    bool ok = false;
    *v = s.toInt(&ok);
    return ok;
}

// In <stat> order: PDU mode lists them as 0-3.
const QStringList kStatuses = {QStringLiteral("REC UNREAD"), QStringLiteral("REC READ"),
                               QStringLiteral("STO UNSENT"), QStringLiteral("STO SENT")};

} // namespace

// Echo, character set and mode start from the configuration; text mode is the starting mode only
// when PDU mode is refused. A locked PUK takes precedence over a configured PIN, and with neither
// of them the SIM state keeps its default.
Modem::Modem(const ModemConfig &config, QObject *parent)
    : QObject(parent), m_cfg(config)
{
    m_echo = !m_cfg.echoOff;
    m_cscs = m_cfg.charset;
    m_textMode = m_cfg.pduRefused;
    if (m_cfg.pukLocked)
        m_sim = Sim::Puk;
    else if (!m_cfg.pin.isEmpty())
        m_sim = Sim::Pin;
}

// A hung modem drops every byte until powerCycle. Otherwise the bytes are queued and pump handles
// what it can, which is nothing while a delayed reply is pending.
void Modem::receive(const QByteArray &bytes)
{
    if (m_hung)
        return;
    m_in.append(bytes);
    pump();
}

// Restores the power-on state: clears the input line and any half-typed SMS, lifts a hang, resets
// the settings and the SIM lock with three PIN tries, and sets all three memories to SM. Stored
// messages, the message reference and the submission and listing counters survive.
void Modem::powerCycle()
{
    resetLine();
    m_busy = false;
    m_hung = false;
    m_echo = !m_cfg.echoOff;
    m_cmee = 1;
    m_textMode = m_cfg.pduRefused;
    m_modeChosen = false;
    m_csdh = false;
    // Here the character set returns to 8859-1, whereas the constructor and ATZ use the configured
    // charset.
    m_cscs = "8859-1";
    m_cnmiMode = 0;
    m_cnmiMt = 0;
    m_cnmiDs = 0;
    m_csmpDcs = 0;
    m_csmpFo = 17;
    m_cusdN = 0;
    m_sim = m_cfg.pukLocked ? Sim::Puk : m_cfg.pin.isEmpty() ? Sim::Ready : Sim::Pin;
    m_pinTries = 3;
    for (QString &m : m_mem)
        m = QStringLiteral("SM");
}

// Forgets unprocessed input, echo progress, a pending CRLF and any SMS body being collected.
void Modem::resetLine()
{
    m_in.clear();
    m_echoed = 0;
    m_afterCR = false;
    m_collecting = false;
    m_sendText.clear();
}

// Loops until the input runs out, a delayed reply sets m_busy or a fault hangs the modem. Each
// turn handles one command line or one stretch of an SMS body.
void Modem::pump()
{
    while (!m_busy && !m_hung && !m_in.isEmpty()) {
        // While a body is being collected, everything up to Ctrl-Z or ESC belongs to it, CR and LF
        // included, and it is echoed as it arrives.
        if (m_collecting) {
            int end = -1;
            for (int i = 0; i < m_in.size() && end < 0; ++i) {
                if (m_in[i] == kCtrlZ || m_in[i] == kEsc)
                    end = i;
            }
            const QByteArray chunk = end < 0 ? m_in : m_in.left(end);
            if (m_echo && !chunk.isEmpty())
                emit output(chunk);
            m_sendText.append(chunk);
            // With no terminator yet, all the input goes into m_sendText and the loop waits for
            // more bytes.
            if (end < 0) {
                m_in.clear();
                return;
            }
            const char term = m_in[end];
            // The terminator is consumed but not echoed, and any bytes after it are read as
            // commands on the next turns.
            m_in.remove(0, end + 1);
            emitReply(finishSubmission(term));
            continue;
        }

        // A LF right after a CR finishes a CRLF: swallow it silently.
        if (m_afterCR && m_in.startsWith('\n')) {
            m_in.remove(0, 1);
            m_afterCR = false;
            continue;
        }
        // Any other byte cancels the pending CRLF, so a later lone LF ends a line of its own.
        m_afterCR = false;

        int end = -1;
        for (int i = 0; i < m_in.size() && end < 0; ++i) {
            if (m_in[i] == '\r' || m_in[i] == '\n')
                end = i;
        }
        if (end < 0) {
            // Echo as typed, so a person at a terminal sees the characters.
            if (m_echo && m_in.size() > m_echoed)
                emit output(m_in.mid(m_echoed));
            // m_echoed marks how much of the partial line has already gone out, so the next call
            // echoes only the new bytes.
            m_echoed = m_in.size();
            // Past kMaxLine without an end, the partial line is dropped and echo starts over.
            if (m_in.size() > kMaxLine) {
                m_in.clear();
                m_echoed = 0;
            }
            return;
        }
        // The rest of the line and its CR or LF are echoed raw, backspaces included.
        if (m_echo)
            emit output(m_in.mid(m_echoed, end + 1 - m_echoed));
        // Remembering the CR lets an LF that arrives in a later receive call still be taken as its
        // partner.
        m_afterCR = m_in[end] == '\r';
        QByteArray line;
        for (int i = 0; i < end; ++i) {
            const char c = m_in[i];
            // Backspace or DEL removes the character before it, and on an empty line it removes
            // nothing. Example: "ATX\bI" becomes "ATI".
            if (c == '\b' || c == 127)
                line.chop(1);
            else
                line.append(c);
        }
        // The echo position resets because the consumed line is gone from m_in.
        m_in.remove(0, end + 1);
        m_echoed = 0;
        line = line.trimmed();
        if (line.isEmpty())
            continue; // empty line: only its echo
        // The signal fires before dispatch, so observers see the command even when a fault rule
        // silences its reply.
        emit commandReceived(QString::fromLatin1(line));
        emitReply(dispatch(line));
    }
}

// Waits the configured delay plus the reply's own extraDelayMs before sending. A silent reply
// sends nothing and sets no delay.
void Modem::emitReply(const Reply &r)
{
    if (r.silent)
        return;
    const int delay = m_cfg.replyDelayMs + r.extraDelayMs;
    // The lambda holds its own copy of r, so it outlives the caller. A follow-up line goes out
    // ussdDelayMs after the reply itself.
    auto send = [this, r] {
        emit output(r.data);
        if (r.unplugAfter)
            emit unplug();
        if (!r.followUp.isEmpty()) {
            QTimer::singleShot(m_cfg.ussdDelayMs, this, [this, f = r.followUp] { emit output(f); });
        }
    };
    // With a zero or negative delay the reply goes out at once, and pump continues its loop.
    if (delay <= 0) {
        send();
        return;
    }
    // m_busy stops pump until the timer fires. The timer then sends, clears m_busy and pumps
    // again, so commands typed in the meantime are answered in order after this reply.
    m_busy = true;
    QTimer::singleShot(delay, this, [this, send] {
        send();
        m_busy = false;
        pump();
    });
}

// Fault rules are tried in configuration order against the upper-cased line. The first rule that
// matches and whose hit() returns true decides the reply, and no later rule is tried.
Modem::Reply Modem::dispatch(const QByteArray &line)
{
    const QByteArray upper = line.toUpper();
    for (FaultRule &rule : m_cfg.rules) {
        if (rule.matches(upper) && rule.hit()) {
            emit trace(QStringLiteral("rule fired for %1").arg(QString::fromLatin1(line)));
            switch (rule.action()) {
            case FaultRule::Action::Silent:
                return {{}, true};
            // Hang and Unplug set m_hung, so receive drops all later input until powerCycle.
            case FaultRule::Action::Hang:
                m_hung = true;
                return {{}, true};
            case FaultRule::Action::Unplug:
                m_hung = true;
                emit unplug();
                return {{}, true};
            // The command is answered normally and unplug follows once the reply is sent. m_hung
            // is set at once, so bytes after this command are lost.
            case FaultRule::Action::UnplugAfter: {
                Reply r = answer(line, upper);
                m_hung = true;
                r.unplugAfter = true;
                r.silent = false;
                return r;
            }
            // A canned reply is framed as it is, with no final OK.
            case FaultRule::Action::Reply:
                return {framed(rule.reply())};
            }
        }
    }
    return answer(line, upper);
}

// Only one basic command per line is recognised. A line not starting with AT, or with an unknown
// remainder such as "ATE0V1", gets ERROR.
Modem::Reply Modem::answer(const QByteArray &line, const QByteArray &upper)
{

    if (!upper.startsWith("AT"))
        return {framed("ERROR")};
    const QByteArray rest = upper.mid(2);
    if (rest.isEmpty())
        return {ok()};

    // The extended name runs up to '=' or '?'. rawTail is cut from the original line, so quoted
    // arguments keep their case: AT+cscs="ucs2" gives the name +CSCS and the raw tail ="ucs2".
    if (rest.startsWith('+')) {
        int n = 1;
        while (n < rest.size() && rest[n] != '=' && rest[n] != '?')
            ++n;
        return extended(rest.left(n), rest.mid(n), line.mid(2 + n));
    }
    // A bare ATE counts as E0.
    if (rest == "E0" || rest == "E1" || rest == "E") {
        m_echo = rest == "E1";
        return {ok()};
    }
    // ATZ and AT&F reset echo, error mode, character set and the +CSMP values, but leave text/PDU
    // mode, +CNMI and the memories as they are.
    if (rest == "Z" || rest == "&F") {
        m_echo = !m_cfg.echoOff;
        m_cmee = 1;
        m_cscs = m_cfg.charset;
        m_csmpDcs = 0;
        m_csmpFo = 17;
        return {ok()};
    }
    if (rest == "I")
        return {framed(m_cfg.manufacturer + ' ' + m_cfg.model) + ok()};
    if (rest == "H" || rest == "H0")
        return {ok()};
    // The dial string is taken from the original line after "ATD" and keeps its case.
    if (rest.startsWith('D'))
        return dial(line.mid(3).trimmed());
    return {framed("ERROR")};
}

// tail decides the form: "=?" is test, "?" is read, "=..." is set, and an empty tail is the bare
// action. Only the set form gets arguments, split from the raw tail.
Modem::Reply Modem::extended(const QByteArray &name, const QByteArray &tail, const QByteArray &rawTail)
{
    const bool test = tail == "=?";
    const bool read = tail == "?";
    const bool set = tail.startsWith('=') && !test;
    const QList<QByteArray> args = set ? splitArgs(rawTail.mid(1)) : QList<QByteArray>();
    const Reply error{framed("ERROR")};

    // The identification commands accept only the bare form; any tail gives ERROR.
    if (name == "+GMI" || name == "+CGMI")
        return tail.isEmpty() ? Reply{info(m_cfg.manufacturer)} : error;
    if (name == "+GMM" || name == "+CGMM")
        return tail.isEmpty() ? Reply{info(m_cfg.model)} : error;
    if (name == "+GMR" || name == "+CGMR")
        return tail.isEmpty() ? Reply{info(m_cfg.revision)} : error;
    if (name == "+GSN" || name == "+CGSN")
        return tail.isEmpty() ? Reply{info(m_cfg.imei)} : error;
    if (name == "+CSQ") {
        if (test)
            return {info("+CSQ: (0-31,99),(0-7,99)")};
        // Signal quality comes from the configuration, and the second field is always 99.
        return tail.isEmpty() ? Reply{info("+CSQ: " + QByteArray::number(m_cfg.rssi) + ",99")} : error;
    }
    if (name == "+CMEE") {
        int v = 0;
        if (read)
            return {info("+CMEE: " + QByteArray::number(m_cmee))};
        if (test)
            return {info("+CMEE: (0-2)")};
        // Only one argument from 0 to 2 is accepted; cme() gives the numeric code for both 1 and
        // 2.
        if (set && args.size() == 1 && toInt(args[0], &v) && v >= 0 && v <= 2) {
            m_cmee = v;
            return {ok()};
        }
        return error;
    }
    if (name == "+CPIN")
        return test ? Reply{ok()} : read ? cpin({}) : set ? cpin(args) : error;
    if (name == "+CREG") {
        // The read form always returns the fixed pair 0,1, and set and test are accepted but
        // change nothing.
        if (read)
            return {info("+CREG: 0,1")};
        return set || test ? Reply{ok()} : error;
    }
    if (name == "+CSCS") {
        if (read)
            return {info("+CSCS: " + quoted(QString::fromLatin1(m_cscs)))};
        if (test) {
            QByteArrayList sets;
            for (const QByteArray &c : m_cfg.charsets)
                sets << '"' + c + '"';
            return {info("+CSCS: (" + sets.join(',') + ")")};
        }
        // The text-mode character set of SMS texts and of the numbers in
        // them; the commands themselves stay ASCII.
        if (set && args.size() == 1 && m_cfg.charsets.contains(args[0].toUpper())) {
            // The value is stored upper-cased, because teText and teField compare m_cscs with
            // upper-case names.
            m_cscs = args[0].toUpper();
            return {ok()};
        }
        return error;
    }
    if (name == "+CMGF") {
        int v = 0;
        if (read)
            return {info("+CMGF: " + QByteArray(m_textMode ? "1" : "0"))};
        if (test)
            return {info(m_cfg.pduRefused ? "+CMGF: (1)" : "+CMGF: (0,1)")};
        if (set && args.size() == 1 && toInt(args[0], &v) && (v == 0 || v == 1)) {
            // AT+CMGF=0 is answered with +CMS 303 when the configuration refuses PDU mode.
            if (v == 0 && m_cfg.pduRefused)
                return {cms(303)};
            m_textMode = v == 1;
            // m_modeChosen makes deliveryLines use the PDU form of +CMT while in PDU mode.
            m_modeChosen = true;
            return {ok()};
        }
        return error;
    }
    if (name == "+CNMI") {
        if (read) {
            return {info("+CNMI: " + QByteArray::number(m_cnmiMode) + ','
                         + QByteArray::number(m_cnmiMt) + ",0," + QByteArray::number(m_cnmiDs) + ",0")};
        }
        if (test)
            return {info("+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)")};
        if (!set || args.isEmpty() || args.size() > 5)
            return error;
        int mode = 0, mt = 0, ds = 0;
        // mode may be 0 to 3. An empty or missing <mt> or <ds> counts as 0, not as its previous
        // value, and the third and fifth fields are never checked.
        if (!toInt(args[0], &mode) || mode < 0 || mode > 3)
            return error;
        if (args.size() > 1 && !args[1].isEmpty() && (!toInt(args[1], &mt) || mt < 0 || mt > 3))
            return error;
        if (args.size() > 3 && !args[3].isEmpty() && (!toInt(args[3], &ds) || ds < 0 || ds > 2))
            return error;
        // A terminal that never tells the computer of a new SMS.
        if (m_cfg.noIndications && (mode != 0 || mt != 0 || ds != 0))
            return {cms(303)};
        m_cnmiMode = mode;
        m_cnmiMt = mt;
        m_cnmiDs = ds;
        return {ok()};
    }
    if (name == "+CSMP") {
        // <fo>,<vp>,<pid>,<dcs>: <dcs> (0 GSM 7-bit, 8 UCS2) and the
        // status report bit of <fo> (0x20) are applied.
        if (read)
            return {info("+CSMP: " + QByteArray::number(m_csmpFo) + ",167,0," + QByteArray::number(m_csmpDcs))};
        if (test)
            return {ok()};
        int dcs = 0, fo = 0;
        if (!set || args.isEmpty() || args.size() > 4)
            return error;
        if (!args[0].isEmpty()) {
            // <fo> must lie between 0 and 255 with its low two bits 01. So 17 passes, 49 passes
            // and also asks for a report through 0x20, and 16 fails. An empty <fo> keeps the
            // current value, and <vp> and <pid> are ignored.
            if (!toInt(args[0], &fo) || fo < 0 || fo > 255 || (fo & 3) != 1)
                return error;
            m_csmpFo = fo;
        }
        // <dcs> is read only when all four fields are given.
        if (args.size() == 4 && !args[3].isEmpty()) {
            if (!toInt(args[3], &dcs) || (dcs != 0 && dcs != 8))
                return error;
            m_csmpDcs = dcs;
        }
        return {ok()};
    }
    if (name == "+CSCA")
        return read ? Reply{info("+CSCA: \"+390000000000\",145")} : Reply{ok()};
    if (name == "+CSDH") {
        if (read)
            return {info("+CSDH: " + QByteArray(m_csdh ? "1" : "0"))};
        if (test)
            return {info("+CSDH: (0,1)")};
        if (set && args.size() == 1 && (args[0] == "0" || args[0] == "1")) {
            m_csdh = args[0] == "1";
            return {ok()};
        }
        return error;
    }
    if (name == "+CPMS") {
        // While the SIM waits for a PIN or PUK, the storage commands answer with simGate's +CMS
        // code; empty data means the SIM is ready.
        if (const Reply gate = simGate(); !gate.data.isEmpty())
            return gate;
        if (read) {
            QByteArray s = "+CPMS: ";
            for (int i = 0; i < 3; ++i) {
                // Each memory shows its name, used count and total. For MT, both the used count
                // and the total cover SM and ME together.
                s += (i ? "," : "") + quoted(m_mem[i]) + ',' + QByteArray::number(used(m_mem[i])) + ','
                     + QByteArray::number(total(m_mem[i]));
            }
            return {info(s)};
        }
        if (test) {
            QByteArrayList mems;
            // The test form lists only the memories memoryKnown accepts, in the order ME, MT, SM,
            // and gives the same list for all three places.
            for (const char *m : {"ME", "MT", "SM"}) {
                if (memoryKnown(QString::fromLatin1(m)))
                    mems << '"' + QByteArray(m) + '"';
            }
            const QByteArray l = '(' + mems.join(',') + ')';
            return {info("+CPMS: " + l + ',' + l + ',' + l)};
        }
        return set ? cpms(args) : error;
    }
    if (name == "+CMGL" && test && !m_textMode)
        return {info("+CMGL: (0-4)")};
    // Text mode lists status names. A bare AT+CMGL uses the default status, which is REC UNREAD in
    // text mode and 0 in PDU mode.
    if (name == "+CMGL")
        return test ? Reply{info("+CMGL: (\"REC UNREAD\",\"REC READ\",\"STO UNSENT\",\"STO SENT\",\"ALL\")")}
               : tail.isEmpty() ? cmgl({}) : set ? cmgl(args) : error;
    if (name == "+CMGR")
        return set ? cmgr(args) : test ? Reply{ok()} : error;
    if (name == "+CMGD")
        return set ? cmgd(args) : test ? Reply{ok()} : error;
    if (name == "+CMGS")
        return set ? cmgs(args) : test ? Reply{ok()} : error;
    if (name == "+CUSD") {
        if (read)
            return {info("+CUSD: " + QByteArray::number(m_cusdN))};
        if (test)
            return {info("+CUSD: (0-2)")};
        return set ? cusd(args) : error;
    }
    if (name == "+CHUP")
        return tail.isEmpty() ? Reply{ok()} : error;
    return error;
}

// With AT+CMEE=0 a plain ERROR hides the code.
Modem::Reply Modem::cme(int code) const
{
    return {m_cmee == 0 ? framed("ERROR") : framed("+CME ERROR: " + QByteArray::number(code))};
}

// Returns an empty reply when the SIM is ready, and each caller tests data for emptiness to decide
// whether to go on.
Modem::Reply Modem::simGate() const
{
    if (m_sim == Sim::Pin)
        return {cms(311)};
    if (m_sim == Sim::Puk)
        return {cms(316)};
    return {};
}

// With no arguments it reports the lock state. A PIN attempt succeeds only against the configured
// PIN, and three wrong ones in a row (m_pinTries 3 to 0) move the SIM to the PUK state. A PUK
// attempt needs the PUK and a non-empty new PIN, which replaces the configured one, so a later
// powerCycle asks for the new PIN.
Modem::Reply Modem::cpin(const QList<QByteArray> &args)
{
    if (args.isEmpty()) {
        const char *s = m_sim == Sim::Ready ? "READY" : m_sim == Sim::Pin ? "SIM PIN" : "SIM PUK";
        return {info("+CPIN: " + QByteArray(s))};
    }
    if (args.size() > 2)
        return {framed("ERROR")};
    const QString code = QString::fromLatin1(args[0]);
    switch (m_sim) {
    case Sim::Ready:
        return cme(3); // nothing to unlock
    case Sim::Pin:
        if (code == m_cfg.pin) {
            m_sim = Sim::Ready;
            m_pinTries = 3;
            return {ok()};
        }
        if (--m_pinTries <= 0)
            m_sim = Sim::Puk;
        return cme(16);
    case Sim::Puk:
        if (args.size() == 2 && code == m_cfg.puk && !args[1].isEmpty()) {
            m_cfg.pin = QString::fromLatin1(args[1]);
            m_sim = Sim::Ready;
            m_pinTries = 3;
            return {ok()};
        }
        return cme(16);
    }
    return {framed("ERROR")};
}

// Only MT, ME and SM exist, and the configuration can mark any of them unknown.
bool Modem::memoryKnown(const QString &mem) const
{
    return (mem == QLatin1String("MT") || mem == QLatin1String("ME") || mem == QLatin1String("SM"))
           && !m_cfg.unknownMemories.contains(mem);
}

// With <mem1> set to MT every stored message is visible; otherwise only messages in that memory
// are.
bool Modem::inView(const StoredSms &m) const
{
    return m_mem[0] == QLatin1String("MT") || m.memory == m_mem[0];
}

// MT counts every stored message, whatever its memory.
int Modem::used(const QString &mem) const
{
    int n = 0;
    for (const StoredSms &m : m_messages)
        n += (mem == QLatin1String("MT") || m.memory == mem) ? 1 : 0;
    return n;
}

// Any other name, MT included, gets both capacities added together.
int Modem::total(const QString &mem) const
{
    if (mem == QLatin1String("SM"))
        return m_cfg.smCapacity;
    if (mem == QLatin1String("ME"))
        return m_cfg.meCapacity;
    return m_cfg.smCapacity + m_cfg.meCapacity;
}

// Sets <mem1>, <mem2> and <mem3> from up to three arguments, and places not given keep their
// memory. Every argument is checked before any is applied, so one unknown name gives +CMS 302 and
// leaves all three unchanged. Example: AT+CPMS="me" changes only <mem1> and reports used and total
// for all three.
Modem::Reply Modem::cpms(const QList<QByteArray> &args)
{
    if (args.isEmpty() || args.size() > 3)
        return {framed("ERROR")};
    QString chosen[3] = {m_mem[0], m_mem[1], m_mem[2]};
    for (int i = 0; i < args.size(); ++i) {
        const QString mem = QString::fromLatin1(args[i]).toUpper();
        if (!memoryKnown(mem))
            return {cms(302)};
        chosen[i] = mem;
    }
    QByteArray s = "+CPMS: ";
    for (int i = 0; i < 3; ++i) {
        m_mem[i] = chosen[i];
        s += (i ? "," : "") + QByteArray::number(used(m_mem[i])) + ',' + QByteArray::number(total(m_mem[i]));
    }
    return {info(s)};
}

// An SMS text in the terminal's character set (AT+CSCS). Without the long
// headers a line break goes out as CR LF, as it always did here; with
// AT+CSDH=1 every character is one octet as it is, so <length> counts them.
QByteArray Modem::teText(const QString &text) const
{
    // UCS2 and GSM go through the pdu helpers with no line-break handling.
    if (m_cscs == "UCS2")
        return pdu::inUcs2Esadecimale(text);
    if (m_cscs == "GSM")
        return pdu::inSeptetti(text);
    // UTF-8 turns LF into CR LF only without the long headers; a CR that is already there is kept.
    if (m_cscs == "UTF-8")
        return m_csdh ? text.toUtf8() : QString(text).replace(QLatin1Char('\n'), QLatin1String("\r\n")).toUtf8();
    QString t = text;
    // IRA keeps ASCII only and turns other characters into '?'. For the other sets, toLatin1 turns
    // characters above 255 into '?'.
    if (m_cscs == "IRA") {
        for (QChar &c : t) {
            if (c.unicode() > 127)
                c = QLatin1Char('?');
        }
    }
    if (m_csdh)
        return t.toLatin1();
    // Every form of line break becomes CR LF: "a\r\nb\rc\nd" gives "a\r\nb\r\nc\r\nd". CR LF is
    // collapsed first so that it does not double.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace('\r', '\n');
    return t.toLatin1().replace("\n", "\r\n");
}

// Fields such as numbers get no line-break conversion, and characters beyond 127 for IRA or 255
// otherwise become '?'. UCS2, GSM and UTF-8 fields use teText's encoding.
QByteArray Modem::teField(const QString &text) const
{
    if (m_cscs == "UCS2" || m_cscs == "GSM" || m_cscs == "UTF-8")
        return teText(text);
    QString t = text;
    for (QChar &c : t) {
        if (c.unicode() > (m_cscs == "IRA" ? 127 : 255))
            c = QLatin1Char('?');
    }
    return t.toLatin1();
}

// The reverse of teField for typed arguments. Only UCS2 can fail, when the field is not readable
// hexadecimal UCS2, and text is then left empty.
bool Modem::fromTeField(const QByteArray &field, QString *text) const
{
    text->clear();
    if (m_cscs == "UCS2") {
        const auto t = pdu::daUcs2Esadecimale(field);
        *text = t.value_or(QString());
        return t.has_value();
    }
    if (m_cscs == "GSM")
        *text = pdu::daSeptetti(field);
    else if (m_cscs == "UTF-8")
        *text = QString::fromUtf8(field);
    else
        *text = QString::fromLatin1(field);
    return true;
}

namespace {

// Text-mode <data>: the text, or the user data in hexadecimal when it is
// 8-bit, UCS2 or carries a header (27.005).
bool hexBody(const pdu::SmsPdu &m)
{
    // Bit 0x40 of primoOttetto marks the header, and any codifica other than Gsm7 also forces hex.
    return (m.primoOttetto & 0x40) || m.codifica != pdu::Codifica::Gsm7;
}

QByteArray num(int v) { return QByteArray::number(v); }

} // namespace

// One listed entry, header line and text line(s); marks it read.
QByteArray Modem::listEntry(StoredSms &m)
{
    // The status index is taken before the entry is marked read, so this listing still shows it as
    // unread.
    const int statIndex = int(kStatuses.indexOf(m.status));
    if (m.status == QLatin1String("REC UNREAD"))
        m.status = QStringLiteral("REC READ");
    const QByteArray head = "+CMGL: " + num(m.index) + ',';
    // In PDU mode the header has the numeric <stat>, an empty <alpha> and the TPDU length,
    // followed by the PDU line.
    if (!m_textMode)
        return head + num(statIndex) + ",," + num(tpduLength(m)) + "\r\n" + entryInserts() + pduLine(m);

    QByteArray stat = kStatuses.value(statIndex).toLatin1();
    // m_listed counts text-mode entries over the modem's whole life, and garbleWhen names the
    // counts at which the status gets damaged. Example: garbleWhen {2} garbles only the second
    // entry ever listed in text mode.
    ++m_listed;
    if (m_cfg.garble != ModemConfig::Garble::None && m_cfg.garbleWhen.contains(m_listed)) {
        if (m_cfg.garble == ModemConfig::Garble::Lower)
            stat = stat.toLower();
        else
            stat.remove(2, 1); // "REC UNREAD" -> "RE UNREAD"
    }
    const pdu::SmsPdu d = decoded(m);
    // What text mode cannot show (an empty place, a damaged PDU) it leaves out.
    if (m.verbatim && !d.valido)
        return {};
    // A valid status report is listed with the report fields in place of an address and text.
    if (d.valido && d.tipo == pdu::Tipo::RapportoStato)
        return head + '"' + stat + "\"," + reportTextFields(d) + "\r\n";
    QByteArray line = head + '"' + stat + "\",\"" + teField(d.indirizzo) + "\",,";
    // Only a Deliver carries a time stamp here; other kinds leave the field empty.
    if (d.tipo == pdu::Tipo::Deliver && !stamp(d).isEmpty())
        line += '"' + stamp(d) + '"';
    const QByteArray body = hexBody(d) ? d.datiUtente.toHex().toUpper() : teText(d.testo);
    // With AT+CSDH=1 the header adds the address type and the body length, counted in octets of
    // the encoded body.
    if (m_csdh)
        line += ',' + num(d.tipoIndirizzo) + ',' + num(int(body.size()));
    // The configured entry inserts land between the header and the body.
    return line + "\r\n" + entryInserts() + body + "\r\n";
}

// A delivered SMS (+CMT), without the leading line break.
QByteArray Modem::deliveryLines(const QByteArray &pdu) const
{
    // The PDU is decoded only for its fields; the PDU form prints the octets it was given, as hex.
    const pdu::SmsPdu d = pdu::decodifica(pdu);
    // Before any AT+CMGF the text form, which gateways that set the mode
    // late rely on; real terminals would already use the PDU form.
    if (!m_textMode && (m_modeChosen || m_cfg.strictCmt)) {
        // The length is the decoder's TPDU length, which leaves out the centre address octets.
        return "+CMT: ," + num(d.lunghezzaTpdu) + "\r\n" + pdu.toHex().toUpper() + "\r\n";
    }
    QByteArray head = "+CMT: \"" + teField(d.indirizzo) + "\",,";
    if (!stamp(d).isEmpty())
        head += '"' + stamp(d) + '"';
    const QByteArray body = hexBody(d) ? d.datiUtente.toHex().toUpper() : teText(d.testo);
    if (m_csdh) {
        // The long header adds, in order: address type, first octet, pid, dcs, the centre address
        // and its type, and the body length.
        head += ',' + num(d.tipoIndirizzo) + ',' + num(d.primoOttetto) + ',' + num(d.pid) + ',' + num(d.dcs) + ','
                + '"' + teField(d.centro) + "\"," + num(typeOfCentre(d)) + ',' + num(int(body.size()));
    }
    return head + "\r\n" + body + "\r\n";
}

// What a faulty terminal slips between a listed header and its text.
QByteArray Modem::entryInserts() const
{
    QByteArray out;
    for (const QString &l : m_cfg.entryUrcs)
        out += framed(l.toLatin1());
    return out;
}

// What a faulty terminal slips into a listing after its first entry.
QByteArray Modem::listingInserts() const
{
    QByteArray out;
    for (const QString &l : m_cfg.listingUrcs)
        out += framed(l.toLatin1());
    // Each configured pair becomes a new Deliver stamped now with quartiOra 4, so its stamp ends
    // in "+04". A pair that fails to encode is skipped.
    for (const auto &[from, text] : m_cfg.listingCmts) {
        pdu::Deliver d;
        d.mittente = from;
        d.testo = text;
        d.orario = QDateTime::currentDateTime();
        d.quartiOra = 4;
        const pdu::Codificato c = pdu::codificaDeliver(d);
        if (c.ok)
            out += "\r\n" + deliveryLines(c.ottetti);
    }
    return out;
}

// Text mode takes a status name (REC UNREAD by default) or ALL. PDU mode takes 0 to 4, where 4
// means all and 0 is the default. Example: AT+CMGL=1 in PDU mode lists REC READ entries only.
Modem::Reply Modem::cmgl(const QList<QByteArray> &args)
{
    if (const Reply gate = simGate(); !gate.data.isEmpty())
        return gate;
    if (args.size() > 1)
        return {framed("ERROR")};
    QString stat;
    if (m_textMode) {
        stat = args.isEmpty() ? QStringLiteral("REC UNREAD") : QString::fromLatin1(args[0]).toUpper();
        if (stat != QLatin1String("ALL") && !kStatuses.contains(stat))
            return {framed("ERROR")};
    } else {
        // PDU mode takes the numeric <stat>: 0-3, 4 for all.
        int n = 0;
        if (!args.isEmpty() && (!toInt(args[0], &n) || n < 0 || n > 4))
            return {framed("ERROR")};
        stat = n == 4 ? QStringLiteral("ALL") : kStatuses[n];
    }

    QByteArray body;
    bool first = true;
    // Listing marks each unread entry it shows as read.
    for (StoredSms &m : m_messages) {
        if (!inView(m) || (stat != QLatin1String("ALL") && m.status != stat))
            continue;
        body += listEntry(m);
        // The listing inserts follow the first matched entry, even one that listEntry leaves
        // empty.
        if (first)
            body += listingInserts();
        first = false;
    }
    // When nothing matches, the reply is OK alone, with no leading line break.
    return {body.isEmpty() ? ok() : "\r\n" + body + ok()};
}

// An index that is free or outside <mem1> gets +CMS 321.
Modem::Reply Modem::cmgr(const QList<QByteArray> &args)
{
    if (const Reply gate = simGate(); !gate.data.isEmpty())
        return gate;
    int index = 0;
    if (args.size() != 1 || !toInt(args[0], &index))
        return {framed("ERROR")};
    auto it = m_messages.find(index);
    if (it == m_messages.end() || !inView(*it))
        return {cms(321)};
    // The status is taken before the entry is marked read, so the first read still shows REC
    // UNREAD.
    const QByteArray stat = it->status.toLatin1();
    if (it->status == QLatin1String("REC UNREAD"))
        it->status = QStringLiteral("REC READ");
    if (!m_textMode) {
        return {"\r\n+CMGR: " + num(int(kStatuses.indexOf(QString::fromLatin1(stat)))) + ",," + num(tpduLength(*it))
                + "\r\n" + pduLine(*it) + ok()};
    }
    const pdu::SmsPdu d = decoded(*it);
    // In text mode, a verbatim entry that does not decode reads as a bare OK.
    if (it->verbatim && !d.valido)
        return {ok()};
    if (d.valido && d.tipo == pdu::Tipo::RapportoStato)
        return {"\r\n+CMGR: \"" + stat + "\"," + reportTextFields(d) + "\r\n" + ok()};
    QByteArray head = "+CMGR: \"" + stat + "\",\"" + teField(d.indirizzo) + "\",,";
    if (d.tipo == pdu::Tipo::Deliver && !stamp(d).isEmpty())
        head += '"' + stamp(d) + '"';
    const QByteArray body = hexBody(d) ? d.datiUtente.toHex().toUpper() : teText(d.testo);
    if (m_csdh) {
        head += ',' + num(d.tipoIndirizzo) + ',' + num(d.primoOttetto) + ',' + num(d.pid) + ',' + num(d.dcs) + ',';
        // Only a Submit has the validity field, which is left empty when validitaMinuti is
        // negative.
        if (d.tipo == pdu::Tipo::Submit)
            head += (d.validitaMinuti >= 0 ? num(d.validitaMinuti) : QByteArray()) + ',';
        head += '"' + teField(d.centro) + "\"," + num(typeOfCentre(d)) + ',' + num(int(body.size()));
    }
    return {"\r\n" + head + "\r\n" + body + "\r\n" + ok()};
}

// With flag 0 or no flag, only <index> is deleted. Flags 1 to 4 ignore <index> and sweep the view:
// AT+CMGD=1,2 removes the REC READ and STO SENT entries in <mem1>.
Modem::Reply Modem::cmgd(const QList<QByteArray> &args)
{
    if (const Reply gate = simGate(); !gate.data.isEmpty())
        return gate;
    int index = 0, flag = 0;
    if (args.isEmpty() || args.size() > 2 || !toInt(args[0], &index)
        || (args.size() == 2 && (!toInt(args[1], &flag) || flag < 0 || flag > 4))) {
        return {framed("ERROR")};
    }
    QList<int> doomed;
    if (flag == 0) {
        auto it = m_messages.constFind(index);
        if (it == m_messages.cend() || !inView(*it)) {
            emit trace(QStringLiteral("delete of free index %1").arg(index));
            // Deleting a free index answers OK unless strictDelete asks for +CMS 321.
            return {m_cfg.strictDelete ? cms(321) : ok()};
        }
        doomed << index;
    } else {
        // 1: read, 2: + sent, 3: + unsent, 4: everything in the view
        QStringList kinds{QStringLiteral("REC READ")};
        if (flag >= 2)
            kinds << QStringLiteral("STO SENT");
        if (flag >= 3)
            kinds << QStringLiteral("STO UNSENT");
        // Indexes are collected first and removed afterwards, so the hash is never changed while
        // it is being iterated.
        for (const StoredSms &m : std::as_const(m_messages)) {
            if (inView(m) && (flag == 4 || kinds.contains(m.status)))
                doomed << m.index;
        }
    }
    for (int i : doomed) {
        const StoredSms m = m_messages.take(i);
        // Each removal is announced with its index and the memory it was in.
        emit messageDeleted(i, m.memory);
    }
    return {ok()};
}

// Only opens the prompt; the body arrives later through pump and finishSubmission.
Modem::Reply Modem::cmgs(const QList<QByteArray> &args)
{
    if (const Reply gate = simGate(); !gate.data.isEmpty())
        return gate;
    if (args.isEmpty() || args.size() > 2 || args[0].isEmpty())
        return {framed("ERROR")};
    // The single argument, 1 to 255, is kept in m_sendLength so the typed hex can be decoded
    // against it; m_sendTo stays empty.
    if (!m_textMode) {
        // PDU mode: AT+CMGS=<length of the TPDU in octets>
        if (args.size() != 1 || !toInt(args[0], &m_sendLength) || m_sendLength < 1 || m_sendLength > 255)
            return {framed("ERROR")};
        m_sendTo.clear();
    } else if (!fromTeField(args[0], &m_sendTo)) {
        // Reached only with UCS2, when the number is not readable hexadecimal. A second argument
        // is accepted but never read.
        emit trace(QStringLiteral("number not in the character set %1").arg(QString::fromLatin1(m_cscs)));
        return {cms(305)};
    }
    // From here pump collects bytes into m_sendText until Ctrl-Z or ESC. m_collectingPdu fixes how
    // the body will be read to the mode in force at the prompt.
    m_collecting = true;
    m_collectingPdu = !m_textMode;
    m_sendText.clear();
    // The space after '>' is left out when promptNoSpace is configured.
    return {m_cfg.promptNoSpace ? QByteArray("\r\n>") : QByteArray("\r\n> ")};
}

// With <dcs> 8 the text is typed as the hexadecimal UCS2 octets, whatever
// the character set; with 0 it is typed in the character set and goes out
// in the GSM alphabet, a character the alphabet lacks as "?". Either way it
// must fit one SMS: text mode has no concatenated SMS.
Submission Modem::textSubmission(const QByteArray &typed, int *error) const
{
    Submission s;
    s.to = m_sendTo;
    const bool ucs2 = m_csmpDcs == 8;
    s.encoding = ucs2 ? QStringLiteral("ucs2") : QStringLiteral("gsm7");
    // Bit 0x20 of the +CSMP <fo> asks for a status report.
    s.reportRequested = m_csmpFo & 0x20;
    // With UCS2 as the character set the typed text is hex even when <dcs> is 0, and it is then
    // mapped to the GSM alphabet below. Hex that does not decode gives +CMS 305.
    if (ucs2 || m_cscs == "UCS2") {
        const auto t = pdu::daUcs2Esadecimale(typed.trimmed());
        if (!t) {
            *error = 305;
            return s;
        }
        s.text = *t;
    } else if (m_cscs == "GSM") {
        s.text = pdu::daSeptetti(typed);
    } else if (m_cscs == "UTF-8") {
        s.text = QString::fromUtf8(typed);
    } else {
        s.text = QString::fromLatin1(typed);
    }
    if (ucs2) {
        // The UCS2 text may hold at most 70 QChar units; 71 give +CMS 305.
        if (s.text.size() > 70)
            *error = 305;
        return s;
    }
    // Characters the GSM alphabet lacks become '?' before the septets are counted, and more than
    // 160 septets give +CMS 305.
    for (QChar &c : s.text) {
        if (!pdu::inAlfabetoGsm(QString(c)))
            c = QLatin1Char('?');
    }
    if (pdu::septettiGsm(s.text) > 160)
        *error = 305;
    return s;
}

// The typed hex is decoded against the length from AT+CMGS. Anything invalid, or anything that is
// not a Submit, gives +CMS 304 and is traced with the reason.
Submission Modem::pduSubmission(const QByteArray &typed, int *error)
{
    Submission s;
    s.pduMode = true;
    s.pduHex = typed.trimmed();
    const pdu::SmsPdu d = pdu::decodificaEsadecimale(s.pduHex, m_sendLength);
    if (!d.valido || d.tipo != pdu::Tipo::Submit) {
        emit trace(QStringLiteral("bad PDU submitted: %1")
                       .arg(d.valido ? QStringLiteral("not an SMS-SUBMIT") : d.errore));
        *error = 304;
        return s;
    }
    s.to = d.indirizzo;
    s.text = d.testo;
    s.encoding = encodingName(d.codifica);
    s.part = partText(d.parte);
    s.validityMinutes = d.validitaMinuti;
    s.reportRequested = d.richiestaStato;
    return s;
}

Modem::Reply Modem::finishSubmission(char terminator)
{
    m_collecting = false;
    const QByteArray typed = m_sendText;
    m_sendText.clear();
    // ESC discards the body and answers OK without counting a submission.
    if (terminator == kEsc) {
        emit trace(QStringLiteral("submission to %1 aborted").arg(m_sendTo));
        return {ok()};
    }
    // m_submissions counts every body ended by Ctrl-Z, failed ones included, and failSendWhen and
    // unplugSubmitWhen refer to these counts. Example: failSendWhen {1,3} fails the first and
    // third.
    ++m_submissions;
    int error = 0;
    Submission s = m_collectingPdu ? pduSubmission(typed, &error) : textSubmission(typed, &error);
    // A configured failure applies only when the body itself was accepted.
    if (error == 0 && m_cfg.failSend && m_cfg.failSendWhen.contains(m_submissions))
        error = m_cfg.sendErrorCode;
    if (error != 0) {
        s.ok = false;
        s.errorCode = error;
        emit smsSubmitted(s);
        // A failure still emits smsSubmitted with ok false, and its +CMS reply waits sendDelayMs
        // just like a success.
        return {cms(error), false, m_cfg.sendDelayMs};
    }
    // The message reference advances only on success and wraps modulo 256, so 255 is followed by
    // 0.
    m_mr = (m_mr + 1) % 256;
    s.ok = true;
    s.mr = m_mr;
    emit smsSubmitted(s);
    // The report is produced reportDelayMs later from the reference, number and submit time
    // captured now, so later submissions cannot change them.
    if (s.reportRequested) {
        const QDateTime submitted = QDateTime::currentDateTime();
        QTimer::singleShot(m_cfg.reportDelayMs, this,
                           [this, mr = s.mr, to = s.to, submitted] { produceReport(mr, to, submitted); });
    }
    // Only the configured submission counts cut the line, and smsSubmitted has already reported
    // success.
    if (m_cfg.unplugOnSubmit && m_cfg.unplugSubmitWhen.contains(m_submissions)) {
        // The text is taken and on its way; its result never reaches the
        // computer.
        m_hung = true;
        emit trace(QStringLiteral("line cut after submission %1").arg(m_submissions));
        emit unplug();
        return {{}, true};
    }
    return {framed("+CMGS: " + QByteArray::number(m_mr)) + ok(), false, m_cfg.sendDelayMs};
}

// The configured USSD text is given in the current character set, with the fixed fields 0 and 15
// around it.
QByteArray Modem::ussdLine() const
{
    return framed("+CUSD: 0,\"" + teField(m_cfg.ussdText) + "\",15");
}

Modem::Reply Modem::dial(const QByteArray &rawNumber)
{
    QByteArray number = rawNumber;
    // A trailing ';' is dropped before the number is checked.
    if (number.endsWith(';'))
        number.chop(1);
    if (number.isEmpty())
        return {framed("ERROR")};
    const QString n = QString::fromLatin1(number);
    // A string starting with * or # and ending with # is a USSD request, such as ATD*100#;. It
    // gets OK now, and the +CUSD line follows ussdDelayMs later as the follow-up.
    if ((number.startsWith('*') || number.startsWith('#')) && number.endsWith('#')) {
        emit ussdRequested(n, QStringLiteral("ATD"));
        return {ok(), false, 0, ussdLine()};
    }
    // Other numbers get NO CARRIER or OK as configured, and the dialled signal reports which one.
    const QByteArray result = m_cfg.noCarrier ? "NO CARRIER" : "OK";
    emit dialled(n, QString::fromLatin1(result));
    return {framed(result)};
}

// <n> from 0 to 2 is accepted, and 2 leaves the stored <n> as it was. A non-empty string starts a
// USSD request that is answered like ATD, and a third field is accepted but ignored.
Modem::Reply Modem::cusd(const QList<QByteArray> &args)
{
    int n = 0;
    if (args.isEmpty() || args.size() > 3 || !toInt(args[0], &n) || n < 0 || n > 2)
        return {framed("ERROR")};
    if (n != 2)
        m_cusdN = n;
    if (args.size() >= 2 && !args[1].isEmpty()) {
        emit ussdRequested(QString::fromLatin1(args[1]), QStringLiteral("CUSD"));
        return {ok(), false, 0, ussdLine()};
    }
    return {ok()};
}

QString Modem::memoryFor(const QString &asked) const
{
    // New SMS go where AT+CPMS's <mem3> says; "MT" is the SIM first, then
    // the phone's memory.
    const QString mem = asked.isEmpty() ? m_mem[2] : asked;
    // A name other than MT is returned as it is. MT resolves to SM while SM has room and to ME
    // otherwise: with an SM capacity of 20 and 20 used, the result is ME. If ME is configured
    // unknown, SM is returned even when full, so place reports it full.
    if (mem != QLatin1String("MT"))
        return mem;
    const bool meUsable = !m_cfg.unknownMemories.contains(QStringLiteral("ME"));
    return used(QStringLiteral("SM")) < total(QStringLiteral("SM")) || !meUsable ? QStringLiteral("SM")
                                                                                  : QStringLiteral("ME");
}

// Checks the memory, the status and the room, in that order, then picks an index. Indexes are
// unique across all memories because m_messages is keyed by index alone. A non-positive index
// takes the lowest free one from 1, so with 1 and 2 taken it gets 3. Any refusal returns -1 with
// *error filled and leaves m_messages unchanged, though sms.memory has already been resolved.
int Modem::place(StoredSms &sms, QString *error)
{
    sms.memory = memoryFor(sms.memory);
    if (sms.memory != QLatin1String("SM") && sms.memory != QLatin1String("ME")) {
        *error = QStringLiteral("unknown memory %1").arg(sms.memory);
        return -1;
    }
    if (m_cfg.unknownMemories.contains(sms.memory)) {
        *error = QStringLiteral("memory %1 is configured as unknown").arg(sms.memory);
        return -1;
    }
    if (!kStatuses.contains(sms.status)) {
        *error = QStringLiteral("bad status %1").arg(sms.status);
        return -1;
    }
    if (used(sms.memory) >= total(sms.memory)) {
        *error = QStringLiteral("memory %1 full").arg(sms.memory);
        return -1;
    }
    if (sms.index <= 0) {
        sms.index = 1;
        while (m_messages.contains(sms.index))
            ++sms.index;
    } else if (m_messages.contains(sms.index)) {
        *error = QStringLiteral("index %1 is taken").arg(sms.index);
        return -1;
    }
    m_messages.insert(sms.index, sms);
    return sms.index;
}

// Returns the new index, 0 when the SMS went straight to the computer, or -1 with *error filled.
int Modem::store(StoredSms sms, QString *error)
{
    const bool incoming = sms.status.startsWith(QLatin1String("REC"));
    // Direct delivery (+CNMI mt 2/3) hands an SMS over without storing it.
    if (incoming && m_cnmiMode > 0 && m_cnmiMt >= 2 && !sms.verbatim
        && pdu::decodifica(sms.pdu, sms.length).tipo == pdu::Tipo::Deliver) {
        // Direct delivery requires a mode above 0, an <mt> of 2 or 3, a non-verbatim PDU and a
        // Deliver. Such an SMS is printed as +CMT and not stored, and anything else is stored
        // instead.
        emit output("\r\n" + deliveryLines(sms.pdu));
        return 0;
    }
    // A full memory: the network keeps the SMS, nothing is announced.
    const int index = place(sms, error);
    if (index < 0)
        return -1;
    // With <mt> 1, an incoming SMS is announced by memory and index; with other values it is
    // stored silently.
    if (incoming && m_cnmiMode > 0 && m_cnmiMt == 1)
        emit output(framed("+CMTI: " + quoted(sms.memory) + ',' + QByteArray::number(sms.index)));
    return index;
}

// Verbatim entries are read from their listed line and others from the raw PDU, both honouring an
// explicit length.
pdu::SmsPdu Modem::decoded(const StoredSms &m) const
{
    return m.verbatim ? pdu::leggiElencato(m.listed, m.length).sms : pdu::decodifica(m.pdu, m.length);
}

// The PDU line of a listing or a read, with what a terminal put before it.
QByteArray Modem::pduLine(const StoredSms &m) const
{
    // Gives the hex of the stored octets, centre address included.
    if (!m.verbatim)
        return m.pdu.toHex().toUpper() + "\r\n";
    QByteArray out;
    // A verbatim entry repeats the lines recorded before its PDU, then gives the PDU line as it
    // was listed.
    for (const QByteArray &l : m.between)
        out += l + "\r\n";
    return out + m.listed + "\r\n";
}

// A status report in text mode, from <fo> on: <fo>,<mr>,<ra>,<tora>,<scts>,<dt>,<st>.
QByteArray Modem::reportTextFields(const pdu::SmsPdu &d) const
{
    // The second stamp uses the same zone quarters as the first.
    return num(d.primoOttetto) + ',' + num(d.mr) + ",\"" + teField(d.indirizzo) + "\"," + num(d.tipoIndirizzo) + ",\""
           + stamp(d) + "\",\"" + stampOf(d.consegna, d.quartiOra) + "\"," + num(d.stato);
}

// Any entry whose number agrees by sameNumber is removed first, so each number keeps only its
// latest status.
void Modem::setReportStatus(const QString &number, int status)
{
    m_cfg.undeliverable.removeIf([&number](const QPair<QString, int> &u) { return sameNumber(u.first, number); });
    m_cfg.undeliverable.append({number, status});
}

// Runs from the timer set in finishSubmission. The status starts from ReportEvent's default and is
// overridden by the last undeliverable entry whose number agrees with to.
void Modem::produceReport(int mr, const QString &to, const QDateTime &submitted)
{
    ReportEvent ev;
    ev.mr = mr;
    ev.to = to;
    for (const auto &[number, status] : std::as_const(m_cfg.undeliverable)) {
        if (sameNumber(number, to))
            ev.status = status;
    }
    const QDateTime now = QDateTime::currentDateTime();
    pdu::RapportoStato r;
    r.mr = mr;
    r.destinatario = to;
    // The zone is the UTC offset in quarter hours: +7200 seconds gives 8.
    r.quartiOra = now.offsetFromUtc() / 900;
    r.orario = submitted;
    r.consegna = now;
    r.stato = ev.status;
    const pdu::Codificato c = pdu::codificaRapportoStato(r);
    // A report that fails to encode is traced and dropped, and reportProduced is not emitted.
    if (!c.ok) {
        emit trace(QStringLiteral("no status report for mr %1: %2").arg(mr).arg(c.errore));
        return;
    }
    // With <ds> 1, +CDS goes straight out, as text fields or as length and hex according to the
    // mode.
    if (m_cnmiDs == 1) {
        // Routed to the computer, not stored.
        ev.routed = QStringLiteral("cds");
        if (m_textMode)
            emit output(framed("+CDS: " + reportTextFields(pdu::decodifica(c.ottetti))));
        else
            emit output("\r\n+CDS: " + num(c.lunghezzaTpdu) + "\r\n" + c.esadecimale + "\r\n");
        emit reportProduced(ev);
        return;
    }
    StoredSms sms;
    sms.pdu = c.ottetti;
    QString error;
    // Otherwise the report is placed like a stored SMS. A refusal drops it, <ds> 2 announces it
    // with +CDSI, and any other <ds> stores it silently.
    const int index = place(sms, &error);
    ev.memory = sms.memory;
    ev.index = index;
    if (index < 0) {
        ev.routed = QStringLiteral("dropped");
        emit trace(QStringLiteral("status report for mr %1 dropped: %2").arg(mr).arg(error));
    } else if (m_cnmiDs == 2) {
        ev.routed = QStringLiteral("cdsi");
        emit output(framed("+CDSI: " + quoted(sms.memory) + ',' + num(index)));
    } else {
        ev.routed = QStringLiteral("stored");
    }
    emit reportProduced(ev);
}

// Sends a line framed in CR LF at once, whatever m_busy says.
void Modem::unsolicited(const QByteArray &line)
{
    emit output(framed(line));
}
