// The animation through giflib.
#include "picture/gif.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// giflib's output callback: its bytes go to the Escritor handed to EGifOpen as user data.
// Returning 0 instead of tam makes the giflib call in progress fail, while the errno stays in
// s.erro for falhe to pick up.
extern "C" int escreva_gif(GifFileType *gif, const GifByteType *dados, int tam)
{
    auto &s = *static_cast<Escritor *>(gif->UserData);
    escreva(s, dados, static_cast<std::size_t>(tam));
    return s.erro == 0 ? tam : 0;
}

// One descriptor fewer where the GIF goes beside the frames: theirs serves it too.
int compartilhe_diretorio(int dir, int dir_dos_quadros)
{
    struct stat a {};
    struct stat b {};
    // Inode numbers are unique only within one device, so both fields must match. Asking for "."
    // by fstatat also works when dir_dos_quadros is AT_FDCWD, which fstat would refuse. When a
    // call fails, dir is kept as it came.
    if (dir < 0 || fstat(dir, &a) != 0 || fstatat(dir_dos_quadros, ".", &b, 0) != 0 ||
        a.st_dev != b.st_dev || a.st_ino != b.st_ino)
        return dir;
    close(dir);
    return dir_dos_quadros;
}

ColorMapObject *faca_paleta(bool cores)
{
    // giflib takes only powers of two as map sizes. In colour, entries from CORES up repeat the
    // last colour; in gray, entry k is gray k, so a pixel's byte is its own index.
    ColorMapObject *mapa = GifMakeMapObject(cores ? 8 : 256, nullptr);
    if (mapa == nullptr)
        return nullptr;
    for (int k = 0; k < mapa->ColorCount; k++) {
        GifColorType &c = mapa->Colors[k];
        if (cores) {
            const std::uint8_t *rgb = PALETA[k < CORES ? k : CORES - 1];
            c = GifColorType{rgb[0], rgb[1], rgb[2]};
        } else {
            const auto g = static_cast<GifByteType>(k);
            c = GifColorType{g, g, g};
        }
    }
    return mapa;
}

// The screen, its palette, and the loop for ever (NETSCAPE2.0, count 0).
bool comece_gif(GifFileType *gif, std::int32_t largura, std::int32_t altura, bool cores)
{
    ColorMapObject *mapa = faca_paleta(cores);
    if (mapa == nullptr) {
        gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM; // giflib allocates the map and says nothing
        return false;
    }
    // The extensions below belong to GIF89a, and the version is written with the screen
    // descriptor, so it is chosen first.
    EGifSetGifVersion(gif, true);
    const bool ok = EGifPutScreenDesc(gif, largura, altura, 8, 0, mapa) == GIF_OK;
    // giflib keeps its own copy of the map, so this one is freed whether or not the call
    // succeeded.
    GifFreeMapObject(mapa);
    const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    const GifByteType laco[] = {1, 0, 0};
    return ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof laco, laco) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool grave_quadro_gif(Animacao &a, const Pixels &p)
{
    auto *gif = static_cast<GifFileType *>(a.gif);
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, a.atraso, NO_TRANSPARENT_COLOR};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof ext, ext) != GIF_OK ||
        EGifPutImageDesc(gif, 0, 0, p.n * p.zoom, p.m * p.zoom, false, nullptr) != GIF_OK)
        return false;
    std::uint8_t *linha = p.fila;
    for (std::int32_t i = 0; i < p.m; i++) {
        // A row of cells is widened once and put zoom times: 3 rows at zoom 4 give the 12 lines
        // declared above.
        amplie_linha(p, i, linha);
        for (std::int32_t r = 0; r < p.zoom; r++)
            if (EGifPutLine(gif, linha, p.n * p.zoom) != GIF_OK)
                return false;
    }
    return true;
}

// The first failure is kept: the write's errno, else giflib's text for its code. A failure is
// never taken for success, even when giflib gives no code it can name.
void falhe(Animacao &a, int codigo)
{
    if (a.erro != 0 || a.motivo != nullptr)
        return;
    a.erro = a.escritor.erro;
    if (a.erro != 0)
        return;
    a.motivo = codigo != 0 ? GifErrorString(codigo) : nullptr;
    if (a.motivo == nullptr)
        a.motivo = "falha do giflib, sem codigo de erro";
}

} // namespace

bool abra_animacao(Animacao &a, const char *nome, std::int32_t m, std::int32_t n, std::int32_t zoom,
                   bool cores, std::int32_t atraso, int dir_dos_quadros)
{
    a.aberta = false;
    a.ativa = false;
    a.nome = nome;
    a.gif = nullptr;
    a.erro = 0;
    a.motivo = nullptr;
    a.atraso = atraso;
    a.proximo = 0;
    a.direto = false;
    a.dir_emprestado = false;
    a.dir = -1;
    const int fd = abra_dispositivo(nome);
    // Only -2 leads to a regular file; another negative value is a failed open, its reason still
    // in errno.
    if (fd != -2) {
        a.erro = fd < 0 ? errno : 0;
        a.direto = fd >= 0;
        a.arquivo = ArquivoNovo{-1, fd, ModoArquivo::temporario, {}};
    } else {
        a.dir = abra_diretorio_de(nome, a.base);
        // errno is read before compartilhe_diretorio, whose system calls could overwrite it. An
        // empty last component leaves no name to publish under.
        a.erro = a.dir == -1 ? errno : *a.base == '\0' ? EISDIR : 0;
        a.dir = compartilhe_diretorio(a.dir, dir_dos_quadros);
        a.dir_emprestado = a.dir == dir_dos_quadros;
        if (a.erro == 0)
            a.erro = abra_arquivo(a.arquivo, a.dir, modo_de_arquivo(a.dir));
    }
    if (a.erro != 0) {
        if (a.dir >= 0 && !a.dir_emprestado)
            close(a.dir);
        a.dir = -1;
        return false;
    }
    a.aberta = true;
    prepare_escritor(a.escritor, a.arquivo.fd);
    int codigo = 0;
    auto *gif = EGifOpen(&a.escritor, escreva_gif, &codigo);
    a.gif = gif;
    if (gif == nullptr || !comece_gif(gif, n * zoom, m * zoom, cores)) {
        // Without a gif the code comes from EGifOpen, otherwise from the handle. The failure is
        // recorded before closing, so that feche_animacao discards the file instead of naming it.
        falhe(a, gif != nullptr ? gif->Error : codigo);
        feche_animacao(a);
        return false;
    }
    a.ativa = true;
    return true;
}

void acrescente_quadro(Animacao &a, std::int64_t seq, const Pixels &p)
{
    std::unique_lock<std::mutex> trava(a.trava);
    // Numbers must come without gaps: a seq never handed over would leave all later ones waiting
    // here.
    a.vez.wait(trava, [&] { return a.proximo == seq; });
    if (a.ativa && !grave_quadro_gif(a, p)) {
        falhe(a, static_cast<GifFileType *>(a.gif)->Error);
        a.ativa = false;
    }
    // Counted even after a failure, or the writers of later frames would never wake.
    a.proximo++;
    trava.unlock();
    // Waiters want different numbers: when proximo becomes 5, waking only the one holding 6 would
    // leave 5 asleep.
    a.vez.notify_all();
}

// Takes no lock, so every acrescente_quadro must have returned before the call.
bool feche_animacao(Animacao &a)
{
    auto *gif = static_cast<GifFileType *>(a.gif);
    int codigo = 0;
    // Closing writes the GIF's trailer through escreva_gif, so the writer is emptied only
    // afterwards.
    if (gif != nullptr && EGifCloseFile(gif, &codigo) != GIF_OK)
        falhe(a, codigo);
    a.gif = nullptr;
    a.ativa = false;
    a.aberta = false;
    if (a.erro == 0 && a.motivo == nullptr && esvazie(a.escritor) != 0)
        a.erro = a.escritor.erro;
    // A GIF without an image is no animation (viewers refuse it): never given the name.
    if (a.erro == 0 && a.motivo == nullptr && a.proximo == 0 && !a.direto)
        a.motivo = "nenhum quadro foi mostrado";
    const bool ok = a.erro == 0 && a.motivo == nullptr;
    if (a.direto) {
        // What reached a device or a pipe cannot be taken back.
        const int erro = close(a.arquivo.fd) == 0 ? 0 : errno;
        a.arquivo.fd = -1;
        a.erro = ok ? erro : a.erro;
    } else if (ok) {
        a.erro = publique_arquivo(a.arquivo, a.base);
    } else if (a.arquivo.fd >= 0) {
        descarte_arquivo(a.arquivo);
    }
    if (a.dir >= 0 && !a.dir_emprestado)
        close(a.dir);
    a.dir = -1;
    // Tested again because the close or the publishing may have failed after ok was set.
    return a.erro == 0 && a.motivo == nullptr;
}

const char *motivo_da_animacao(const Animacao &a)
{
    return a.motivo != nullptr ? a.motivo : std::strerror(a.erro);
}
