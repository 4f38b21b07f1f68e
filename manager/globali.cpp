#include "globali.h"

#include "orologio.h"

int idBookSel = 0;
int idClienteSel = 0;
bool modoCorreggi = false;
int tipoStatistica = 1;

namespace {
std::function<QDate()>& lettoreGiorno()
{
    static std::function<QDate()> f;
    return f;
}
} // namespace

QDate giornoCalendario()
{
    // Without a main window (a dialog tested alone) the day is today.
    return lettoreGiorno() ? lettoreGiorno()() : oggi();
}

void impostaGiornoCalendario(std::function<QDate()> lettore)
{
    lettoreGiorno() = std::move(lettore);
}
