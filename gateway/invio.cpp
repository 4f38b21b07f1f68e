#include "invio.h"

#include "analisi.h"
#include "impostazione.h"
#include "italiano.h"
#include "opzioni.h"
#include "orologio.h"
#include "pdu.h"
#include "runner.h"
#include "statosms.h"

#include <QRandomGenerator>
#include <QScopeGuard>

InvioCoda::InvioCoda(ContestoSessione& contesto, ImpostazioneTerminale& terminale)
    : c_(contesto)
    , terminale_(terminale)
{
}

EsitoInvio InvioCoda::inviaSMS(const QString& destinatario, const QString& testo)
{
    const QString numero = destinatario.trimmed();
    // Each submission: its command, its text, and (text mode) whether the
    // text is typed as UCS2.
    struct Parte {
        QString comando;
        QString corpo;
        bool ucs2 = false;
    };
    QList<Parte> parti;
    if (terminale_.modoPDU()) {
        // The number and the text travel inside the PDU, encoded; a longer
        // text as a concatenated SMS, which the phone shows as one.
        const pdu::Divisione d = pdu::dividiTesto(testo);
        const int riferimento = d.parti.size() > 1 ? prossimoRiferimento() : 0;
        for (qsizetype i = 0; i < d.parti.size(); ++i) {
            pdu::Submit sms;
            sms.destinatario = numero;
            sms.testo = d.parti.at(i);
            sms.codifica = d.codifica;
            if (d.parti.size() > 1)
                sms.parte = pdu::Concatenazione{riferimento, int(d.parti.size()), int(i) + 1};
            const pdu::Codificato c = pdu::codificaSubmit(sms);
            if (!c.ok) {
                qInfo("telvara: SMS non codificabile: %s", qPrintable(c.errore));
                return EsitoInvio::Fallito;
            }
            parti.append({QStringLiteral("AT+CMGS=") + QString::number(c.lunghezzaTpdu), QString::fromLatin1(c.esadecimale)});
        }
    } else {
        // Text mode has no concatenated SMS: a longer text goes as SMS of
        // their own, one after the other. A text the character set cannot
        // write into the GSM alphabet goes in UCS2.
        const InsiemeCaratteri insieme = terminale_.insiemeCaratteri();
        const bool gsm = testoAlTerminale(testo, insieme).has_value();
        const pdu::Divisione d = pdu::dividiInSMSSingoli(testo, gsm ? pdu::Codifica::Gsm7 : pdu::Codifica::Ucs2);
        const QString comando = QStringLiteral("at+cmgs=\"") + numeroAlTerminale(numero, insieme) + QLatin1Char('"');
        for (const QString& p : d.parti)
            parti.append({comando, gsm ? testoAlTerminale(p, insieme).value_or(QString()) : esadecimaleUcs2(p), !gsm});
    }

    // A terminal that does not answer "AT" now takes nothing more.
    const RispostaComando at = c_.eseguiComando(QStringLiteral("AT"));
    if (at.errore || !at.ok)
        return EsitoInvio::Interrotto;
    int inviate = 0;
    // What the caller learns when a part did not go: the part's own outcome
    // while none went; once some did, the text reached the phone cut short,
    // and it must not go again by itself. A part that may have left keeps
    // the whole text's outcome unknown.
    const auto nonInviata = [&](EsitoInvio esito) {
        if (inviate > 0)
            c_.registra(QStringLiteral("SMS inviato solo in parte: %1 di %2").arg(inviate).arg(parti.size()));
        if (inviate == 0 || esito == EsitoInvio::Ignoto)
            return esito;
        return EsitoInvio::Fallito;
    };
    for (const Parte& p : std::as_const(parti)) {
        if (!terminale_.modoPDU() && !terminale_.impostaCodificaTesto(p.ucs2 ? 8 : 0) && p.ucs2) {
            qInfo("telvara: il terminale non invia SMS in UCS2 nel modo testo");
            return nonInviata(EsitoInvio::Fallito);
        }
        const RispostaComando intestazione = c_.eseguiComando(p.comando, TipoComando::IntestazioneSMS);
        if (intestazione.errore)
            return nonInviata(EsitoInvio::Fallito);
        if (!intestazione.prompt) {
            // No prompt and no refusal: the text never left. Cancel whatever
            // the terminal may still wait for.
            c_.trasporto.annulla();
            return nonInviata(EsitoInvio::Interrotto);
        }
        const RispostaComando esito = c_.eseguiComando(p.corpo + QChar(26), TipoComando::TestoSMS);
        switch (esitoTesto(esito)) {
        case EsitoInvio::Inviato:
            // An OK without the message reference is no proof the text went.
            if (!riferimentoInvio(esito.righe))
                return nonInviata(EsitoInvio::Fallito);
            break;
        case EsitoInvio::Ignoto:
            return nonInviata(EsitoInvio::Ignoto);
        default:
            return nonInviata(EsitoInvio::Fallito);
        }
        ++inviate;
    }
    return EsitoInvio::Inviato;
}

int InvioCoda::prossimoRiferimento()
{
    // Two long SMS to one phone must not share it; a run starts anywhere.
    riferimentoLungo_ = riferimentoLungo_ < 0 ? int(QRandomGenerator::global()->bounded(256))
                                              : (riferimentoLungo_ + 1) % 256;
    return riferimentoLungo_;
}

EsitoInvio InvioCoda::esitoTesto(const RispostaComando& risposta)
{
    if (risposta.ok)
        return EsitoInvio::Inviato;
    if (risposta.errore)
        return EsitoInvio::Fallito;
    // No final result, or another one: the text may have left.
    return EsitoInvio::Ignoto;
}

bool InvioCoda::inviaCoda()
{
    QString sql = QStringLiteral("select id_smsout, dest, messaggio, id_book_rif from smsout where stato = ?");
    QVariantList valori{kSmsDaInviare};
    if (c_.modo == QLatin1String("ADM")) {
        sql += QStringLiteral(" and id_book_rif <= ?");
        valori << 0;
    }
    // The answers about bookings first: a long promotional queue must not
    // hold them back for hours.
    sql += QStringLiteral(" order by case when id_book_rif > 0 then 0 else 1 end, id_smsout");
    const Righe coda = righeSQL(sql, valori);
    if (coda.isEmpty()) {
        if (!c_.ascolto)
            c_.registra(QStringLiteral("Nessun SMS inviato"));
        return true;
    }

    const auto segna = [](qint64 id, int stato, const QVariant& quando) {
        scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ?"),
                  {stato, quando, id});
    };
    // What the run did, told at its end: the staff read the log to know.
    int inviati = 0;
    int nonInviati = 0;
    const auto resoconto = qScopeGuard([&] {
        if (inviati + nonInviati == 0)
            return;
        c_.registra(QStringLiteral("SMS inviati: ") + QString::number(inviati)
               + (nonInviati > 0 ? QStringLiteral(", non inviati: ") + QString::number(nonInviati) : QString()));
    });
    for (const Riga& riga : coda) {
        if (c_.inChiusura)
            break;
        const qint64 id = riga.campo(QStringLiteral("id_smsout")).toLongLong();
        const qint64 rif = riga.campo(QStringLiteral("id_book_rif")).toLongLong();
        // Claimed just before it goes: a row cancelled by the staff since the
        // list was read, or taken by someone else, is left alone.
        if (scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ? and stato = ?"),
                      {kSmsInInvio, dataOraISO(adesso()), id, kSmsDaInviare})
            != 1)
            continue;
        // Never raw into a command: a number only.
        const auto numero = numeroDestinatario(riga.testoCampo(QStringLiteral("dest")));
        if (!numero) {
            c_.registra(QStringLiteral("Numero di destinazione non valido per l'SMS n° ") + QString::number(id));
            segna(id, kSmsNonInviato, dataOraISO(adesso()));
            ++nonInviati;
            continue;
        }
        const EsitoInvio esito = inviaSMS(*numero, riga.testoCampo(QStringLiteral("messaggio")).trimmed());
        const QString ora = dataOraISO(adesso());
        switch (esito) {
        case EsitoInvio::Interrotto:
            // The text never left: it waits for the next chance, like the
            // rows not tried.
            scriviSQL(QStringLiteral("update smsout set stato = ?, data_invio = ? where id_smsout = ? and stato = ?"),
                      {kSmsDaInviare, QVariant(), id, kSmsInInvio});
            return false;
        case EsitoInvio::Ignoto:
            // It may have left: never sent again by itself. A terminal that
            // gives no result would cost the whole wait on every SMS left.
            segna(id, kSmsEsitoIgnoto, ora);
            c_.registra(QStringLiteral("Esito sconosciuto dell'SMS n° ") + QString::number(id)
                   + QStringLiteral(": non verrà inviato di nuovo automaticamente. Invio sospeso."));
            return false;
        case EsitoInvio::Fallito:
            if (rif > 0)
                c_.registra(QStringLiteral("Errore nell'invio dell'SMS n° ") + QString::number(id));
            segna(id, kSmsNonInviato, ora);
            ++nonInviati;
            break;
        case EsitoInvio::Inviato:
            segna(id, kSmsInviato, ora);
            scriviParametro(QStringLiteral("VAL_ULTIMOINV"), ora);
            ++inviati;
            if (rif > 0)
                c_.registra(QStringLiteral("SMS n° ") + QString::number(id) + QStringLiteral(" inviato"));
            break;
        }
    }
    return true;
}
