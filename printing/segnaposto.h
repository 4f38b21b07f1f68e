#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;
class QPrintPreviewDialog;
class QRectF;
class QWidget;

// Place cards of the accepted bookings of one day and meal: copied two per
// row into the work table `segnaposto`, then drawn as a report, two cards side
// by side on each row of a page, and shown in a print preview.

struct Segnaposto {
    QString nome;    // the booking's name as stored
    QString cop;     // covers
    QString dataora; // "venerdì 12 novembre, ore 20:30"
    QString tav;     // table, empty when none is assigned
    QString zona;    // "(fumatori)" or "(non fumatori)"
};

struct RigaSegnaposto {
    Segnaposto sinistro;
    std::optional<Segnaposto> destro; // none on the last row of an odd number of cards
};

// Empties `segnaposto` and fills it with the accepted bookings of the day and
// meal ('P' or 'C'), two per row in the order of booking. Returns the number
// of cards.
int riempiSegnaposto(const QDate& giorno, const QString& pasto);

// The rows of `segnaposto` in the order they were written.
QList<RigaSegnaposto> leggiSegnaposto();

// Report geometry, in twips.
inline constexpr int kMargineTwips = 1440;
inline constexpr int kLarghezzaReport = 8985;
inline constexpr int kAltezzaRiga = 3420;

// How many rows fit on one page of the device once the report's margins are
// set (at least one).
int righePerPagina(const QPagedPaintDevice& dispositivo);

// Draws one row of cards with the painter's unit being one twip and its origin
// at the row's top-left corner.
void disegnaRigaSegnaposto(QPainter& p, const RigaSegnaposto& riga);

// The decorative picture behind a card, fitted into `area`.
void disegnaDecoro(QPainter& p, const QRectF& area);

// Sets the report's margins on the device and draws every row, starting a new
// page when a row no longer fits. An empty list gives one empty page. Returns
// the number of pages, 0 when the device could not be painted on.
int disegnaSegnaposto(QPagedPaintDevice& dispositivo, const QList<RigaSegnaposto>& righe);

// The command: refills the table, then shows the report in a modal print
// preview, from which the operator prints it or saves it as PDF; with no
// accepted booking it says so and shows no preview.
void stampaSegnaposto(const QDate& giorno, const QString& pasto, QWidget* genitore);

// Test seam: how the preview is run (default: maximised and exec()). An empty
// function restores the default.
void impostaAnteprima(std::function<void(QPrintPreviewDialog&)> esegui);
