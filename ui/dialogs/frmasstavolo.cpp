#include "frmasstavolo.h"

#include "globali.h"
#include "italiano.h"
#include "runner.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

frmAssTavolo::frmAssTavolo(QWidget* parent) : QDialog(parent), idBook_(idBookSel)
{
    setObjectName(QStringLiteral("frmAssTavolo"));
    setWindowTitle(QStringLiteral("Assegnazione del tavolo"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(true);
    setFixedSize(5910 / 15, 2025 / 15);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));

    lEtichetta = new QLabel(QStringLiteral("<<nominativo>> per <<num>> persone"), this);
    lEtichetta->setObjectName(QStringLiteral("lEtichetta"));
    lEtichetta->setAlignment(Qt::AlignCenter);
    lEtichetta->setTextFormat(Qt::PlainText);
    QFont corsivo = lEtichetta->font();
    corsivo.setItalic(true);
    lEtichetta->setFont(corsivo);
    lEtichetta->setMinimumHeight(2 * lEtichetta->fontMetrics().lineSpacing() + 4);

    QFont grassetto = font();
    grassetto.setBold(true);
    Label2 = new QLabel(QStringLiteral("Tavolo"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(grassetto);

    tTavolo = new QLineEdit(this);
    tTavolo->setObjectName(QStringLiteral("tTavolo"));
    tTavolo->setAlignment(Qt::AlignCenter);
    tTavolo->setMaxLength(10);

    ckFumatori = new QRadioButton(QStringLiteral("Fumatori"), this);
    ckFumatori->setObjectName(QStringLiteral("ckFumatori"));
    ckFumatori->setFont(grassetto);
    ckNonFumatori = new QRadioButton(QStringLiteral("Non fumatori"), this);
    ckNonFumatori->setObjectName(QStringLiteral("ckNonFumatori"));
    ckNonFumatori->setFont(grassetto);
    auto* zona = new QButtonGroup(this);
    zona->addButton(ckFumatori);
    zona->addButton(ckNonFumatori);
    ckNonFumatori->setChecked(true);

    Command1 = new QPushButton(QStringLiteral("Ok"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Esci"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &frmAssTavolo::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmAssTavolo::Command2_Click);

    auto* griglia = new QGridLayout(this);
    griglia->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    griglia->addWidget(lEtichetta, 0, 1, 1, 4);
    griglia->addWidget(Label2, 1, 1);
    griglia->addWidget(tTavolo, 1, 2);
    griglia->addWidget(ckFumatori, 1, 3);
    griglia->addWidget(ckNonFumatori, 1, 4);
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(Command1);
    bottoni->addWidget(Command2);
    griglia->addLayout(bottoni, 2, 0, 1, 5);

    if (idBook_ == 0)
        return;
    ComandoSQL& s = dbSMS().strSQL3;
    eseguiSQL3(QStringLiteral("select * from bookings where id_book = ?"), {idBook_});
    if (s.conteggio() > 0) {
        s.primo();
        QString giorno = s.testoCampo(QStringLiteral("giorno"));
        if (const auto d = leggiData(giorno))
            giorno = dataLunga(*d);
        lEtichetta->setText(s.testoCampo(QStringLiteral("nominativo")) + QStringLiteral(" per ")
                            + s.testoCampo(QStringLiteral("coperti")) + QStringLiteral(" persone")
                            + QStringLiteral("\n alle ore ") + s.testoCampo(QStringLiteral("ora"))
                            + QStringLiteral(" di ") + giorno);
        tTavolo->setText(s.testoCampo(QStringLiteral("tavolo")));
        if (s.testoCampo(QStringLiteral("zona")).trimmed() == QLatin1String("F"))
            ckFumatori->setChecked(true);
        else
            ckNonFumatori->setChecked(true);
    }
    s.chiudi();
}

int frmAssTavolo::exec()
{
    if (idBook_ == 0)
        return QDialog::Rejected;
    return QDialog::exec();
}

void frmAssTavolo::Command1_Click()
{
    // The table goes in as typed: a bound value, so an apostrophe is harmless.
    eseguiSQL3(QStringLiteral("update bookings set tavolo = ?, zona = ?, stato = 'A' where id_book = ?"),
               {tTavolo->text().isNull() ? QStringLiteral("") : tTavolo->text(), ckFumatori->isChecked() ? QStringLiteral("F") : QStringLiteral("N"),
                idBook_});
    accept();
}

void frmAssTavolo::Command2_Click()
{
    reject();
}
