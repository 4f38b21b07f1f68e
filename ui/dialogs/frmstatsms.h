#pragma once

#include "statistiche.h"

#include <QDialog>

class QChartView;
class QPushButton;

// "Statistiche": the covers booked per weekday or per month (tipoStatistica),
// lunch and dinner side by side, and the detail report. The totals are read
// once, when the window opens; the report shows those.
class frmStatSMS : public QDialog {
    Q_OBJECT
public:
    explicit frmStatSMS(QWidget* parent = nullptr);

    const TotaliStatistica& totali() const { return totali_; }

    QChartView* grafSMS;
    QPushButton* cmdDettaglio;
    QPushButton* cmdChiudi;

public slots:
    // Writes the report of the totals shown and opens it.
    void apriDettaglio();
    void chiudi();

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    TotaliStatistica totali_;
};
