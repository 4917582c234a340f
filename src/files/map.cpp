// A regular file mapped read-only into memory.
#include "files/map.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

Mapeado::~Mapeado()
{
    // A null base means nothing was mapped; base is released rather than p, which may point inside
    // a page.
    if (base != nullptr)
        munmap(base, tam_base);
}

bool mapeie(Mapeado &m, int fd, std::int64_t desde)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || desde < 0 || st.st_size <= desde)
        return false;
    const long pagina = sysconf(_SC_PAGESIZE);
    // mmap needs a page-aligned offset: with 4096-byte pages, desde 5000 maps from 4096 and p
    // starts 904 bytes in.
    const std::int64_t inicio = pagina > 0 ? desde / pagina * pagina : 0;
    const auto tam = static_cast<std::size_t>(st.st_size - inicio);
    void *p = mmap(nullptr, tam, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(inicio));
    if (p == MAP_FAILED)
        return false;
    madvise(p, tam, MADV_WILLNEED); // read ahead while the threads start
    // Set only once the mapping exists, so a failure leaves m unchanged.
    m.base = p;
    m.tam_base = tam;
    m.p = static_cast<const char *>(p) + (desde - inicio);
    m.tam = static_cast<std::size_t>(st.st_size - desde);
    return true;
}
