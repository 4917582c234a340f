// One synchronous toppling step, for boards of any size.
#pragma once

#include "board/board.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The row loops, in one of two builds of the same source: AVX2, or the plain one it is
// checked against (and the one used where the machine has no AVX2).
enum class Nucleo { simples, avx2 };

// The workers of one run (step/pool.h), started by prepare_passo when the board is large
// enough to pay, and kept for the next board that needs no more of them.
struct Grupo;

// The widest board stepped in 16-bit cells, one vector a row.
inline constexpr std::int32_t MIUDO_COLUNAS = 16;

// What the step carries from one instant to the next. Only a cell that toppled or received a
// grain in the last step can be unstable now: each step looks only at the box of those cells.
// The cells are stepped in place, one row after the other: the marks (-1 where a cell topples,
// 0 elsewhere) of three rows at a time are all the scratch there is.
struct Passo {
    // Scratch of boards up to DIM_MAX x DIM_MAX: automatic storage, so that a batch of small
    // boards allocates nothing. Larger boards get the same arrays allocated once (memoria).
    alignas(64) std::int32_t marcas_pequenas[5][DIM_MAX + 32];
    std::int32_t grau_pequeno[DIM_MAX + 32];
    std::int32_t pendentes_pequenos[DIM_MAX];
    Memoria memoria;

    std::int32_t *grau_coluna = nullptr; // threshold along the row (the rest comes by row)
    std::int32_t *pendentes = nullptr;   // per row: cells still at -1 in ativ (-1: not counted)
    std::int32_t *marcas = nullptr;      // per band: 3 rows of marks and the OR of its columns
    std::int32_t *bordas = nullptr;      // per band: the marks of the rows just above and below
    const std::int32_t *zeros = nullptr; // marks of a row where nothing topples
    std::int64_t largura_marcas = 0;     // cells of one row of marks, padding included
    std::int32_t faixas = 1;             // bands the arrays were made for
    std::int64_t celulas_por_faixa = 0;  // a band of fewer cells is not worth a thread
    std::unique_ptr<Grupo> grupo;

    std::int32_t m = 0, n = 0;
    Borda borda = Borda::fechada;
    Nucleo nucleo = Nucleo::simples;

    // A large board is stepped in 16-bit cells several instants at a time (espalhe_varios)
    // while its values fit, the few that do not kept apart exactly: half the bytes to move.
    Bloco memoria16;
    std::int16_t *c16 = nullptr; // the board's cells, passo16 from one row to the next
    std::int64_t passo16 = 0;
    std::int16_t *grau16 = nullptr;   // by the row's degree: threshold - 1, then threshold
    std::int16_t *marcas16 = nullptr; // as marcas, bordas and zeros
    std::int16_t *bordas16 = nullptr;
    const std::int16_t *zeros16 = nullptr;
    struct Apartada *apartadas = nullptr; // cells that do not fit 16 bits
    std::uint8_t *linhas_fora = nullptr;  // per row: some cell did not fit at the conversion
    std::int32_t max_apartadas = 0;
    std::int32_t n_apartadas = 0;
    std::int32_t largo_ate = 0; // no 16-bit steps before this instant: too many cells did not fit
    // Several instants to a pass over each band (wave16.h): the bands' arrays, their findings.
    std::int16_t *onda16 = nullptr;
    struct Niveis16 *achados16 = nullptr;
    std::int64_t linhas_onda16 = 0; // rows of onda16 a band takes
    std::int32_t niveis16_max = 0;  // levels its arrays hold
    std::int32_t niveis16 = 0;      // levels a pass takes (the tests make it small)

    Caixa mexida;  // cells that toppled or received a grain in the last step (all before)
    Caixa ocupada; // outside it every live cell is 0

    // Boards of at most MIUDO_COLUNAS columns (and DIM_MAX rows) are stepped whole rows at a
    // time in 16-bit cells while their values fit (see espalhe); the tests clear miudo to step
    // them as any other board.
    bool miudo = false;
    bool pendentes_miudos_contados = false;
    alignas(32) std::int16_t limiar_miudo[3][MIUDO_COLUNAS]; // by the row's degree: threshold - 1
    std::uint32_t pendentes_miudos[DIM_MAX];                 // 2 bits a column still at -1 in ativ

    Passo();
    Passo(const Passo &) = delete;
    Passo &operator=(const Passo &) = delete;
    ~Passo();
};

// Threads the step uses on a large board: AREIA_LINHAS_DE_EXECUCAO when set (1 to 64; the
// command line refuses any other value), else the machine's cores, at most 8.
std::int32_t linhas_de_execucao_padrao();

// Bytes that prepare_passo allocates for an m x n board stepped by `linhas` threads, the
// workers' stacks and the 16-bit board of its first steps included (0 when the board fits in
// the Passo itself).
std::size_t bytes_do_passo(std::int32_t m, std::int32_t n, std::int32_t linhas,
                           std::int64_t celulas_por_faixa = 0);

// A band of fewer cells than this costs less stepped by the calling thread than a worker's
// wake, which takes 30 to 100 microseconds on this shared machine (bench/passo_grande with its
// CELULAS argument, load 24: 724 x 724 lost from 2 bands, 1448 x 1448 gained).
inline constexpr std::int64_t CELULAS_POR_FAIXA = 1 << 19;

// Before the first step of a board; `linhas` threads at most (0: linhas_de_execucao_padrao),
// one band of rows each of at least celulas_por_faixa cells (0: CELULAS_POR_FAIXA; the tests
// make it small to split small boards). False when the memory cannot be had; the Passo then
// steps nothing. Threads that cannot be started leave fewer bands.
bool prepare_passo(Passo &p, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                   Borda borda = Borda::fechada, std::int32_t linhas = 0,
                   std::int64_t celulas_por_faixa = 0);

// Instant 0 of a run on the board p was last prepared for (cabe(ativ, p.m, p.n)): ativ 0 where
// a cell topples at the first step, -1 elsewhere; returns how many do, and the grains into
// graos. A large board's rows in bands on p's threads.
std::int64_t prepare_instante0(const Tabuleiro &tab, Tabuleiro ativ, std::int64_t &graos, Passo &p);

// Advances tab from `instante` to `instante` + 1 and records first topplings in ativ (which only
// espalhe may change between prepare_passo and the last step). Returns how many cells
// toppled; novas gets how many of them toppled first.
std::int64_t espalhe(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                     std::int32_t instante, std::int64_t &novas, Passo &p);

// What espalhe_varios did.
struct Espalhados {
    std::int64_t tombos;  // over all its steps
    std::int64_t ultimos; // in the last one
    std::int64_t novas;   // first topplings over all its steps
};

// On a tiny board (p.miudo), up to `instantes` steps from `instante` at one go, the cells kept
// in 16-bit vectors between them: as many espalhe calls, stopping after the first step where
// nothing toppled or after the one where the first topplings reach novas_ate. Returns the
// steps done; 0, with nothing done, where only espalhe can step the board.
std::int32_t espalhe_varios(Tabuleiro tab, Tabuleiro ativ, std::int32_t m, std::int32_t n,
                            std::int32_t instante, std::int32_t instantes, std::int64_t novas_ate,
                            Espalhados &e, Passo &p);
