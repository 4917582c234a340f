// A regular file mapped into memory, read-only, from an offset to its end.
#pragma once

#include <cstddef>
#include <cstdint>

struct Mapeado {
    const char *p = nullptr; // the bytes from the offset asked
    std::size_t tam = 0;
    void *base = nullptr; // of the mapping, page-aligned, and its length
    std::size_t tam_base = 0;
    Mapeado() = default;
    Mapeado(const Mapeado &) = delete;
    Mapeado &operator=(const Mapeado &) = delete;
    ~Mapeado();
};

// The file open on fd, from byte desde to its end; false (m left empty) when it is not a regular
// file, has nothing past desde, or cannot be mapped.
bool mapeie(Mapeado &m, int fd, std::int64_t desde);
