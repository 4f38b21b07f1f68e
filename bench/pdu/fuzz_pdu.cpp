// Runs the PDU decoder on random and mutated PDUs and counts crashes and
// hangs. The PDUs come in batches, each decoded in a child process; the
// child notes in shared memory which PDU it is on, so a crash names its PDU
// (written to fuzz_pdu_crash_<n>.hex) and the batch goes on after it.
//
// Usage: bench_pdu_fuzz [count (10000000)] [seed (1)] [batch (250000)]
// Build it also with -fsanitize=address,undefined (a separate build folder,
// CMAKE_CXX_FLAGS) to catch reads past the buffer that do not crash.

#include "pdu.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSecondiPerBlocco = 120;
constexpr int kSpeciali[] = {0x00, 0x01, 0x7F, 0x80, 0xA0, 0xFF}; // lengths and bounds

// Good PDUs to mutate: the decoder's valid paths, each kind of field.
QList<QByteArray> semi()
{
    QList<QByteArray> s = {
        QByteArray::fromHex("07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37"),
        QByteArray::fromHex("0011000B916407281553F80000AA0AE8329BFD4697D9EC37"),
        QByteArray::fromHex("000406D0D464130000425030020300400C4379999CA6BF75A0DAA60C"),
        QByteArray::fromHex("00062A0C91933313325476425030210000404250302100504000"),
        QByteArray::fromHex("00040C91933313325476000442503021000040030102FF"),
    };
    const QString testi[] = {
        QStringLiteral("pren.Rossi.4.ven.2030"),
        QString::fromUtf8("D’Amico, tavolo per 2 😀 ") + QString(60, QChar(0x0436)),
        QString::fromUtf8("€ [x] {y} ~|^\\ è à ù ì ò ") + QString(150, QLatin1Char('a')),
    };
    for (const QString& t : testi) {
        for (bool r16 : {false, true}) {
            const pdu::Divisione d = pdu::dividiTesto(t, std::nullopt, r16);
            for (qsizetype i = 0; i < d.parti.size(); ++i) {
                pdu::Deliver m;
                m.mittente = r16 ? QStringLiteral("TIM") : QStringLiteral("+393331234567");
                m.orario = QDateTime(QDate(2025, 3, 1), QTime(10, 0));
                m.quartiOra = r16 ? -18 : 4;
                m.testo = d.parti[i];
                if (d.parti.size() > 1)
                    m.parte = pdu::Concatenazione{200, int(d.parti.size()), int(i + 1), r16};
                s << pdu::codificaDeliver(m).ottetti;
                pdu::Submit u;
                u.destinatario = QStringLiteral("+393331234567");
                u.testo = d.parti[i];
                u.parte = m.parte;
                u.validitaMinuti = 600;
                s << pdu::codificaSubmit(u).ottetti;
            }
        }
    }
    return s;
}

// splitmix64: cheap to seed per PDU, so PDU i can be made again alone.
class Caso {
public:
    explicit Caso(quint64 seme) : x_(seme) {}
    int bounded(int n) { return int(prossimo() % quint64(n)); }
    int bounded(int da, int a) { return da + bounded(a - da); }

private:
    quint64 prossimo()
    {
        quint64 z = (x_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    quint64 x_;
};

// Input number i of a batch, the same every time for the same seed.
struct Generatore {
    QList<QByteArray> buoni = semi();

    QByteArray genera(quint64 seme, quint64 i, bool* mutato)
    {
        Caso r(seme * 0x100000001B3ull ^ i);
        *mutato = r.bounded(4) != 0;
        if (!*mutato) {
            QByteArray b(r.bounded(0, 200), Qt::Uninitialized);
            for (char& c : b)
                c = char(r.bounded(256));
            return b;
        }
        QByteArray b = buoni[r.bounded(int(buoni.size()))];
        const int quante = r.bounded(1, 5);
        for (int k = 0; k < quante && !b.isEmpty(); ++k) {
            const int pos = r.bounded(int(b.size()));
            switch (r.bounded(7)) {
            case 0: b[pos] = char(quint8(b[pos]) ^ (1u << r.bounded(8))); break;
            case 1: b[pos] = char(r.bounded(256)); break;
            case 2: b.truncate(pos); break;
            case 3: b.insert(pos, char(r.bounded(256))); break;
            case 4: b.remove(pos, 1); break;
            case 5: b[pos] = char(kSpeciali[r.bounded(6)]); break;
            default: b.append(QByteArray(r.bounded(1, 20), char(r.bounded(256)))); break;
            }
        }
        return b;
    }
};

struct Condiviso {
    volatile quint64 indice;   // PDU being decoded
    volatile quint64 validi;
    volatile quint64 mutati;
};

volatile quint64 pozzo = 0; // keeps the results alive

// Decodes PDUs [da, a) of the batch in this process.
void decodificaBlocco(Generatore& g, quint64 seme, quint64 da, quint64 a, Condiviso* c)
{
    for (quint64 i = da; i < a; ++i) {
        c->indice = i;
        bool mutato = false;
        const QByteArray b = g.genera(seme, i, &mutato);
        // One in four as the hexadecimal line of a listing, with a length.
        pdu::SmsPdu m = i % 4 == 0
                            ? pdu::decodificaEsadecimale(b.toHex(), int(i % 7 == 0 ? b.size() : i % 160) - 1)
                            : pdu::decodifica(b);
        pozzo = pozzo + quint64(m.testo.size()) + quint64(m.indirizzo.size());
        c->validi = c->validi + (m.valido ? 1 : 0);
        c->mutati = c->mutati + (mutato ? 1 : 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const quint64 totale = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000ull;
    const quint64 seme = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    const quint64 blocco = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 250'000ull;
    auto* c = static_cast<Condiviso*>(
        mmap(nullptr, sizeof(Condiviso), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (c == MAP_FAILED || blocco == 0)
        return 2;
    Generatore g;

    quint64 crash = 0, blocchi = 0, validi = 0, mutati = 0;
    QElapsedTimer tempo;
    tempo.start();
    for (quint64 inizio = 0; inizio < totale; inizio += blocco) {
        const quint64 fine = qMin(totale, inizio + blocco);
        const quint64 semeBlocco = seme * 1'000'003ull + inizio / blocco;
        quint64 da = inizio;
        while (da < fine) {
            c->indice = da;
            c->validi = 0;
            c->mutati = 0;
            const pid_t figlio = fork();
            if (figlio == 0) {
                alarm(kSecondiPerBlocco);
                decodificaBlocco(g, semeBlocco, da, fine, c);
                _exit(0);
            }
            int stato = 0;
            waitpid(figlio, &stato, 0);
            validi += c->validi;
            mutati += c->mutati;
            if (WIFEXITED(stato) && WEXITSTATUS(stato) == 0)
                break;
            // The PDU it was on crashed (or hung): keep it, go on after it.
            const quint64 colpevole = c->indice;
            const bool appeso = WIFSIGNALED(stato) && WTERMSIG(stato) == SIGALRM;
            (appeso ? blocchi : crash) += 1;
            bool m = false;
            const QByteArray b = g.genera(semeBlocco, colpevole, &m);
            const QByteArray nome = "fuzz_pdu_crash_" + QByteArray::number(crash + blocchi) + ".hex";
            if (FILE* f = std::fopen(nome.constData(), "w")) {
                std::fprintf(f, "%s\n", b.toHex().constData());
                std::fclose(f);
            }
            std::fprintf(stderr, "%s at PDU %llu of batch seed %llu: %s\n", appeso ? "hang" : "crash",
                         static_cast<unsigned long long>(colpevole), static_cast<unsigned long long>(semeBlocco),
                         nome.constData());
            da = colpevole + 1;
        }
    }
    const double secondi = double(tempo.nsecsElapsed()) / 1e9;
    std::printf("PDU decoded: %llu (random %llu, mutated %llu), decodable: %llu\n",
                static_cast<unsigned long long>(totale), static_cast<unsigned long long>(totale - mutati),
                static_cast<unsigned long long>(mutati), static_cast<unsigned long long>(validi));
    std::printf("crashes: %llu, hangs: %llu\n", static_cast<unsigned long long>(crash),
                static_cast<unsigned long long>(blocchi));
    std::printf("time: %.2f s, throughput: %.0f PDU/s\n", secondi, double(totale) / secondi);
    return crash + blocchi == 0 ? 0 : 1;
}
