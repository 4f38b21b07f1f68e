/*
 * Shared values for the dialogs, and a replaceable source of the calendar day that falls back to
 * today.
 */
#include "globali.h"

#include "orologio.h"

int idBookSel = 0;
int idClienteSel = 0;
bool modoCorreggi = false;
int tipoStatistica = 1;

namespace {
std::function<QDate()>& fonteGiorno()
{
    static std::function<QDate()> f;
    return f;
}
} // namespace

QDate giornoCalendario()
{
    const auto& f = fonteGiorno();
    return f ? f() : oggi();
}

void impostaGiornoCalendario(std::function<QDate()> f)
{
    // Passing an empty function brings back today.
    fonteGiorno() = std::move(f);
}
