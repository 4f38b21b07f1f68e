#include "../dialoghi/banco_dialoghi.h"
#include "frmskcliente.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

const QString kTelefono = QStringLiteral("+393331234567");

// A customer with 3 bookings, 10 covers, 1 cancellation, 2 changes. tipo
// "<null>" stores Null; an empty `ultima` leaves the last booking Null.
qint64 cliente(const QString& tipo, const QString& ultima, const QString& nome = QStringLiteral("MARIO ROSSI"))
{
    const qint64 id = nuovoCliente(QStringLiteral(" ") + kTelefono + QStringLiteral(" "), nome,
                                   tipo == QLatin1String("<null>") ? QString() : tipo, 3, 10);
    if (tipo == QLatin1String("<null>"))
        scriviSQL("update mittenti set tipo = null where id_mittente = ?", {id});
    scriviSQL("update stat_mittenti set tot_canc = 1, tot_modi = 2, ultima_pren = ? where id_mittente = ?",
              {ultima.isEmpty() ? QVariant() : QVariant(ultima), id});
    return id;
}

void sms(const QString& mitt, const QString& ricevuto, const QString& testo)
{
    scriviSQL("insert into smsin (mitt, messaggio, data_invio, data_ricez, stato) values (?, ?, ?, ?, 1)",
              {mitt, testo, ricevuto, ricevuto});
}

int px(int twips)
{
    return (twips + 7) / 15;
}

} // namespace

class TestFrmSkCliente : public QObject {
    Q_OBJECT
private slots:
    // Today is Tuesday 15 December 2026.
    void caricamento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("ultima");
        QTest::addColumn<QString>("mostrata");
        QTest::addColumn<QString>("categoria");
        QTest::newRow("futura, V.I.P.") << "V" << "2026-12-18" << "venerdì 18/12/2026" << "optVip";
        QTest::newRow("oggi, black list") << "B" << "2026-12-15" << "martedì 15/12/2026" << "optBlack";
        QTest::newRow("ieri") << "0" << "2026-12-14" << "14/12/2026 (1 gg. fa)" << "optNN";
        QTest::newRow("un anno fa") << "" << "2025-12-15" << "15/12/2025 (365 gg. fa)" << "optNN";
        QTest::newRow("mai") << "<null>" << "" << "" << "optNN";
    }
    void caricamento()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, ultima);
        QFETCH(QString, mostrata);
        QFETCH(QString, categoria);
        BancoDialoghi b;
        idClienteSel = int(cliente(tipo, ultima));
        frmSkCliente d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Scheda cliente"));
        QCOMPARE(d.labCliente->text(), QStringLiteral("MARIO ROSSI"));
        QCOMPARE(d.telefono(), kTelefono);
        QCOMPARE(d.labTelefono->text(), kTelefono);
        QCOMPARE(d.labUltimaPren->text(), mostrata);
        QCOMPARE(d.labTotPren->text(), QStringLiteral("3 (per un totale di 10 coperti)"));
        QCOMPARE(d.labTotCanc->text(), QStringLiteral("1"));
        QCOMPARE(d.labTotModi->text(), QStringLiteral("2"));
        for (QRadioButton* o : {d.optVip, d.optBlack, d.optNN})
            QCOMPARE(o->isChecked(), o->objectName() == categoria);
    }

    void smsDelCliente()
    {
        BancoDialoghi b;
        idClienteSel = int(cliente("", "2026-12-14"));
        sms(kTelefono, "2026-12-14 09:05:00", "  pren.rossi.2.ven.2030  ");
        sms(kTelefono, "2026-12-15 08:00:00", "annulla ven");
        sms("+393339999999", "2026-12-15 09:00:00", "di un altro");
        sms(kTelefono, "2026-12-01 21:30:00", "ciao");
        frmSkCliente d;
        QCOMPARE(d.gridSMS->columnCount(), 2);
        QCOMPARE(d.gridSMS->horizontalHeaderItem(0)->text(), QStringLiteral("Data/ora ricezione"));
        QCOMPARE(d.gridSMS->horizontalHeaderItem(1)->text(), QStringLiteral("Messaggio"));
        QVERIFY(d.gridSMS->columnWidth(0) >= px(1800));
        QCOMPARE(d.gridSMS->columnWidth(1), px(4500));
        QCOMPARE(d.gridSMS->rowCount(), 3);
        const QStringList attese[] = {{"15/12/2026 08:00", "annulla ven"},
                                      {"14/12/2026 09:05", "pren.rossi.2.ven.2030"},
                                      {"01/12/2026 21:30", "ciao"}};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE((QStringList{d.gridSMS->item(r, 0)->text(), d.gridSMS->item(r, 1)->text()}), attese[r]);
            QCOMPARE(d.gridSMS->rowHeight(r), px(500));
        }
    }

    void senzaSMS()
    {
        BancoDialoghi b;
        idClienteSel = int(cliente("", "2026-12-14"));
        sms("+393339999999", "2026-12-15 09:00:00", "di un altro");
        frmSkCliente d;
        QCOMPARE(d.gridSMS->rowCount(), 0);
        QCOMPARE(d.gridSMS->horizontalHeaderItem(1)->text(), QStringLiteral("Messaggio"));
        QVERIFY(!d.gridSMS->horizontalHeader()->isHidden());
    }

    void ok_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("scelta");
        QTest::addColumn<bool>("salvata");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("nome vuoto") << "" << "optNN" << false << "V";
        QTest::newRow("solo spazi") << "   " << "optBlack" << false << "V";
        QTest::newRow("nessuna categoria") << "ROSSI" << "optNN" << true << "0";
        QTest::newRow("black list") << "ROSSI" << "optBlack" << true << "B";
        QTest::newRow("spazio in coda, come scritto") << "De Amicis " << "optVip" << true << "V";
    }
    void ok()
    {
        QFETCH(QString, nome);
        QFETCH(QString, scelta);
        QFETCH(bool, salvata);
        QFETCH(QString, tipo);
        BancoDialoghi b;
        const qint64 id = cliente("V", "2026-12-14");
        const qint64 altro = nuovoCliente("+393330000000", "ALTRO", "B");
        idClienteSel = int(id);
        frmSkCliente d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.labCliente->setText(nome);
        d.findChild<QRadioButton*>(scelta)->setChecked(true);
        d.cmdConferma->click();
        if (salvata) {
            QVERIFY(b.prompter.richieste.isEmpty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(!d.isVisible());
        } else {
            QCOMPARE(b.prompter.testi(), QStringList{"Indicare un nominativo per il cliente!"});
            QCOMPARE(b.prompter.richieste[0].titolo, QStringLiteral("Attenzione!"));
            QCOMPARE(b.prompter.richieste[0].icona, Prompter::Icona::Errore);
            QVERIFY(d.isVisible());
            QTRY_VERIFY(d.labCliente->hasFocus());
        }
        QCOMPARE(riga("select nominativo, tipo from mittenti where id_mittente = ?", {id}),
                 (salvata ? QStringList{nome, tipo} : QStringList{"MARIO ROSSI", "V"}));
        QCOMPARE(riga("select nominativo, tipo from mittenti where id_mittente = ?", {altro}),
                 (QStringList{"ALTRO", "B"}));
    }

    // Typed or pasted, a name with an apostrophe (and a statement's own
    // characters) is stored to the letter.
    void apostrofoDigitato()
    {
        BancoDialoghi b;
        const qint64 id = cliente("", "2026-12-14");
        idClienteSel = int(id);
        frmSkCliente d;
        d.labCliente->clear();
        QTest::keyClicks(d.labCliente, "D'Amico");
        QCOMPARE(d.labCliente->text(), QStringLiteral("D'Amico"));
        d.confermaScheda();
        QCOMPARE(val("select nominativo from mittenti where id_mittente = ?", {id}), QStringLiteral("D'Amico"));

        frmSkCliente e;
        e.labCliente->clear();
        e.labCliente->insert(QStringLiteral("O'Hara'; --"));
        e.confermaScheda();
        QCOMPARE(val("select nominativo from mittenti where id_mittente = ?", {id}), QStringLiteral("O'Hara'; --"));
    }

    void annulla()
    {
        BancoDialoghi b;
        const qint64 id = cliente("", "2026-12-14");
        idClienteSel = int(id);
        frmSkCliente d;
        d.labCliente->setText("ALTRO NOME");
        d.optVip->setChecked(true);
        d.cmdAnnulla->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(riga("select nominativo, tipo from mittenti where id_mittente = ?", {id}),
                 (QStringList{"MARIO ROSSI", ""}));
    }

    void senzaCliente()
    {
        BancoDialoghi b;
        cliente("V", "2026-12-14");
        idClienteSel = 0;
        frmSkCliente d;
        QCOMPARE(d.exec(), int(QDialog::Rejected));
        QCOMPARE(d.labCliente->text(), QString());
    }
};

QTEST_MAIN(TestFrmSkCliente)
#include "test_frmskcliente.moc"
