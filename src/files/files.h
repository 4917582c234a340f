// Files written whole: nameless while they are written where the file system allows it, then
// given their name in one step, so that no reader, kill or full disk ever sees one cut short.
#pragma once

#include <cstddef>

// How a directory takes new files: nameless (O_TMPFILE, then linked) or under a temporary name.
enum class ModoArquivo { anonimo, temporario };

// Tried once on the directory (a descriptor, or AT_FDCWD): a nameless file opened and closed,
// never linked, so that the probe leaves nothing behind at any moment. Where such a file then
// cannot be linked (no /proc, no privilege), its bytes are copied under a temporary name.
ModoArquivo modo_de_arquivo(int dir);

// A file on its way to its name.
struct ArquivoNovo {
    int dir;
    int fd;
    ModoArquivo modo;
    char temporario[64]; // its temporary name, when it has one
};

// Opens a new file in dir; returns 0, or the errno of what failed.
int abra_arquivo(ArquivoNovo &a, int dir, ModoArquivo modo);
// The same, under a temporary name where the file system refuses a nameless file after all.
int abra_arquivo_novo(ArquivoNovo &a, int dir, ModoArquivo modo);
// Gives the file its name, replacing whatever stood there (a symlink, a FIFO: never followed or
// waited on; a directory stays an error), and closes it; returns 0 or the errno of what failed,
// having removed the file then.
int publique_arquivo(ArquivoNovo &a, const char *nome);
// Closes the file and removes whatever it left.
void descarte_arquivo(ArquivoNovo &a);

// A device, FIFO or socket at the path (a symbolic link followed to one only when its owner is
// the user or root) is written into, never replaced: /dev/null, a pipe named /dev/stdout.
// Returns its descriptor, opened for writing; -1 with errno when it cannot be opened; -2 when
// the path names no such thing, and a file is to be made there.
int abra_dispositivo(const char *nome);

// The directory of a path, opened (AT_FDCWD when the path has none, -1 with errno on
// failure); the name inside it in base.
int abra_diretorio_de(const char *nome, const char *&base);

// All of dados into a new file named nome; returns 0, or the errno of what failed.
int grave_arquivo(int dir, ModoArquivo modo, const char *nome, const void *dados, std::size_t tam);
// All of tam bytes on the descriptor, resuming partial writes; 0 or the errno.
int escreva_no_descritor(int fd, const void *dados, std::size_t tam);
