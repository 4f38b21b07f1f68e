#include "impostazionedb.h"

#include "database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

const QString kSQLite = QStringLiteral("sqlite");
const QString kChiaveDatabase = QStringLiteral("database");

// The connection options a URL may carry, with the values each accepts
// (an empty list: any value).
struct OpzioneAmmessa {
    const char* nome;
    QStringList valori;
};

// Only these names are accepted after "?"; sslmode is limited to its listed values, and the others
// take any value that leggiOpzioni's later checks let through.
const QList<OpzioneAmmessa>& opzioniAmmesse()
{
    static const QList<OpzioneAmmessa> elenco = {
        {"sslmode",
         {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"), QStringLiteral("require"),
          QStringLiteral("verify-ca"), QStringLiteral("verify-full")}},
        {"connect_timeout", {}},
        {"application_name", {}},
        {"sslrootcert", {}},
        {"sslcert", {}},
        {"sslkey", {}},
    };
    return elenco;
}

bool cifraEsadecimale(QChar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Percent-decoding that refuses a "%" not followed by two hex digits.
bool decodifica(const QString& testo, QString* risultato)
{
    for (int i = 0; i < testo.size(); ++i) {
        if (testo.at(i) != '%')
            continue;
        // A "%" needs two hex digits after it: "a%4" (size 3, "%" at 1, 1+2 >= 3) is refused,
        // while "a%41" gives "aA". The bytes are decoded as UTF-8, so "%C3%A8" gives "è".
        if (i + 2 >= testo.size() || !cifraEsadecimale(testo.at(i + 1)) || !cifraEsadecimale(testo.at(i + 2)))
            return false;
    }
    *risultato = QString::fromUtf8(QByteArray::fromPercentEncoding(testo.toUtf8()));
    return true;
}

QString codifica(const QString& testo)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(testo));
}

// A value of a libpq connection string, between single quotes.
QString traApici(const QString& valore)
{
    // Backslashes are doubled before quotes are escaped; in the other order the backslash added
    // for a quote would be doubled too. "O'Brien" becomes 'O\'Brien'.
    QString v = valore;
    v.replace('\\', QStringLiteral("\\\\"));
    v.replace('\'', QStringLiteral("\\'"));
    return '\'' + v + '\'';
}

QString nomiOpzioni()
{
    QStringList nomi;
    for (const OpzioneAmmessa& o : opzioniAmmesse())
        nomi << QString::fromLatin1(o.nome);
    return nomi.join(QStringLiteral(", "));
}

bool leggiOpzioni(const QString& query, ServerDatabase* server, QString* errore)
{
    if (query.isEmpty())
        return true;
    // Empty pairs, as in "a=b&&c=d" or a trailing "&", are skipped. The pair is split at its first
    // "=", so a value may itself hold "=".
    for (const QString& coppia : query.split('&')) {
        if (coppia.isEmpty())
            continue;
        const int uguale = coppia.indexOf('=');
        QString nome, valore;
        if (uguale < 0 || !decodifica(coppia.left(uguale), &nome) || !decodifica(coppia.mid(uguale + 1), &valore)) {
            *errore = QStringLiteral("opzione scritta male dopo «?»: serve nome=valore");
            return false;
        }
        const OpzioneAmmessa* ammessa = nullptr;
        for (const OpzioneAmmessa& o : opzioniAmmesse())
            if (nome == QLatin1String(o.nome))
                ammessa = &o;
        if (!ammessa) {
            *errore = QStringLiteral("opzione sconosciuta «%1» (sono ammesse: %2)").arg(nome, nomiOpzioni());
            return false;
        }
        if (!ammessa->valori.isEmpty() && !ammessa->valori.contains(valore)) {
            *errore = QStringLiteral("valore «%1» non ammesso per %2 (valori: %3)")
                          .arg(valore, nome, ammessa->valori.join(QStringLiteral(", ")));
            return false;
        }
        // "0" passes; "-1", "abc" or an empty value are refused.
        if (nome == QLatin1String("connect_timeout")) {
            bool ok = false;
            const int secondi = valore.toInt(&ok);
            if (!ok || secondi < 0) {
                *errore = QStringLiteral("connect_timeout vuole un numero di secondi");
                return false;
            }
        }
        // Qt's driver splits its options at ";".
        if (valore.contains(';') || valore.isEmpty()) {
            *errore = QStringLiteral("valore di %1 vuoto o con «;»").arg(nome);
            return false;
        }
        // Options are kept in the order written, and opzioniDriver passes them on in that order.
        server->opzioni.append({nome, valore});
    }
    return true;
}

// "host", "host:porta", "[::1]:porta", ":porta" or empty. The part after
// ":" is never quoted in a reason: in a URL written wrongly it may be the
// password.
bool leggiHostPorta(const QString& testo, ServerDatabase* server, QString* errore)
{
    // Examples: "[::1]:5433" gives host "::1" and port 5433; "db:5432" gives host "db"; ":5433"
    // gives an empty host; "a:b:c" is refused because the host "a:b" would still hold ":". The
    // host is decoded only after the split, so an encoded "%3A" never counts as the port
    // separator.
    QString host = testo;
    QString porta;
    if (testo.startsWith('[')) {
        const int chiusa = testo.indexOf(']');
        if (chiusa < 0) {
            *errore = QStringLiteral("manca la «]» dopo l'indirizzo IPv6");
            return false;
        }
        host = testo.mid(1, chiusa - 1);
        const QString resto = testo.mid(chiusa + 1);
        if (!resto.isEmpty()) {
            if (!resto.startsWith(':')) {
                *errore = QStringLiteral("dopo l'indirizzo IPv6 può venire solo «:porta»");
                return false;
            }
            porta = resto.mid(1);
        }
    } else if (const int duePunti = testo.lastIndexOf(':'); duePunti >= 0) {
        host = testo.left(duePunti);
        porta = testo.mid(duePunti + 1);
        if (host.contains(':')) {
            *errore = QStringLiteral("un indirizzo IPv6 va scritto tra parentesi quadre");
            return false;
        }
    }
    if (!decodifica(host, &server->host)) {
        *errore = QStringLiteral("codifica con «%» non valida nel nome del server");
        return false;
    }
    // The default port is set first, so "db" and "db:" both keep it.
    server->porta = kPortaPredefinita;
    if (!porta.isEmpty()) {
        bool ok = false;
        const int n = porta.toInt(&ok);
        // The digit check refuses forms that toInt may still accept, such as "+5".
        bool soloCifre = true;
        for (const QChar c : porta)
            soloCifre = soloCifre && c.isDigit();
        if (!ok || !soloCifre || n < 1 || n > 65535) {
            *errore = QStringLiteral("porta non valida: serve un numero da 1 a 65535 dopo il nome del server "
                                     "(la password, se c'è, va prima di «@»)");
            return false;
        }
        server->porta = n;
    }
    return true;
}

// fileSQLite is filled even for a server setting. When the URL fails, the server is reset so that
// no partly read user or password stays in the result, and the reason quotes the URL only through
// mascheraURL.
ImpostazioneDatabase daValore(const QString& valore, const QString& origine, const QString& cartellaDati)
{
    ImpostazioneDatabase imp;
    imp.fileSQLite = QDir(cartellaDati).absoluteFilePath(QString::fromLatin1(kNomeDatabase));
    imp.origine = origine;
    const QString v = valore.trimmed();
    if (v.isEmpty() || v.compare(kSQLite, Qt::CaseInsensitive) == 0)
        return imp;
    imp.motore = MotoreDatabase::PostgreSQL;
    QString motivo;
    if (!leggiURL(v, &imp.server, &motivo)) {
        imp.errore = QStringLiteral("Impostazione del database non valida (%1): %2. Indirizzo letto: %3")
                         .arg(origine, motivo, mascheraURL(v));
        imp.server = ServerDatabase();
    }
    return imp;
}

} // namespace

// Returns the first value for the name, or an empty text when none is found; opzioniDriver treats
// empty as absent.
QString ServerDatabase::opzione(const QString& nome) const
{
    for (const auto& [n, v] : opzioni)
        if (n == nome)
            return v;
    return {};
}

QString ImpostazioneDatabase::descrizione() const
{
    return suServer() ? urlMascherato(server) : fileSQLite;
}

bool leggiURL(const QString& url, ServerDatabase* server, QString* errore)
{
    *server = ServerDatabase();
    QString resto;
    for (const char* schema : {"postgresql://", "postgres://"}) {
        if (url.startsWith(QLatin1String(schema), Qt::CaseInsensitive))
            resto = url.mid(int(qstrlen(schema)));
    }
    if (resto.isNull()) {
        *errore = QStringLiteral("l'indirizzo deve cominciare con postgresql://");
        return false;
    }
    // The password is allowed to hold "@", "/", ":" and "?" unencoded: the
    // user's part ends at the last "@".
    const int chiocciola = resto.lastIndexOf('@');
    QString credenziali;
    if (chiocciola >= 0) {
        credenziali = resto.left(chiocciola);
        resto = resto.mid(chiocciola + 1);
    }
    QString query;
    if (const int domanda = resto.indexOf('?'); domanda >= 0) {
        query = resto.mid(domanda + 1);
        resto = resto.left(domanda);
    }
    QString percorso;
    if (const int barra = resto.indexOf('/'); barra >= 0) {
        percorso = resto.mid(barra + 1);
        resto = resto.left(barra);
    }

    if (chiocciola >= 0) {
        // The user ends at the first ":", so a ":" in a user name must be written "%3A", while the
        // password takes everything after it.
        const int duePunti = credenziali.indexOf(':');
        const QString utente = duePunti >= 0 ? credenziali.left(duePunti) : credenziali;
        if (!decodifica(utente, &server->utente)) {
            *errore = QStringLiteral("codifica con «%» non valida nel nome dell'utente");
            return false;
        }
        if (duePunti >= 0 && !decodifica(credenziali.mid(duePunti + 1), &server->password)) {
            *errore = QStringLiteral("codifica con «%» non valida nella password "
                                     "(un «%» della password si scrive %25)");
            return false;
        }
    }
    if (!leggiHostPorta(resto, server, errore))
        return false;
    if (!decodifica(percorso, &server->database)) {
        *errore = QStringLiteral("codifica con «%» non valida nel nome del database");
        return false;
    }
    if (server->database.isEmpty()) {
        *errore = QStringLiteral("manca il nome del database (postgresql://utente@server/nome_database)");
        return false;
    }
    if (!leggiOpzioni(query, server, errore))
        return false;
    return true;
}

QString urlMascherato(const ServerDatabase& s)
{
    QString url = QStringLiteral("postgresql://");
    if (!s.utente.isEmpty() || !s.password.isEmpty()) {
        url += codifica(s.utente);
        if (!s.password.isEmpty())
            url += QStringLiteral(":****");
        url += '@';
    }
    url += s.host.contains(':') ? '[' + s.host + ']' : codifica(s.host);
    url += ':' + QString::number(s.porta) + '/' + codifica(s.database);
    QStringList query;
    for (const auto& [nome, valore] : s.opzioni)
        query << nome + '=' + codifica(valore);
    if (!query.isEmpty())
        url += '?' + query.join('&');
    return url;
}

QString mascheraURL(const QString& testo)
{
    const int schema = testo.indexOf(QLatin1String("://"));
    if (schema < 0)
        return testo;
    const int inizio = schema + 3;
    const int chiocciola = testo.lastIndexOf('@');
    if (chiocciola >= inizio) {
        const int duePunti = testo.indexOf(':', inizio);
        if (duePunti < 0 || duePunti > chiocciola)
            return testo;
        return testo.left(duePunti + 1) + QStringLiteral("****") + testo.mid(chiocciola);
    }
    // No "@": a ":" not followed by a port may still begin a password.
    int fine = inizio;
    while (fine < testo.size() && testo.at(fine) != '/' && testo.at(fine) != '?' && !testo.at(fine).isSpace())
        ++fine;
    const QString autorita = testo.mid(inizio, fine - inizio);
    if (autorita.startsWith('['))
        return testo;
    const int duePunti = autorita.indexOf(':');
    if (duePunti < 0)
        return testo;
    const QString dopo = autorita.mid(duePunti + 1);
    bool soloCifre = true;
    for (const QChar c : dopo)
        soloCifre = soloCifre && c.isDigit();
    if (soloCifre)
        return testo;
    return testo.left(inizio + duePunti + 1) + QStringLiteral("****") + testo.mid(fine);
}

// A default connect_timeout and an application_name from nomeProgramma are added only when the URL
// did not give them. The options are joined with ";", the separator at which Qt's driver splits
// them, which is why leggiOpzioni refuses ";" in a value.
QString opzioniDriver(const ServerDatabase& server, const QString& nomeProgramma)
{
    QStringList parti;
    if (server.opzione(QStringLiteral("connect_timeout")).isEmpty())
        parti << QStringLiteral("connect_timeout=%1").arg(kAttesaCollegamentoSecondi);
    if (server.opzione(QStringLiteral("application_name")).isEmpty() && !nomeProgramma.isEmpty())
        parti << QStringLiteral("application_name=") + traApici(nomeProgramma);
    for (const auto& [nome, valore] : server.opzioni)
        parti << nome + '=' + traApici(valore);
    return parti.join(';');
}

// The host is left out when it is empty, leaving the choice to libpq; the port is always written.
// The driver options are reused by splitting them again at ";".
QString stringaConnessione(const ServerDatabase& server, const QString& nomeProgramma)
{
    QStringList parti;
    if (!server.host.isEmpty())
        parti << QStringLiteral("host=") + traApici(server.host);
    parti << QStringLiteral("port=%1").arg(server.porta);
    if (!server.utente.isEmpty())
        parti << QStringLiteral("user=") + traApici(server.utente);
    parti << QStringLiteral("dbname=") + traApici(server.database);
    parti << opzioniDriver(server, nomeProgramma).split(';');
    return parti.join(' ');
}

namespace {

const QString kChiaveTelefono = QStringLiteral("telefono");

// The lines of "Ristavo.conf" that were found, or what is wrong with it.
struct FileImpostazioni {
    QString database;
    // The line number (from 1) where the key was found, or 0 when it was not found; it detects a
    // repeated key and tells whether the file named the database at all.
    int rigaDatabase = 0;
    bool telefono = false;
    int rigaTelefono = 0;
    QString errore;
};

FileImpostazioni leggiFileImpostazioni(const QString& percorso)
{
    const QString nomeFile = QString::fromLatin1(kFileImpostazioni);
    FileImpostazioni letto;
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        letto.errore = QStringLiteral("Impossibile leggere il file delle impostazioni ") + percorso;
        return letto;
    }
    // Lines are split at LF and trimmed, so the CR of CR LF files goes too. Reading stops at the
    // first error, and the caller then ignores whatever was read before it.
    const QStringList righe = QString::fromUtf8(f.readAll()).split('\n');
    for (int i = 0; i < righe.size(); ++i) {
        const QString riga = righe.at(i).trimmed();
        if (riga.isEmpty() || riga.startsWith('#'))
            continue;
        const QString dove = QStringLiteral("Impostazioni non valide: %1, riga %2: ").arg(nomeFile).arg(i + 1);
        const int uguale = riga.indexOf('=');
        if (uguale < 0) {
            letto.errore = dove + QStringLiteral("serve chiave = valore");
            return letto;
        }
        // The key is matched without regard to case and the value is everything after the first
        // "=", so a URL holding "=" survives whole.
        const QString chiave = riga.left(uguale).trimmed().toLower();
        const QString valore = riga.mid(uguale + 1).trimmed();
        int* giaVista = chiave == kChiaveDatabase ? &letto.rigaDatabase
            : chiave == kChiaveTelefono           ? &letto.rigaTelefono
                                                  : nullptr;
        if (!giaVista) {
            // A mistyped key would quietly leave this workstation on a file
            // of its own while the others work on the server.
            letto.errore = dove
                + QStringLiteral("chiave sconosciuta «%1» (sono ammesse: %2, %3)")
                      .arg(mascheraURL(chiave), kChiaveDatabase, kChiaveTelefono);
            return letto;
        }
        if (*giaVista > 0) {
            letto.errore = dove + QStringLiteral("«%1» c'è già alla riga %2").arg(chiave).arg(*giaVista);
            return letto;
        }
        *giaVista = i + 1;
        if (chiave == kChiaveDatabase) {
            letto.database = valore;
            continue;
        }
        // "Sì", "SI" and "no" in any case are accepted.
        const QString v = valore.toLower();
        if (v == QStringLiteral("sì") || v == QLatin1String("si")) {
            letto.telefono = true;
        } else if (v == QLatin1String("no")) {
            letto.telefono = false;
        } else {
            letto.errore = dove + QStringLiteral("«telefono» vale sì o no");
            return letto;
        }
    }
    return letto;
}

} // namespace

// A missing file means the SQLite file with no error. A non-blank environment variable wins over
// the file's "database" key even when the file is malformed. Without the variable, a file error
// becomes the setting's error while the SQLite default stays in place, and the file is named as
// the origin only when it gave the database key.
ImpostazioneDatabase leggiImpostazioneDatabase(const QString& cartellaDati)
{
    const QString nomeFile = QString::fromLatin1(kFileImpostazioni);
    const QString percorso = QDir(cartellaDati).absoluteFilePath(nomeFile);
    FileImpostazioni file;
    if (QFileInfo::exists(percorso))
        file = leggiFileImpostazioni(percorso);

    const QString variabile = qEnvironmentVariable(kVariabileDatabase);
    ImpostazioneDatabase imp;
    if (!variabile.trimmed().isEmpty()) {
        imp = daValore(variabile, QString::fromLatin1(kVariabileDatabase), cartellaDati);
    } else {
        imp = daValore(file.errore.isEmpty() ? file.database : QString(),
                       file.rigaDatabase > 0 && file.errore.isEmpty() ? nomeFile : QString(), cartellaDati);
        if (!file.errore.isEmpty())
            imp.errore = file.errore;
    }
    // One computer has the terminal by itself; on a server only the
    // workstation whose file says so.
    imp.telefono = !imp.suServer() || (file.errore.isEmpty() && file.telefono);
    return imp;
}

ImpostazioneDatabase leggiImpostazioneDatabase()
{
    return leggiImpostazioneDatabase(QDir::currentPath());
}

QString messaggioArchivioNonAperto(const ImpostazioneDatabase& imp)
{
    // The setting's own error is already masked by daValore or names only a file and line, so it
    // can be shown as it stands.
    if (!imp.valida())
        return imp.errore + QStringLiteral(".\nIl programma verrà chiuso.");
    if (imp.suServer())
        return QStringLiteral("Impossibile collegarsi al database delle prenotazioni %1. Il motivo è scritto in "
                              "Ristavo.err. Il programma verrà chiuso.")
            .arg(urlMascherato(imp.server));
    return QStringLiteral("Impossibile aprire l'archivio delle prenotazioni (Ristavo.db) nella cartella del "
                          "programma. Il programma verrà chiuso.");
}
