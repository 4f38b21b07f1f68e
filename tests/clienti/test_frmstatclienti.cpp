#include "../dialoghi/banco_dialoghi.h"
#include "frmskcliente.h"
#include "frmstatclienti.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <stdexcept>

namespace {

// A customer with counters; tipo "<null>" stores Null.
qint64 cliente(const QString& nome, const QString& tipo = QString(), int pren = 0, int coperti = 0, int canc = 0,
               int modi = 0, const QString& ultima = QString())
{
    static int progressivo = 0;
    const QString tel = QStringLiteral("+39333%1").arg(++progressivo, 7, 10, QLatin1Char('0'));
    const qint64 id = nuovoCliente(tel, nome, tipo == QLatin1String("<null>") ? QString() : tipo, pren, coperti);
    if (tipo == QLatin1String("<null>"))
        scriviSQL("update mittenti set tipo = null where id_mittente = ?", {id});
    scriviSQL("update stat_mittenti set tot_canc = ?, tot_modi = ?, ultima_pren = ? where id_mittente = ?",
              {canc, modi, ultima.isEmpty() ? QVariant() : QVariant(ultima), id});
    return id;
}

QAbstractItemModel* modello(frmStatClienti& d)
{
    return d.lvStatClienti->model();
}

QStringList nomi(frmStatClienti& d)
{
    QStringList out;
    for (int r = 0; r < modello(d)->rowCount(); ++r)
        out << modello(d)->index(r, 0).data().toString();
    return out;
}

QStringList testiRiga(frmStatClienti& d, int r)
{
    QStringList out;
    for (int c = 0; c < modello(d)->columnCount(); ++c)
        out << modello(d)->index(r, c).data().toString();
    return out;
}

int rigaDi(frmStatClienti& d, const QString& nome)
{
    return int(nomi(d).indexOf(nome));
}

// Selects the named rows; the first has the focus.
void seleziona(frmStatClienti& d, const QStringList& chi)
{
    QItemSelectionModel* s = d.lvStatClienti->selectionModel();
    s->clearSelection();
    for (int i = 0; i < chi.size(); ++i) {
        const QModelIndex idx = modello(d)->index(rigaDi(d, chi[i]), 0);
        QVERIFY(idx.isValid());
        s->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (i == 0)
            s->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    }
}

QString tipo(qint64 id)
{
    return riga("select tipo from mittenti where id_mittente = ?", {id}).value(0);
}

int px(int twips)
{
    return (twips + 7) / 15;
}

} // namespace

class TestFrmStatClienti : public QObject {
    Q_OBJECT
private slots:
    void righeEColonne()
    {
        BancoDialoghi b;
        const qint64 rossi = cliente("ROSSI", "V", 12, 40, 1, 2, "2026-12-18");
        const qint64 bianchi = cliente("BIANCHI", "B", 3, 7);
        const qint64 carli = cliente("CARLI", "", 100, 250, 10, 0, "2026-01-05");
        scriviSQL("update stat_mittenti set tot_assenze = 3 where id_mittente = ?", {carli});
        cliente("ADA", "<null>", 1, 2);
        cliente("ADMIN", "A", 500);
        scriviSQL("insert into mittenti (telefono, nominativo, tipo) values ('+39340', 'SENZA CONTATORI', '')");

        frmStatClienti d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Clienti"));
        d.gruppoIntervalli->button(3)->click();
        QCOMPARE(d.intervallo(), 3);
        // By name from the opening, with the phone to call back.
        QCOMPARE(nomi(d), (QStringList{"ADA", "BIANCHI", "CARLI", "ROSSI"}));
        QVERIFY(d.lvStatClienti->header()->isSortIndicatorShown());
        QCOMPARE(d.lvStatClienti->header()->sortIndicatorSection(), 0);
        const auto telefono = [](qint64 id) {
            return valoreSQL(QStringLiteral("select telefono from mittenti where id_mittente = ?"), {id});
        };
        QCOMPARE(testiRiga(d, 2), (QStringList{"CARLI", "100", "250", "10", "00", "05/01/2026", "03",
                                               telefono(modello(d)->index(2, 0).data(Qt::UserRole + 1).toLongLong())}));
        QCOMPARE(testiRiga(d, 3), (QStringList{"ROSSI", "12", "40", "01", "02", "18/12/2026", "00", telefono(rossi)}));
        QCOMPARE(testiRiga(d, 1), (QStringList{"BIANCHI", "03", "07", "00", "00", "", "00", telefono(bianchi)}));
        QVERIFY(telefono(rossi).startsWith(QLatin1String("+39333")));

        const QModelIndex r = modello(d)->index(3, 0);
        QCOMPARE(r.data(Qt::UserRole).toString(), QStringLiteral("id%1").arg(rossi));
        QCOMPARE(r.data(Qt::UserRole + 1).toLongLong(), rossi);
        QCOMPARE(r.data(Qt::UserRole + 2).toInt(), 6);
        QVERIFY(!r.data(Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(modello(d)->index(1, 0).data(Qt::UserRole + 1).toLongLong(), bianchi);
        QCOMPARE(modello(d)->index(1, 0).data(Qt::UserRole + 2).toInt(), 2);
        QCOMPARE(modello(d)->index(0, 0).data(Qt::UserRole + 2).toInt(), 0);

        const int larghezze[] = {3000, 1000, 1000, 1000, 1000, 1750, 1000, 2000};
        const char* titoli[] = {"Cliente", "PREN", "Coperti", "CANC", "MODI", "Ultima PREN", "Assenze", "Telefono"};
        QCOMPARE(modello(d)->columnCount(), 8);
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(modello(d)->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(titoli[c]));
            QCOMPARE(d.lvStatClienti->header()->sectionSize(c), px(larghezze[c]));
            const int allineamento = modello(d)->index(0, c).data(Qt::TextAlignmentRole).toInt();
            QCOMPARE(bool(allineamento & Qt::AlignHCenter), c != 0);
        }
        QCOMPARE(d.lvStatClienti->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void intervalli_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("didascalia");
        QTest::addColumn<QStringList>("attesi");
        // Every customer in exactly one range: the names that begin with the
        // last letter of a range, a digit or a blank included.
        QTest::newRow("A - G") << 0 << "A - G" << QStringList{" Bosco", "9 Nove", "G", "Garda", "abete"};
        QTest::newRow("H - P") << 1 << "H - P" << QStringList{"Hotel", "P", "Paolo", "Pino", "pz"};
        QTest::newRow("Q - Z") << 2 << "Q - Z" << QStringList{"Quadro", "Z", "Zanni", "Zeta"};
        QTest::newRow("Tutti") << 3 << "Tutti"
                               << QStringList{" Bosco", "9 Nove", "G", "Garda", "Hotel", "P", "Paolo", "Pino",
                                              "Quadro", "Z", "Zanni", "Zeta", "abete", "pz"};
    }
    void intervalli()
    {
        QFETCH(int, indice);
        QFETCH(QString, didascalia);
        QFETCH(QStringList, attesi);
        BancoDialoghi b;
        for (const char* n : {"G", "Garda", "abete", "Hotel", "P", "Pino", "Paolo", "pz", "Quadro", "Z", "Zeta",
                              "Zanni", "9 Nove", " Bosco"})
            cliente(QString::fromLatin1(n));
        frmStatClienti d;
        QCOMPARE(d.gruppoIntervalli->button(indice)->text(), didascalia);
        d.gruppoIntervalli->button(indice)->click();
        QVERIFY(d.gruppoIntervalli->button(indice)->isChecked());
        QStringList visti = nomi(d);
        visti.sort();
        QCOMPARE(visti, attesi);
    }

    void ordinamentoComeTesto()
    {
        BancoDialoghi b;
        cliente("ACQUA", "", 100);
        const qint64 bianchi = cliente("BIANCHI", "", 99);
        cliente("CARLO", "", 5);
        frmStatClienti d;
        d.popolaListaCliente();
        QCOMPARE(nomi(d), (QStringList{"ACQUA", "BIANCHI", "CARLO"}));

        // Texts, not numbers: "05" < "100" < "99".
        d.ordinaColonna(1);
        QCOMPARE(nomi(d), (QStringList{"CARLO", "ACQUA", "BIANCHI"}));
        d.ordinaColonna(1);
        QCOMPARE(nomi(d), (QStringList{"BIANCHI", "ACQUA", "CARLO"}));

        // Another column keeps the descending order, and the selection
        // follows its customer.
        seleziona(d, {"BIANCHI"});
        d.lvStatClienti->header()->sectionClicked(0);
        QCOMPARE(nomi(d), (QStringList{"CARLO", "BIANCHI", "ACQUA"}));
        const QModelIndexList scelte = d.lvStatClienti->selectionModel()->selectedRows();
        QCOMPARE(scelte.size(), 1);
        QCOMPARE(scelte[0].data(Qt::UserRole + 1).toLongLong(), bianchi);
        QCOMPARE(d.lvStatClienti->currentIndex().data(Qt::UserRole + 1).toLongLong(), bianchi);

        // A refill keeps the sort.
        cliente("ALBA", "", 50);
        d.gruppoIntervalli->button(3)->click();
        QCOMPARE(nomi(d), (QStringList{"CARLO", "BIANCHI", "ALBA", "ACQUA"}));
    }

    void categorie_data()
    {
        QTest::addColumn<QStringList>("prima");
        QTest::addColumn<QString>("voce");
        QTest::addColumn<bool>("si");
        QTest::addColumn<bool>("segnoVip");
        QTest::addColumn<bool>("segnoNera");
        QTest::addColumn<QString>("domanda");
        QTest::addColumn<QStringList>("dopo");
        const QString inVip = "Sicuro di voler inserire i clienti selezionati nella lista dei V.I.P.?";
        QTest::newRow("tre diventano V.I.P.")
            << QStringList{"", "0", "<null>"} << "mnuVIPlist" << true << false << false << inVip
            << QStringList{"V", "V", "V"};
        QTest::newRow("tre V.I.P. tolti")
            << QStringList{"V", "V", "V"} << "mnuVIPlist" << true << true << false
            << "Sicuro di voler togliere i clienti selezionati dalla lista dei V.I.P.?" << QStringList{"", "", ""};
        QTest::newRow("black list al posto di V.I.P.")
            << QStringList{"V", "V", ""} << "mnuBlackList" << true << true << false
            << "Sicuro di voler inserire i clienti selezionati nella lista nera?" << QStringList{"B", "B", "B"};
        QTest::newRow("black list tolta")
            << QStringList{"B", "", "B"} << "mnuBlackList" << true << false << true
            << "Sicuro di voler togliere i clienti selezionati dalla lista nera?" << QStringList{"", "", ""};
        // Only those in the category leave it.
        QTest::newRow("V.I.P. tolti, la black list resta")
            << QStringList{"V", "B", "V"} << "mnuVIPlist" << true << true << false
            << "Sicuro di voler togliere i clienti selezionati dalla lista dei V.I.P.?" << QStringList{"", "B", ""};
        QTest::newRow("black list tolta, i V.I.P. restano")
            << QStringList{"B", "V", "B"} << "mnuBlackList" << true << false << true
            << "Sicuro di voler togliere i clienti selezionati dalla lista nera?" << QStringList{"", "V", ""};
        QTest::newRow("un no non cambia nulla")
            << QStringList{"", "B", ""} << "mnuVIPlist" << false << false << false << inVip
            << QStringList{"", "B", ""};
    }
    void categorie()
    {
        QFETCH(QStringList, prima);
        QFETCH(QString, voce);
        QFETCH(bool, si);
        QFETCH(bool, segnoVip);
        QFETCH(bool, segnoNera);
        QFETCH(QString, domanda);
        QFETCH(QStringList, dopo);
        BancoDialoghi b;
        const QStringList chi{"ANNA", "BRUNO", "CARLA"};
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i)
            ids << cliente(chi[i], prima[i], 10 - i);
        const qint64 fuori = cliente("DARIO", "V", 1);

        frmStatClienti d;
        d.popolaListaCliente();
        seleziona(d, chi);
        QVERIFY(d.preparaMenu());
        QCOMPARE(d.mnuVIPlist->isChecked(), segnoVip);
        QCOMPARE(d.mnuBlackList->isChecked(), segnoNera);
        b.prompter.risposteDomanda = {si};
        // As a click does: the entry flips its own mark before acting.
        d.findChild<QAction*>(voce)->trigger();

        QCOMPARE(b.prompter.testi(), QStringList{domanda});
        QCOMPARE(b.prompter.richieste[0].titolo, QStringLiteral("Attenzione!"));
        QCOMPARE(b.prompter.richieste[0].icona, Prompter::Icona::Domanda);
        QStringList tipi;
        for (qint64 id : ids)
            tipi << tipo(id);
        QCOMPARE(tipi, dopo);
        QCOMPARE(tipo(fuori), QStringLiteral("V"));
        // The list shows the new marks.
        const QString t = dopo[0];
        QCOMPARE(modello(d)->index(rigaDi(d, "ANNA"), 0).data(Qt::UserRole + 2).toInt(),
                 t == "V" ? 6 : (t == "B" ? 2 : 0));
    }

    void eliminazione_data()
    {
        QTest::addColumn<QList<bool>>("risposte");
        QTest::addColumn<int>("domande");
        QTest::addColumn<bool>("eliminati");
        QTest::newRow("no alla prima") << QList<bool>{false} << 1 << false;
        QTest::newRow("no alla seconda") << QList<bool>{true, false} << 2 << false;
        QTest::newRow("due si") << QList<bool>{true, true} << 2 << true;
    }
    void eliminazione()
    {
        QFETCH(QList<bool>, risposte);
        QFETCH(int, domande);
        QFETCH(bool, eliminati);
        BancoDialoghi b;
        QList<qint64> ids;
        for (const char* nome : {"ANNA", "BRUNO", "CARLA"}) {
            const qint64 id = cliente(QString::fromLatin1(nome), "", 2);
            ids << id;
            const QString tel = val("select telefono from mittenti where id_mittente = ?", {id});
            ::nuovaPrenotazione({.cliente = id, .giorno = oggiProva().addDays(-1), .stato = "A"});
            ::nuovaPrenotazione({.cliente = id, .giorno = oggiProva().addDays(3)});
            scriviSQL("insert into smsin (mitt, messaggio, data_ricez, stato) values (?, 'pren', "
                      "'2026-12-14 10:00:00', 1)",
                      {tel});
            scriviSQL("insert into smsout (dest, messaggio, stato, id_book_rif) values (?, 'ok', 1, 0)", {tel});
        }
        frmStatClienti d;
        d.popolaListaCliente();
        seleziona(d, {"CARLA", "ANNA"});
        QVERIFY(d.preparaMenu());
        b.prompter.risposteDomanda = risposte;
        d.mnuDelCliente->trigger();

        QCOMPARE(b.prompter.richieste.size(), domande);
        const QStringList testi{"Sicuro di voler eliminare tutti i dati dall'archivio dei clienti selezionati?",
                                "Verranno eliminate anche tutte le prenotazioni passate e future! Vuoi continuare?"};
        for (int i = 0; i < domande; ++i) {
            QCOMPARE(b.prompter.richieste[i].testo, testi[i]);
            QCOMPARE(b.prompter.richieste[i].titolo, QStringLiteral("Attenzione!"));
            QCOMPARE(b.prompter.richieste[i].icona, Prompter::Icona::Errore);
        }
        const QString resta = eliminati ? "0" : "1";
        for (qint64 id : {ids[0], ids[2]}) {
            QCOMPARE(val("select count(*) from mittenti where id_mittente = ?", {id}), resta);
            QCOMPARE(val("select count(*) from stat_mittenti where id_mittente = ?", {id}), resta);
            QCOMPARE(val("select count(*) from bookings where id_mittente = ?", {id}), eliminati ? "0" : "2");
        }
        QCOMPARE(val("select count(*) from bookings where id_mittente = ?", {ids[1]}), QStringLiteral("2"));
        QCOMPARE(val("select count(*) from smsin"), QStringLiteral("3"));
        QCOMPARE(val("select count(*) from smsout"), QStringLiteral("3"));
        QCOMPARE(nomi(d), (eliminati ? QStringList{"BRUNO"} : QStringList{"ANNA", "BRUNO", "CARLA"}));
    }

    // A statement that fails for good in the middle leaves every customer
    // as it was.
    void eliminazioneTuttoONiente()
    {
        BancoDialoghi b;
        const qint64 anna = cliente("ANNA", "", 2);
        const qint64 bruno = cliente("BRUNO", "", 1);
        ::nuovaPrenotazione({.cliente = anna});
        ::nuovaPrenotazione({.cliente = bruno});
        creaGuasto("bookings", "delete", "old.id_mittente = " + QString::number(bruno), "bloccato");
        impostaArresto([] { throw std::runtime_error("arresto"); });
        frmStatClienti d;
        d.popolaListaCliente();
        seleziona(d, {"ANNA", "BRUNO"});
        b.prompter.rispostaDomandaPredefinita = true;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, d.eliminaSelezionati());
        QCOMPARE(val("select count(*) from mittenti"), QStringLiteral("2"));
        QCOMPARE(val("select count(*) from stat_mittenti"), QStringLiteral("2"));
        QCOMPARE(val("select count(*) from bookings"), QStringLiteral("2"));
    }

    // The rebuild after an action keeps the chosen customers chosen, the
    // focused one focused and in sight, also with the list sorted.
    void sceltaDopoLaRicostruzione()
    {
        BancoDialoghi b;
        QList<qint64> ids;
        for (int i = 0; i < 60; ++i)
            ids << cliente(QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0')), "", 100 - i);
        frmStatClienti d;
        d.gruppoIntervalli->button(3)->click();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_COMPARE(modello(d)->rowCount(), 60);
        d.ordinaColonna(0); // sorted by name from the opening: now descending, CLIENTE 59 on top
        auto scelti = [&] {
            QList<qint64> out;
            for (const QModelIndex& i : d.lvStatClienti->selectionModel()->selectedRows())
                out << i.data(Qt::UserRole + 1).toLongLong();
            std::sort(out.begin(), out.end());
            return out;
        };
        auto corrente = [&] { return d.lvStatClienti->currentIndex().data(Qt::UserRole + 1).toLongLong(); };
        auto inVista = [&] {
            return d.lvStatClienti->viewport()->rect().intersects(
                d.lvStatClienti->visualRect(d.lvStatClienti->currentIndex()));
        };

        seleziona(d, {"CLIENTE 03", "CLIENTE 01", "CLIENTE 02", "CLIENTE 10"});
        d.lvStatClienti->scrollToTop();
        QVERIFY(d.preparaMenu());
        b.prompter.risposteDomanda = {true};
        d.mnuVIPlist->trigger();
        QCOMPARE(tipo(ids[1]), QStringLiteral("V"));
        QCOMPARE(scelti(), (QList<qint64>{ids[1], ids[2], ids[3], ids[10]}));
        QCOMPARE(corrente(), ids[3]);
        QVERIFY(inVista());
        QCOMPARE(nomi(d).first(), QStringLiteral("CLIENTE 59"));

        // Removed customers drop out of the choice.
        seleziona(d, {"CLIENTE 02", "CLIENTE 10"});
        b.prompter.rispostaDomandaPredefinita = true;
        d.mnuDelCliente->trigger();
        QCOMPARE(modello(d)->rowCount(), 58);
        QCOMPARE(scelti(), QList<qint64>{});
    }

    void schedaDalMenu()
    {
        BancoDialoghi b;
        cliente("ANNA", "", 5);
        const qint64 bruno = cliente("BRUNO", "V", 3);
        frmStatClienti d;
        d.popolaListaCliente();
        seleziona(d, {"BRUNO"});
        QVERIFY(d.preparaMenu());
        QVERIFY(d.mnuVIPlist->isChecked());
        int aperta = -1;
        d.eseguiDialogo = [&](QDialog& dlg) {
            auto* s = qobject_cast<frmSkCliente*>(&dlg);
            aperta = idClienteSel;
            if (!s)
                return int(QDialog::Rejected);
            s->labCliente->setText("BRUNO NERI");
            s->optBlack->setChecked(true);
            s->confermaScheda();
            return s->result();
        };
        d.mnuSkCliente->trigger();
        QCOMPARE(aperta, int(bruno));
        QCOMPARE(idClienteSel, 0);
        QCOMPARE(riga("select nominativo, tipo from mittenti where id_mittente = ?", {bruno}),
                 (QStringList{"BRUNO NERI", "B"}));
        const int r = rigaDi(d, "BRUNO NERI");
        QVERIFY(r >= 0);
        QCOMPARE(modello(d)->index(r, 0).data(Qt::UserRole + 2).toInt(), 2);
    }

    // Shown, the window fills itself; Esc closes it.
    void aperturaEChiusura()
    {
        BancoDialoghi b;
        cliente("ANNA", "", 5);
        cliente("BRUNO", "", 3);
        cliente("ZENO", "", 1);
        frmStatClienti d;
        QVERIFY(!d.preparaMenu()); // nothing yet: no menu
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTRY_COMPARE(nomi(d), (QStringList{"ANNA", "BRUNO"}));
        QVERIFY(d.gruppoIntervalli->button(0)->isChecked());
        d.gruppoIntervalli->button(1)->click();
        QCOMPARE(modello(d)->rowCount(), 0);
        QVERIFY(!d.preparaMenu());
        QCOMPARE(d.cmdChiudi->text(), QStringLiteral("Chiudi"));
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
    }
};

QTEST_MAIN(TestFrmStatClienti)
#include "test_frmstatclienti.moc"
