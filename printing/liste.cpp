/*
 * Writes one day's accepted or waiting-list bookings for a meal as an HTML page, then opens it.
 * stampaLista asks righeLista for the page's lines. righeLista joins bookings with mittenti for
 * the day, the state (L for waiting, A for accepted) and the meal, and lays the bookings out two
 * per row through celle. With no bookings nothing is written and staff get a message. Otherwise
 * the lines go to fileLista's path, which then opens.
 */
#include "liste.h"

#include "italiano.h"
#include "pagine.h"
#include "prompter.h"
#include "runner.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Spans the four cells of a row: two bookings, each a number cell and a details cell.
const QString kRigaSeparatrice = QStringLiteral("<tr><td colspan=4><hr height=1></td></tr>");

// A booking's two cells: its running number and its details.
QString celle(TipoLista tipo, int numero, const Riga& s)
{
    // Fixed shares of the page: the number hugs its booking, and every
    // row's two bookings stand in the same two columns.
    QString r = QStringLiteral("<td width=6% align=center valign=middle><font face=verdana size=4 color=#000077><b>")
        + QString::number(numero) + QStringLiteral("</b></font></td>")
        + QStringLiteral("<td width=44% align=left valign=top><font face=verdana size=2 color=#000077>")
        + QStringLiteral("<b>") + testoHTML(s.testoCampo(QStringLiteral("nominativo"))) + QStringLiteral("</b> per ")
        + QStringLiteral("<b>") + testoHTML(s.testoCampo(QStringLiteral("coperti")))
        + QStringLiteral("</b> persone<br>") + QStringLiteral("alle ore <b>")
        + testoHTML(orarioMostrato(s.testoCampo(QStringLiteral("ora"))));
    // Waiting-list entries never show a table. Accepted ones put the table on its own line, and
    // only when one is set.
    if (tipo == TipoLista::Attesa) {
        r += QStringLiteral("</b> ");
    } else {
        r += QStringLiteral("</b><br> ");
        const QString tavolo = s.testoCampo(QStringLiteral("tavolo")).trimmed();
        if (!tavolo.isEmpty())
            r += QStringLiteral("Tavolo <b>") + testoHTML(tavolo) + QStringLiteral("</b> ");
    }
    // Only zone "N" is non-smoking; any other value is shown as smoking.
    r += s.testoCampo(QStringLiteral("zona")).trimmed() == QLatin1String("N")
        ? QStringLiteral("<i>- zona non fumatori -</i>")
        : QStringLiteral("<i>- zona fumatori -</i>");
    const QString nota = s.testoCampo(QStringLiteral("nota"));
    // A note of blanks only is left out; any other note is shown untrimmed.
    if (!nota.trimmed().isEmpty())
        r += QStringLiteral("<br>Note: <i>") + testoHTML(nota) + QStringLiteral("</i>");
    return r + QStringLiteral("</td>");
}
} // namespace

QString fileLista(TipoLista tipo, const QDate& giorno, const QString& pasto)
{
    // The kind and the meal go into the name: "P" gives "-pranzo", and any other meal gives
    // "-cena".
    return (tipo == TipoLista::Attesa ? QStringLiteral("liste/lista_attesa-") : QStringLiteral("liste/lista_accettate-"))
        + formattaData(giorno, QStringLiteral("dd-mm-yyyy"))
        + (pasto == QLatin1String("P") ? QStringLiteral("-pranzo") : QStringLiteral("-cena")) + QStringLiteral(".htm");
}

QStringList righeLista(TipoLista tipo, const QDate& giorno, const QString& pasto)
{
    const bool attesa = tipo == TipoLista::Attesa;
    // id_book breaks ties between bookings received together with the same time, so the numbering
    // stays the same from run to run.
    const Righe prenotazioni =
        righeSQL(QStringLiteral("select id_book, dt_ricezione, bookings.nominativo, coperti, ora, zona, tavolo, nota"
                                " from bookings, mittenti where giorno = ? and stato = ?"
                                " and mittenti.id_mittente = bookings.id_mittente and pasto = ?"
                                " order by dt_ricezione, ora, id_book"),
                 {dataISO(giorno), attesa ? QStringLiteral("L") : QStringLiteral("A"), pasto});
    // The empty result is what stampaLista takes as nothing to print.
    if (prenotazioni.isEmpty())
        return {};

    const QString data = dataLunga(giorno);
    // The page is UTF-8 and says so; the logo is a file URL, which a browser
    // here opens whatever the folder's name.
    QStringList righe;
    righe << (attesa ? QStringLiteral("<html><meta charset=utf-8><title>Ristavo - Prenotazioni in lista d'attesa di ")
                     : QStringLiteral("<html><meta charset=utf-8><title>Ristavo - Prenotazioni accettate "))
            + data + QStringLiteral("</title>") + QStringLiteral("<table border=0 width=100%>")
            + QStringLiteral("<tr>") + QStringLiteral("<td width=125><img src='")
            + testoHTML(urlFile(QStringLiteral("img/ristavo.jpg"))) + QStringLiteral("' border=0 width=125></td>")
            + QStringLiteral("<td align=center><font size=3 face=verdana color=#000077><b>Ristavo<br>")
            + (attesa ? QStringLiteral("Prenotazioni in lista d'attesa<br><br>")
                      : QStringLiteral("Prenotazioni accettate<br><br>"))
            + QStringLiteral("di ") + data + QStringLiteral("</font>") + QStringLiteral("</td>")
            + QStringLiteral("<td width=125>&nbsp;</td>") + QStringLiteral("</tr>")
            + QStringLiteral("</table><center>");
    righe << QStringLiteral("<table border=0 width=100% cellspacing=1 cellpadding=0>") + kRigaSeparatrice;

    // Two bookings a row, numbered from 1 in the order of the query.
    const int quante = prenotazioni.conteggio();
    // With 5 bookings the rows hold 1–2, 3–4 and 5; the last row has a single booking.
    for (int i = 0; i < quante; i += 2) {
        QString riga = QStringLiteral("<tr>") + celle(tipo, i + 1, prenotazioni.at(i));
        if (i + 1 < quante)
            riga += celle(tipo, i + 2, prenotazioni.at(i + 1));
        righe << riga + QStringLiteral("</tr>") + kRigaSeparatrice;
    }
    righe << QStringLiteral("</table></center></html>");
    return righe;
}

QString stampaLista(TipoLista tipo, const QDate& giorno, const QString& pasto)
{
    const QStringList righe = righeLista(tipo, giorno, pasto);
    // Staff are told that there is nothing to print, and no file is written.
    if (righe.isEmpty()) {
        prompter().messaggio(tipo == TipoLista::Attesa ? QStringLiteral("Nessuna prenotazione in lista d'attesa")
                                                       : QStringLiteral("Nessuna prenotazione accettata"),
                             QStringLiteral("Ristavo"), Prompter::Icona::Informazione);
        return {};
    }
    const QString percorso = fileLista(tipo, giorno, pasto);
    // The folder is made at start; a folder removed since must not lose the list.
    QDir().mkpath(QFileInfo(percorso).path());
    if (!scriviPagina(percorso, righe)) {
        // The message shows the absolute path in the platform's own form.
        prompter().messaggio(QStringLiteral("Impossibile scrivere la lista nel file:\n")
                                 + QDir::toNativeSeparators(QFileInfo(percorso).absoluteFilePath()),
                             QStringLiteral("Attenzione!"), Prompter::Icona::Avviso);
        return {};
    }
    // The page opens only after a successful write, and its path is returned.
    apriPagina(percorso);
    return percorso;
}
