// The PNG encoder on W's real frames (128 x 128, 5000 grains on the centre, every instant),
// each frame encoded whole into memory as a frame writer does, without the file: microseconds
// a frame and bytes, at deflate levels 0 and 1, gray (media) and colour (cores, zoom 1 and 4),
// beside the PGM text of the same frames and the pixels made from the board.
//   bench/png runs it with the whole runs; alone: build/release/bench/areia_png_bench [PASSES]
#include "picture/png.h"
#include "picture/deflate.h"
#include "picture/pgm.h"
#include "step/step.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Quadros {
    std::vector<std::unique_ptr<PixelsProprios>> cinzas; // media
    std::vector<std::unique_ptr<PixelsProprios>> cores;
    std::vector<std::size_t> pgm; // the bytes of each PGM frame
};

double agora_us()
{
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Every frame of W: each instant up to the step that topples nothing, whose instant, the last,
// is a frame too.
void faca_quadros(Quadros &q)
{
    constexpr std::int32_t m = 128;
    constexpr std::int32_t n = 128;
    struct Estado {
        alignas(64) Casas tab;
        alignas(64) Casas ativ;
        Passo passo;
    };
    auto e = std::make_unique<Estado>();
    Tabuleiro tab = e->tab;
    zere_matriz(tab, m, n);
    tab[64][64] = 5000;
    for (auto &linha : e->ativ)
        for (auto &c : linha)
            c = -1;
    Escala media{};
    Escala cores{};
    prepare_escala(media, TipoEscala::media, total_matriz(tab, m, n), m, n);
    prepare_escala(cores, TipoEscala::cores, total_matriz(tab, m, n), m, n);
    prepare_passo(e->passo, tab, m, n);
    std::vector<char> texto(TAM_IMAGEM_MAX);
    const Caixa tudo{0, m, 0, n};
    bool parado = false;
    for (std::int32_t instante = 0;; instante++) {
        q.cinzas.push_back(std::make_unique<PixelsProprios>());
        preencha_pixels(q.cinzas.back()->p, tab, m, n, tudo, media, 1);
        q.cores.push_back(std::make_unique<PixelsProprios>());
        preencha_pixels(q.cores.back()->p, tab, m, n, tudo, cores, 1);
        q.pgm.push_back(formate_imagem(texto.data(), tab, m, n, media, nullptr));
        if (parado)
            break;
        std::int64_t novas = 0;
        parado = espalhe(tab, e->ativ, m, n, instante, novas, e->passo) == 0;
    }
}

struct Medida {
    double us; // a frame, the median pass
    std::size_t bytes;
};

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every frame encoded into one memory file through one writer's buffer, PASSES times.
Medida meca(std::vector<std::unique_ptr<PixelsProprios>> &quadros, std::int32_t zoom, int nivel,
            int passes, int fd)
{
    auto s = std::make_unique<Escritor>();
    std::vector<double> tempos;
    std::size_t bytes = 0;
    for (int k = 0; k < passes; k++) {
        if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
            std::exit(1);
        const double t0 = agora_us();
        for (auto &dono : quadros) {
            Pixels &p = dono->p;
            p.zoom = zoom;
            prepare_escritor(*s, fd);
            codifique_png_no_nivel(*s, p, nivel);
            if (esvazie(*s) != 0)
                std::exit(1);
        }
        tempos.push_back((agora_us() - t0) / static_cast<double>(quadros.size()));
        struct stat st {};
        fstat(fd, &st);
        bytes = static_cast<std::size_t>(st.st_size);
    }
    return {mediana(tempos), bytes};
}

} // namespace

int main(int argc, char **argv)
{
    const int passes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Quadros q;
    faca_quadros(q);
    const int fd = memfd_create("areia-png", 0);
    if (fd < 0)
        return 1;
    std::size_t bytes_pgm = 0;
    for (std::size_t b : q.pgm)
        bytes_pgm += b;
    std::printf("W: %zu frames, PGM %zu bytes; deflate: %s, %d passes, medians\n", q.cinzas.size(),
                bytes_pgm, nome_do_deflate(), passes);
    std::printf("%-22s %6s %10s %12s %10s\n", "frames", "level", "us/frame", "bytes", "to_PGM");
    struct Caso {
        const char *nome;
        std::vector<std::unique_ptr<PixelsProprios>> *quadros;
        std::int32_t zoom;
    } casos[] = {{"gray (media), z1", &q.cinzas, 1},
                 {"colour (cores), z1", &q.cores, 1},
                 {"colour (cores), z4", &q.cores, 4}};
    for (const Caso &c : casos)
        for (int nivel = 0; nivel <= 1; nivel++) {
            const Medida r = meca(*c.quadros, c.zoom, nivel, passes, fd);
            std::printf("%-22s %6d %10.2f %12zu %10.4f\n", c.nome, nivel, r.us, r.bytes,
                        static_cast<double>(r.bytes) / static_cast<double>(bytes_pgm));
        }
    close(fd);
    return 0;
}
