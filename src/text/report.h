// Where a run's text and messages go, and what went wrong with them.
#pragma once

#include "text/progress.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr std::size_t TAM_BUFFER_SAIDA = std::size_t{1} << 17;

// Standard output's text, copied into one buffer and written in large contiguous writes
// (128 KB), whatever the sink, each ending at the end of a line: a write that fails, or a
// message on standard error between two writes, never cuts a line. Every text of a run goes
// through here, so that the first failed write stops all of it.
struct Console {
    std::FILE *saida; // the tables and the summary
    std::FILE *erros; // messages; null keeps them quiet
    int erro;         // errno of the first failed write on saida, 0 while none
    Progresso progresso;
    int fd;              // saida's descriptor, or -1 for a stream without one (tests)
    std::size_t usado;   // bytes of buf in use
    std::size_t partida; // bytes written after the last newline written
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
// One byte of it at p (room for 4); returns the end.
char *escape_byte(char *p, unsigned char c);

// One line "areia: ..." on erros (nothing when it is null), in one write.
void avise(std::FILE *erros, const char *formato, ...) __attribute__((format(printf, 2, 3)));
// The same during a run: standard output is written up to its last whole line and the
// progress line cleared first, so that the message follows the text it is about.
void avise(Console &con, const char *formato, ...) __attribute__((format(printf, 2, 3)));

// Formatted text into the console (a line of the summary).
void imprima(Console &con, const char *formato, ...) __attribute__((format(printf, 2, 3)));

// The summary's first line, "Tabuleiro M x N, G graos." ("1 grao" in the singular), with the
// grains the run started from.
void relate_tabuleiro(Console &con, std::int32_t m, std::int32_t n, std::int64_t graos);
// The open border's line after it: the grains that fell off and those left at the end.
void relate_borda_aberta(Console &con, std::int64_t perdidos, std::int64_t restantes);

// Record a write result on saida (0 is success); the first failure is told at once, and from
// then on nothing more is written there.
void anote_saida(Console &con, int erro);

// Returns 0, or the errno of the failed write of tam bytes on a stream.
int escreva_tudo(std::FILE *saida, const char *dados, std::size_t tam);

// Writes what is held.
void descarregue(Console &con);
// Writes what is held up to its last newline; the rest of the line stays.
void descarregue_linhas(Console &con);

// Appends tam bytes, writing the buffer first when they do not fit (a piece larger than the
// buffer is written as it lies).
void copie(Console &con, const char *dados, std::size_t tam);

// Flushes everything and records a failure left in the stream; returns the errno recorded,
// 0 when none.
int feche_saida(Console &con);

// A pipe on standard output is enlarged to 1 MB, so that a reader is woken less often: the
// default 64 KB takes 1.41 of the wall time on W into wc -c, 1.26 on the 32768-grain pile.
void amplie_pipe(int fd);

// "SIGINT", "SIGTERM" or "SIGHUP", for the message of a run stopped by one.
const char *nome_do_sinal(int sinal);
