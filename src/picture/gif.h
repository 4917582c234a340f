// The run as one animated GIF: a frame per instant shown, in order, looping.
#pragma once

#include "files/files.h"
#include "picture/image.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

struct Animacao {
    bool aberta;         // its file is open, to be closed and named or removed
    bool ativa;          // frames are being appended: open, and nothing failed
    const char *nome;    // as the user gave it
    const char *base;    // its last component, the name inside dir
    int dir;             // descriptor of its directory
    bool dir_emprestado; // that of the frames, closed by them
    ArquivoNovo arquivo; // nameless, or under a temporary name, until it is whole
    bool direto;         // the path is a device, FIFO or socket, written into as it is
    void *gif;           // giflib's GifFileType
    int erro;            // errno of the first failure, 0 while none
    const char *motivo;  // giflib's reason, when the failure is its own
    std::int32_t atraso; // of every frame, in hundredths of a second
    // Two writers encode frames side by side; they are appended in the order handed over.
    std::int64_t proximo;
    std::mutex trava;
    std::condition_variable vez;
    Escritor escritor;
};

// Creates the file (nameless where it can) for frames of m x n cells zoomed, or opens the
// device, FIFO or socket the path names; false when it cannot, with the reason in a.erro or
// a.motivo. In the frames' directory (dir_dos_quadros, or AT_FDCWD) it uses their descriptor.
bool abra_animacao(Animacao &a, const char *nome, std::int32_t m, std::int32_t n, std::int32_t zoom,
                   bool cores, std::int32_t atraso, int dir_dos_quadros);
// Appends the frame numbered seq (from 0) once every earlier one is in.
void acrescente_quadro(Animacao &a, std::int64_t seq, const Pixels &p);
// Closes the GIF and gives it its name; false on any failure, with nothing left under it.
bool feche_animacao(Animacao &a);
// Why the animation failed, for a message.
const char *motivo_da_animacao(const Animacao &a);
