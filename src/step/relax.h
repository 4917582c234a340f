// Kernels of any board size for piles fed grain by grain: an abelian stabiliser that fires a
// cell floor(v / degree) times at once, and a whole-board synchronous step; both split the
// rows into bands, one thread each, when the board is large.
#pragma once

#include "board/board.h"

#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Threads meet here between sweeps. A waiting thread sleeps (futex) and never spins: on a
// shared machine spinning took the processors from the threads still working.
struct Barreira {
    std::int32_t total = 1;
    std::atomic<std::int32_t> faltam{1};
    std::atomic<std::uint32_t> fase{0};
};

void prepare_barreira(Barreira &b, std::int32_t total);
// The last thread to arrive runs ao_completar before any of them goes on.
void espere(Barreira &b, const std::function<void()> &ao_completar);

// Threads kept for a whole run: the caller is one of them. Each call hands every thread its
// band of rows and waits for all of them.
struct Equipe {
    std::int32_t tamanho = 1; // threads, the caller included
    bool encerrar = false;
    std::function<void(std::int32_t)> tarefa; // run by every thread with its number
    Barreira largada;                         // the task is set
    Barreira chegada;                         // every thread is done with it
    std::vector<std::thread> linhas;
    Equipe() = default;
    Equipe(const Equipe &) = delete;
    Equipe &operator=(const Equipe &) = delete;
    ~Equipe();
};

// Threads worth having for an m x n board: one per 64 rows and per 16 K cells, at most the
// processors (and one on a small board, where starting them costs more than the work).
std::int32_t linhas_para(std::int32_t m, std::int32_t n);

// Starts tamanho - 1 threads (fewer when the system refuses more: the work is the same).
void prepare_equipe(Equipe &e, std::int32_t tamanho);

// Runs tarefa(k) for k = 0 .. e.tamanho - 1, one per thread, and returns when all are done.
void rode_na_equipe(Equipe &e, const std::function<void(std::int32_t)> &tarefa);

// A board view over freshly allocated, zeroed cells; false when the memory cannot be had.
bool aloque(Memoria &mem, Tabuleiro &tab, std::int32_t m, std::int32_t n);

struct Relaxacao {
    std::int64_t espalhamentos; // topplings, each of a cell's multiple firings counted
    std::int64_t tocadas;       // distinct cells that toppled in this relaxation
    bool assentou;              // false: every cell toppled, so the pile never settles
    bool parada;                // a stop was asked: tab holds a legal but unfinished state
};

// Topples tab in place until it is stable or every cell has toppled at least once (on this
// closed board a pile that does not settle is exactly one whose every cell topples). Any order
// of legal topplings ends in the same stable pile with the same topplings (abelian property),
// so the cells fire many times at once and in sweeps over the rows. marca is a board of the
// same size: a cell that topples gets selo there; a cell holding selo already counts as
// toppled in this relaxation, so selo must be new for each one. parada, when not null, is read
// between sweeps. esparsa: few grains were added, so few cells will topple: one thread takes
// the unstable cells from a stack, its work following the topplings (a sweep visits whole
// dirty spans of rows: 3 times slower near the threshold of a 201 x 201 box, 3 times faster
// on its first block). The values must stay within 32 bits (cabe_em_blocos).
Relaxacao relaxe(Tabuleiro tab, Tabuleiro marca, std::int32_t selo, std::int32_t m, std::int32_t n,
                 Equipe &equipe, const volatile std::sig_atomic_t *parada, bool esparsa);

// One synchronous step from origem into destino (a distinct board), as the run's step: every
// cell holding at least its degree topples once. ativ, when its cells are not null, gets
// instante where a cell topples while holding -1. Returns the topplings; novas, the first ones.
std::int64_t passo_completo(const Tabuleiro &origem, Tabuleiro destino, Tabuleiro ativ,
                            std::int32_t m, std::int32_t n, std::int32_t instante,
                            std::int64_t &novas, Equipe &equipe);

// Whether the live areas of a and b hold the same cells.
bool iguais(const Tabuleiro &a, const Tabuleiro &b, std::int32_t m, std::int32_t n);
