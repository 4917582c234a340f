// Failures injected into the real binary (LD_PRELOAD), each chosen by an environment variable:
//   AREIA_FALHA_ESCRITA=N:M  the Nth write on standard output stops half way, the next M fail
//                            with ENOSPC, and the later ones succeed (a disk that fills, then
//                            frees space);
//   AREIA_FALHA_GIF=paleta   GifMakeMapObject returns NULL, as when it cannot allocate;
//   AREIA_FALHA_GIF=abertura EGifOpen fails with giflib's "not enough memory";
//   AREIA_FALHA_GIF=linha    EGifPutLine fails with it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>
#ifdef AREIA_GIF
#include <gif_lib.h>
#endif

namespace {

template <typename F> F proxima(const char *nome)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nome));
}

[[maybe_unused]] bool gif_falha(const char *onde)
{
    const char *v = std::getenv("AREIA_FALHA_GIF");
    return v != nullptr && std::strcmp(v, onde) == 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void *dados, size_t tam)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write real = proxima<Write>("write");
    static long chamadas = 0;
    const char *v = std::getenv("AREIA_FALHA_ESCRITA");
    if (fd != STDOUT_FILENO || v == nullptr)
        return real(fd, dados, tam);
    const long n = std::strtol(v, nullptr, 10);
    const char *dois_pontos = std::strchr(v, ':');
    const long m = dois_pontos != nullptr ? std::strtol(dois_pontos + 1, nullptr, 10) : 0;
    const long k = ++chamadas;
    if (k == n && tam > 1)
        return real(fd, dados, tam / 2);
    if (k > n && k <= n + m) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, dados, tam);
}

#ifdef AREIA_GIF
extern "C" ColorMapObject *GifMakeMapObject(int cores, const GifColorType *mapa)
{
    using F = ColorMapObject *(*)(int, const GifColorType *);
    if (gif_falha("paleta"))
        return nullptr;
    return proxima<F>("GifMakeMapObject")(cores, mapa);
}

extern "C" GifFileType *EGifOpen(void *dados, OutputFunc escreva, int *erro)
{
    using F = GifFileType *(*)(void *, OutputFunc, int *);
    if (gif_falha("abertura")) {
        if (erro != nullptr)
            *erro = E_GIF_ERR_NOT_ENOUGH_MEM;
        return nullptr;
    }
    return proxima<F>("EGifOpen")(dados, escreva, erro);
}

extern "C" int EGifPutLine(GifFileType *gif, GifPixelType *linha, int tam)
{
    using F = int (*)(GifFileType *, GifPixelType *, int);
    if (gif_falha("linha")) {
        gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return GIF_ERROR;
    }
    return proxima<F>("EGifPutLine")(gif, linha, tam);
}
#endif
