// The frames of a run: their directory, and the threads that format and write them.
#pragma once

#include "board/board.h"
#include "picture/gif.h"
#include "picture/image.h"
#include "picture/pgm.h"
#include "text/report.h"

#include <condition_variable>
#include <mutex>
#include <pthread.h>

// A frame on its way to its file: the values of the board's occupied box.
struct Envio {
    std::int64_t seq; // its place among the frames handed over, from 0
    std::int32_t instante;
    std::int32_t m, n;
    int erro;   // of its writing, once feito
    bool cheio; // handed over, not yet written
    bool feito; // written; its result not yet told
    Caixa ocupada;
    Tabuleiro vista;           // what is drawn: valores, or a large board itself
    alignas(64) Casas valores; // only the occupied box is filled
};

// Frames in flight at most: enough that neither side waits for the other at every frame.
inline constexpr std::int32_t ENVIOS = 16;
// Threads that format and write frames: on a large board one frame file costs the kernel as
// much as the rest of an instant, and files of different frames can be written side by side.
// One thread takes 1.11 of the wall time on the 32768-grain pile into a file on disk.
inline constexpr std::int32_t GRAVADORES = 2;

// The frames' writers, and the envelopes between them and the run.
struct Gravador {
    std::mutex trava;
    std::condition_variable ha_quadro; // writers wait for a frame
    std::condition_variable ha_espaco; // the run waits for room
    bool encerrar;
    std::int32_t dormem; // writers waiting on ha_quadro
    bool espera;         // the run waits on ha_espaco
    std::int32_t pendentes;
    std::int64_t entregues; // frames handed over; the next goes into envios[entregues % ENVIOS]
    std::int64_t tomados;   // frames taken by a writer
    std::int32_t iniciadas; // writers running; with none the run writes its frames itself
    pthread_t linhas[GRAVADORES]; // the first iniciadas of them run
    Envio envios[ENVIOS];
};

// The frames of one run: where they go, their scale, their writers and how their writing went.
struct Quadros {
    Gravador gravador;
    const char *nome_animacao; // null: no animation
    const char *nome_dir;      // as the user gave it; null for the working directory
    std::int64_t falhos;       // 64-bit: a long run in a read-only directory fails every frame
    Escala escala;             // of the frames
    Escala escala_animacao;    // of the GIF
    Animacao animacao;
    Formato formato;
    std::int32_t zoom; // of the frames; AMPLIACAO_DA_TELA until the board is known
    std::int32_t zoom_animacao;
    std::int32_t atraso;
    int dir;             // descriptor of the frame directory
    ModoArquivo modo;    // how the directory takes new files
    std::int32_t ultimo; // the number of the last frame handed over, -1 before the first
    std::int32_t a_cada; // the frames handed over: 0, the multiples of a_cada and ultimo
    std::int32_t desde;  // of those, only the ones from this instant on, and ultimo
    bool ativos;         // false: no frame is written, as file or animation
    bool imagens;        // a file per frame
    bool animacao_falhou;
    // A board larger than DIM_MAX a side: its frames are written by the run, straight from
    // the board, through one picture and one row allocated before the run.
    bool grande;
    Bloco pixels;
    Bloco fila;
    Caixa janela; // the part of the board drawn; i0 >= i1: all of it
};

// What the user asked of the frames.
struct PedidoDeQuadros {
    const char *diretorio;  // null: the working directory
    const char *animacao;   // the GIF; null for none
    std::int32_t a_cada;    // 0, the multiples of a_cada and the last; 0: the last only
    std::int32_t desde;     // of those, only the ones from this instant on, and the last
    std::int32_t ampliacao; // of the frames; AMPLIACAO_DA_TELA: by the board
    std::int32_t ampliacao_animacao;
    std::int32_t atraso;
    bool sem_quadros;
    TipoEscala escala; // of the frames
    TipoEscala escala_animacao;
    Formato formato;
    Caixa janela; // the rows and columns drawn; i0 >= i1: the whole board
};

// The rows and columns of an m x n board that frames draw: the window, or the whole board.
constexpr Caixa area_desenhada(const Caixa &janela, std::int32_t m, std::int32_t n)
{
    return janela.i0 < janela.i1 ? janela : Caixa{0, m, 0, n};
}

// Frames into the working directory, with the run's defaults, before any option is applied.
void prepare_quadros(Quadros &q);

// Creates the directory (and its parents) when missing and opens it; false, having told
// erros, when it cannot. Without a directory the frames go into the working one.
bool prepare_quadros(Quadros &q, const PedidoDeQuadros &op, std::FILE *erros);

// The bytes the frames of an m x n board take beyond automatic storage, and their reservation
// (false when they cannot be had).
std::size_t bytes_dos_quadros(const Quadros &q, std::int32_t m, std::int32_t n);
bool reserve_quadros(Quadros &q, std::int32_t m, std::int32_t n);

// Once the board is read, before the first frame: the scales of the run's total, the zooms
// chosen by the board, and a warning when the GIF's frames are large enough to take minutes.
// m x n is the board's size, total the grains drawn (the window's, when there is one).
void prepare_desenho(Quadros &q, Console &con, std::int64_t total, std::int32_t m, std::int32_t n);
// The same with the grains counted in what is drawn of tab.
void prepare_desenho(Quadros &q, Console &con, const Tabuleiro &tab, std::int32_t m,
                     std::int32_t n);

// The run starts the frame writer before its first frame and stops it after its last one,
// once every frame handed over is written and its failure, if any, told. A writer thread that
// cannot start (a process limit, a small address space) leaves its work to the others, or
// to the run itself: the same frames, in the same order.
void inicie_gravador(Quadros &q, Console &con, std::int32_t m, std::int32_t n);
void termine_gravador(Quadros &q, Console &con);

// Hands the frame of the instant over to the writers; tells the first failure and counts the
// others. Every live cell outside ocupada must be 0.
void grave_quadro(Quadros &q, Console &con, std::int32_t instante, const Tabuleiro &tab,
                  std::int32_t m, std::int32_t n, const Caixa &ocupada);

// Whether nome (no directory) is the name of a frame of the format: img, six digits or more
// up to 2147483647, the extension.
bool nome_de_quadro(const char *nome, Formato f);

// A driven run changes its total between frames: once every frame handed over is written, the
// scale is made again for the new total (only the mean's scale depends on it).
void mude_escala(Quadros &q, std::int64_t total, std::int32_t m, std::int32_t n);
void mude_escala(Quadros &q, const Tabuleiro &tab, std::int32_t m, std::int32_t n);

// Tells how the frames went: the count of failures, and frames of an earlier run left among
// or after this run's. Returns true when every frame was written.
bool conclua_quadros(Quadros &q, Console &con);
