// A file's bytes gathered into large writes on its descriptor, the first error kept.
#pragma once

#include <cstddef>

struct Escritor {
    int fd;
    int erro; // errno of the first failed write, 0 while none
    std::size_t usado;
    char buf[std::size_t{1} << 16];
};
void prepare_escritor(Escritor &s, int fd);
void escreva(Escritor &s, const void *dados, std::size_t tam);
// Writes what is held; returns s.erro.
int esvazie(Escritor &s);
