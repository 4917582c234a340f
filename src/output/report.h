// Where a run's text and messages go, and what went wrong with them.
#pragma once

#include "output/progress.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/uio.h>

inline constexpr std::size_t TAM_BUFFER_SAIDA = std::size_t{1} << 17;
// A table is at most 2 x 128 + 3 pieces; room for a few.
inline constexpr int PARTES_MAX = 1024;

// Standard output's text. Into a device (/dev/null, a terminal) pieces that stay put until the
// next flush (rows of kept tables) are handed to the kernel where they lie, in one writev; into
// a pipe or a file, which copies each piece on its own and takes a few large writes better,
// they are copied into buf like the small ones. Text printed through the stream itself (the
// banner, the summary) goes after a flush.
struct Console {
    std::FILE *saida; // the tables and the summary
    std::FILE *erros; // messages; null keeps them quiet
    int erro;         // errno of the first failed write on saida, 0 while none
    Progresso progresso;
    int fd;              // saida's descriptor, or -1 for a stream without one (tests)
    bool por_referencia; // saida is a device: junte keeps pieces where they lie
    bool referencias;    // some queued piece lies outside buf
    int npartes;         // pieces waiting, in order
    std::size_t usado;   // bytes of buf in use
    iovec partes[PARTES_MAX];
    char buf[TAM_BUFFER_SAIDA];
};

void prepare_console(Console &con, std::FILE *saida, std::FILE *erros);

// Bytes of a value (a file name, an option's value) shown in a message; past them, "...".
inline constexpr std::size_t ESCAPADO_MAX = 1024;
struct Escapado {
    char c[ESCAPADO_MAX * 4 + 4];
};
// The text as printable ASCII, every other byte as \xHH, so that a message stays one line
// that cannot steer a terminal.
Escapado escapado(const char *texto);

// One line "areia: ..." on erros (nothing when it is null).
void avise(std::FILE *erros, const char *formato, ...) __attribute__((format(printf, 2, 3)));

// Record a write result on saida (0 is success); the first failure is told at once.
void anote_saida(Console &con, int erro);

// Both return 0, or the errno of the failed write: tam bytes on a stream, and every piece on a
// descriptor, resuming partial writes.
int escreva_tudo(std::FILE *saida, const char *dados, std::size_t tam);
int escreva_partes(int fd, iovec *v, int quantas);

// Writes what is queued.
void descarregue(Console &con);

// Queues the piece itself, as it lies.
inline void enfileire(Console &con, const char *dados, std::size_t tam)
{
    if (con.npartes == PARTES_MAX)
        descarregue(con);
    con.partes[con.npartes++] = iovec{const_cast<char *>(dados), tam};
}
// Queues a copy of tam bytes (at most TAM_BUFFER_SAIDA).
void copie(Console &con, const char *dados, std::size_t tam);
// Queues tam bytes that stay unchanged until solte: by reference into a device, else copied.
inline void junte(Console &con, const char *dados, std::size_t tam)
{
    if (!con.por_referencia) {
        copie(con, dados, tam);
        return;
    }
    enfileire(con, dados, tam);
    con.referencias = true;
}
// Writes now whatever is queued by reference: its bytes are about to change.
inline void solte(Console &con)
{
    if (con.referencias)
        descarregue(con);
}

// Flushes everything and records a failure left in the stream; returns the errno recorded,
// 0 when none.
int feche_saida(Console &con);

// A pipe on standard output is enlarged, so that a reader is woken less often.
void amplie_pipe(int fd);

// "SIGINT", "SIGTERM" or "SIGHUP", for the message of a run stopped by one.
const char *nome_do_sinal(int sinal);
