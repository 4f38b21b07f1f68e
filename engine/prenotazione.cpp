#include "interni.h"
#include "motore.h"

#include "concorrenza.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "runner.h"

void prenotaDaSMS(const SMSRicevuto& sms, const SMSLetto& prenotazione, qint64 idCliente, const QString& categoria)
{
    const Opzioni& o = opzioni();
    const QString& nome = prenotazione.nome;
    const qint64 coperti = prenotazione.coperti;
    const QString& ora = prenotazione.ora;
    const QString& zona = prenotazione.zona;
    const QString& pasto = prenotazione.pasto;
    const QString& nota = prenotazione.note;
    const QDate giorno = prenotazione.giorno;
    const QString giornoISO = dataISO(giorno);
    const bool fumatori = zona != QLatin1String("N");
    const bool automatico = comeBooleano(o.OPZ_COPAUTO);

    // The customer's previous booking of that day and meal: repeated or changed.
    qint64 idPrec = 0;
    qint64 copertiPrec = 0;
    bool duplicata = false;
    if (const auto prec = rigaSQL(QStringLiteral("select id_book, nominativo, coperti, ora, zona from bookings"
                                                 " where id_mittente = ? and giorno = ? and pasto = ?"
                                                 " and stato <> 'C' order by id_book desc"),
                                  {idCliente, giornoISO, pasto})) {
        idPrec = prec->campo(0).toLongLong();
        duplicata = nome.toUpper() == prec->testoCampo(1).toUpper()
            && prenotazione.copertiScritti == prec->testoCampo(2) && ora == prec->testoCampo(3)
            && zona == prec->testoCampo(4);
        copertiPrec = prec->campo(2).toLongLong();
    }

    // State. A duplicate changes nothing: no rule, no alert, no answer.
    // A booking from an SMS carries "..." unless a reason replaces it.
    QString motivo = QStringLiteral("...");
    QChar stato = 'L';
    bool accettataDaCoperti = false;
    qint64 rimanenti = 0;
    bool avvisoChiusura = false;
    if (duplicata) {
        motivo = QStringLiteral("PRENOTAZIONE DUPLICATA");
        stato = 'C';
    } else if (categoria == QLatin1String("B") && eUno(o.OPZ_BLACK)) {
        stato = 'C';
    } else if (categoria == QLatin1String("V") && eUno(o.OPZ_VIP)) {
        stato = 'A';
    } else if (automatico) {
        // Two workstations accepting for the same day and meal at once would
        // both see the covers as they were before either: they take turns.
        bloccaFinoAllaConferma(QStringLiteral("coperti ") + giornoISO + QLatin1Char(' ') + pasto);
        // The booking this request replaces makes room for it: it is left
        // out of the covers already taken.
        const QString sql = fumatori
            ? QStringLiteral("select sum(coperti) from bookings where giorno = ?"
                             " and stato = 'A' and pasto = ? and zona <> 'N' and id_book <> ?")
            : QStringLiteral("select sum(coperti) from bookings where giorno = ?"
                             " and stato = 'A' and pasto = ? and zona = 'N' and id_book <> ?");
        const qint64 somma =
            qMax<qint64>(0, valoreSQL(sql, {giornoISO, pasto, idPrec}).toLongLong());
        // A maximum that does not read as a number counts as 0.
        const qint64 massimo = comeIntero(fumatori ? o.OPZ_MAXCOPF : o.OPZ_MAXCOPN);
        if (massimo < somma + coperti) {
            stato = 'L';
        } else {
            stato = 'A';
            accettataDaCoperti = true;
            rimanenti = massimo - somma - coperti;
        }
    }

    // Weekly closing, or else the threshold alert (never for a duplicate:
    // the covers rule did not accept it).
    const bool giornoDiChiusura = giorno.dayOfWeek() == comeIntero(o.OPZ_CLOSEG.toString());
    if (giornoDiChiusura && !duplicata) {
        const QString turno = o.OPZ_CLOSEP.toString();
        if (turno == QLatin1String("T") || turno == pasto) {
            stato = 'C';
            if (eUno(o.OPZ_CLOSESMS)) {
                avvisoChiusura = true;
                motivo = QStringLiteral("TURNO DI CHIUSURA");
            }
        }
    } else if (!giornoDiChiusura && eUno(o.OPZ_ALERT) && eUno(o.OPZ_LIMIT) && accettataDaCoperti
               && rimanenti <= 3) {
        avvisaAmministratori(
            QStringLiteral("La soglia del numero massimo di coperti ")
            + (fumatori
                   ? QStringLiteral("nella zona fumatori accettabili automaticamente per il giorno ")
                   : QStringLiteral(
                       "nella zona NON fumatori accettabili automaticamente per il giorno "))
            + formattaData(giorno, QStringLiteral("dddd dd mmmm")) + QStringLiteral(" è stato raggiunto"));
    }

    segnaElaborato(sms.id_smsin);

    if (idPrec != 0 && !duplicata) {
        scriviSQL(QStringLiteral("update bookings set"
                                 " msg_scarto = 'PRENOTAZIONE MODIFICATA DAL CLIENTE',"
                                 " stato = 'C' where id_book = ?"),
                  {idPrec});
        scriviSQL(QStringLiteral("update stat_mittenti set tot_modi = tot_modi + 1,"
                                 " tot_pren = tot_pren - 1, tot_coperti = tot_coperti - ?"
                                 " where id_mittente = ?"),
                  {copertiPrec, idCliente});
    }

    const qint64 idNuova = inserisciConChiave(
        QStringLiteral("insert into bookings (dt_ricezione, id_mittente, nominativo,"
                       " coperti, giorno, ora, zona, pasto, nota, msg_scarto, stato,"
                       " id_smsin_rif, tipo) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {dataOraISO(sms.ricevuto()), idCliente, nome, coperti, giornoISO, ora, zona, pasto, nota, motivo,
         QString(stato), sms.id_smsin, categoria},
        QStringLiteral("id_book"));

    // The counters count the bookings made: a duplicate, a rejection and a
    // closing day add nothing.
    if (stato != 'C')
        scriviSQL(QStringLiteral("update stat_mittenti set tot_pren = tot_pren + 1,"
                                 " tot_coperti = tot_coperti + ?, ultima_pren = ?"
                                 " where id_mittente = ?"),
                  {coperti, giornoISO, idCliente});

    // Answers.
    auto nuovoId = [idNuova] { return QString::number(idNuova); };
    if ((categoria == QLatin1String("V") && stato == 'A' && eUno(o.OPZ_VIPSMS))
        || (stato == 'A' && automatico && comeBooleano(o.OPZ_COPSMS)))
        accodaConferma(nuovoId(), QString());
    if (avvisoChiusura)
        accodaConferma(nuovoId(),
                       QStringLiteral("Siamo spiacenti, ma nel giorno da lei indicato (")
                           + formattaData(giorno, QStringLiteral("dddd"))
                           + QStringLiteral(") osserviamo un turno di riposo."));
    if (stato == 'L' && eUno(o.OPZ_SMSATT))
        accodaAttesa(nuovoId());
}
