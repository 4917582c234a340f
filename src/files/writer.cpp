// A file's bytes gathered into large writes on its descriptor, the first error kept.
#include "files/writer.h"

#include "files/files.h"

#include <algorithm>
#include <cstring>

void prepare_escritor(Escritor &s, int fd)
{
    s.fd = fd;
    s.erro = 0;
    s.usado = 0;
}

// The last bytes stay in buf until the caller ends with esvazie: 70000 bytes into an empty buffer
// write 65536 and leave 4464 held.
void escreva(Escritor &s, const void *dados, std::size_t tam)
{
    const auto *p = static_cast<const char *>(dados);
    while (tam > 0 && s.erro == 0) {
        if (s.usado == sizeof s.buf)
            esvazie(s);
        const std::size_t k = std::min(tam, sizeof s.buf - s.usado);
        std::memcpy(s.buf + s.usado, p, k);
        s.usado += k;
        p += k;
        tam -= k;
    }
}

int esvazie(Escritor &s)
{
    if (s.erro == 0 && s.usado > 0)
        s.erro = escreva_no_descritor(s.fd, s.buf, s.usado);
    // Emptied after a failure too: the held bytes are dropped, and the kept error stops later
    // calls from writing.
    s.usado = 0;
    return s.erro;
}
