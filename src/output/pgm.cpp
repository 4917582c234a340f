#include "output/pgm.h"

#include "output/digits.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <type_traits>
#include <unistd.h>

namespace {

// The text "%d " of a gray in the low 4 bytes, its length above them.
std::uint64_t texto_do_cinza(std::int32_t g)
{
    char tmp[8] = {};
    char *fim = escreva_inteiro(tmp, g);
    *fim++ = ' ';
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, tmp, sizeof bytes);
    return bytes | static_cast<std::uint64_t>(fim - tmp) << 32;
}

char *escreva_cinza(char *p, std::uint64_t texto)
{
    auto bytes = static_cast<std::uint32_t>(texto);
    std::memcpy(p, &bytes, sizeof bytes);
    return p + (texto >> 32);
}

std::int32_t cinza_na_escala(std::int32_t v, const Escala &e)
{
    return e.tipo == TipoEscala::graos ? cinza_por_graos(v) : cinza(v, e.media);
}

char *formate_celula(char *p, std::int32_t v, const Escala &e)
{
    const auto u = static_cast<std::uint32_t>(v);
    return escreva_cinza(p, u < CACHE_CINZAS ? e.texto[u] : e.por_cinza[cinza_na_escala(v, e)]);
}

// Two cells at a time where both hold fewer than PAR grains, as most cells of a pile do. The
// cells are 32-bit counts, or the 8-bit copies that the frame writers get (see Envio).
template <typename Celula>
char *formate_celulas(char *p, const Celula *linha, std::int32_t n, const Escala &e)
{
    std::int32_t j = 0;
    for (; j + 2 <= n; j += 2) {
        const auto a = static_cast<std::uint32_t>(static_cast<std::int32_t>(linha[j]));
        const auto b = static_cast<std::uint32_t>(static_cast<std::int32_t>(linha[j + 1]));
        if ((a | b) < static_cast<std::uint32_t>(PAR)) {
            const std::uint32_t k = a * PAR + b;
            std::memcpy(p, &e.par[k], sizeof e.par[k]);
            p += e.tam_par[k];
        } else {
            p = formate_celula(p, linha[j], e);
            p = formate_celula(p, linha[j + 1], e);
        }
    }
    return j < n ? formate_celula(p, linha[j], e) : p;
}

struct LinhaDeZeros {
    char c[2 * DIM_MAX];
};

constexpr LinhaDeZeros faca_zeros()
{
    LinhaDeZeros z{};
    for (std::size_t k = 0; k < sizeof z.c; k += 2) {
        z.c[k] = '0';
        z.c[k + 1] = ' ';
    }
    return z;
}

// An empty cell is black whatever the scale: "0 ".
constexpr LinhaDeZeros ZEROS = faca_zeros();

char *formate_zeros(char *p, std::int32_t n)
{
    std::memcpy(p, ZEROS.c, 2 * static_cast<std::size_t>(n));
    return p + 2 * static_cast<std::ptrdiff_t>(n);
}

template <typename Celula>
char *formate_linha(char *p, const Celula *linha, std::int32_t n, Trecho tr, const Escala &e)
{
    if (tr.ini >= tr.fim) {
        p = formate_zeros(p, n);
    } else {
        p = formate_zeros(p, tr.ini);
        p = formate_celulas(p, linha + tr.ini, tr.fim - tr.ini, e);
        p = formate_zeros(p, n - tr.fim);
    }
    *p++ = '\n';
    return p;
}

char *formate_cabecalho(char *p, std::int32_t m, std::int32_t n);

// The whole file; the occupied span of each row is found when trechos is null.
template <typename Celula>
std::size_t formate_quadro(char *buf, const Celula (&tab)[DIM_MAX][DIM_MAX], std::int32_t m,
                           std::int32_t n, const Escala &e, const Trecho *trechos)
{
    char *p = formate_cabecalho(buf, m, n);
    for (std::int32_t i = 0; i < m; i++) {
        Trecho tr = trechos != nullptr ? trechos[i] : Trecho{0, n};
        if constexpr (std::is_same_v<Celula, std::int32_t>)
            tr = trechos != nullptr ? tr : trecho_ocupado(tab[i], n);
        p = formate_linha(p, tab[i], n, tr, e);
    }
    return static_cast<std::size_t>(p - buf);
}

char *formate_cabecalho(char *p, std::int32_t m, std::int32_t n)
{
    std::memcpy(p, "P2\n", 3);
    p = escreva_inteiro(p + 3, n);
    *p++ = ' ';
    p = escreva_inteiro(p, m);
    std::memcpy(p, "\n255\n", 5);
    return p + 5;
}

// A name no frame can have (img*.pgm), unique to this process; a stale one of the same name
// (a killed run whose pid came back) is stepped over.
int crie_temporario(int dir, char (&nome)[64])
{
    for (int k = 0; k < 100; k++) {
        std::snprintf(nome, sizeof nome, ".areia-%ld-%d.tmp", static_cast<long>(getpid()), k);
        int fd = openat(dir, nome, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The whole file under a temporary name, then renamed onto its own: no reader, kill or full
// disk ever sees a frame cut short, and whatever stood at the name (a symlink, a FIFO) is
// replaced, never followed or waited on. A directory there stays an error.
int grave_arquivo(int dir, const char *nome, iovec *partes, int quantas)
{
    char temporario[64];
    int fd = crie_temporario(dir, temporario);
    if (fd < 0)
        return errno;
    int erro = escreva_partes(fd, partes, quantas);
    if (close(fd) != 0 && erro == 0)
        erro = errno;
    if (erro == 0 && renameat(dir, temporario, dir, nome) != 0)
        erro = errno;
    if (erro != 0)
        unlinkat(dir, temporario, 0);
    return erro;
}

int grave_arquivo(int dir, const char *nome, const char *dados, std::size_t tam)
{
    iovec parte{const_cast<char *>(dados), tam};
    return grave_arquivo(dir, nome, &parte, 1);
}

// mkdir -p: every missing component of the path, in order.
int crie_diretorios(const char *caminho)
{
    char buf[PATH_MAX];
    const std::size_t tam = std::strlen(caminho);
    if (tam >= sizeof buf)
        return ENAMETOOLONG;
    std::memcpy(buf, caminho, tam + 1);
    for (char *p = buf + 1;; p++) {
        if (*p != '/' && *p != '\0')
            continue;
        const char fim = *p;
        *p = '\0';
        if (mkdir(buf, 0777) != 0 && errno != EEXIST)
            return errno;
        *p = fim;
        if (fim == '\0')
            return 0;
    }
}

// Formats again the rows that changed (every row the first time).
void nomeie_no_diretorio(const Quadros &q, char (&nome)[PATH_MAX + 32], std::int32_t instante)
{
    char curto[32];
    nomeie_imagem(curto, instante);
    if (q.nome_dir == nullptr)
        std::snprintf(nome, sizeof nome, "%s", curto);
    else
        std::snprintf(nome, sizeof nome, "%s/%s", q.nome_dir, curto);
}

} // namespace

std::int32_t cinza(std::int32_t v, double media)
{
    // A board without grains (or with a negative total) has no scale: grains are white.
    if (!(media > 0))
        return v > 0 ? 255 : 0;
    // The product is 64-bit, exact in a double, and equal to the 32-bit one wherever that fits.
    double q = static_cast<double>(std::int64_t{v} * 255) / (media + media);
    if (q >= 255)
        return 255;
    if (q <= 0)
        return 0;
    return static_cast<std::int32_t>(q);
}

std::int32_t cinza_por_graos(std::int32_t v)
{
    return v <= 0 ? 0 : v >= 3 ? 255 : 85 * v;
}

void prepare_escala(Escala &e, TipoEscala tipo, std::int64_t total, std::int32_t m, std::int32_t n)
{
    e.tipo = tipo;
    // Every partial sum of the cells is an integer below 2^53, so a double accumulated
    // cell by cell equals the exact total converted once.
    e.media = static_cast<double>(total) / (static_cast<double>(n) * static_cast<double>(m));
    for (std::int32_t g = 0; g < 256; g++)
        e.por_cinza[g] = texto_do_cinza(g);
    for (std::int32_t v = 0; v < CACHE_CINZAS; v++)
        e.texto[v] = e.por_cinza[cinza_na_escala(v, e)];
    for (std::int32_t k = 0; k < PAR * PAR; k++) {
        char tmp[16] = {};
        char *fim = escreva_cinza(escreva_cinza(tmp, e.texto[k / PAR]), e.texto[k % PAR]);
        std::memcpy(&e.par[k], tmp, sizeof e.par[k]);
        e.tam_par[k] = static_cast<std::uint8_t>(fim - tmp);
    }
}

std::size_t formate_imagem(char *buf, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                           const Escala &e, const Trecho *trechos)
{
    return formate_quadro(buf, tab, m, n, e, trechos);
}

void nomeie_imagem(char (&nome)[32], std::int32_t instante)
{
    std::snprintf(nome, sizeof nome, "img%06d.pgm", instante);
}

int escreve_imagem(std::int32_t instante, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    Escala e{};
    prepare_escala(e, TipoEscala::media, total_matriz(tab, m, n), m, n);
    char nome[32];
    nomeie_imagem(nome, instante);
    char buf[TAM_IMAGEM_MAX];
    return grave_arquivo(AT_FDCWD, nome, buf, formate_imagem(buf, tab, m, n, e, nullptr));
}

void prepare_quadros(Quadros &q)
{
    q.ativos = true;
    q.dir = AT_FDCWD;
    q.nome_dir = nullptr;
    q.escala.tipo = TipoEscala::media;
    q.falhos = 0;
    q.ultimo = -1;
}

bool prepare_quadros(Quadros &q, const Opcoes &op, std::FILE *erros)
{
    prepare_quadros(q);
    q.ativos = !op.sem_quadros;
    q.nome_dir = op.diretorio;
    q.escala.tipo = op.escala;
    if (!q.ativos || q.nome_dir == nullptr)
        return true;
    int erro = crie_diretorios(q.nome_dir);
    if (erro == 0) {
        q.dir = open(q.nome_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        erro = q.dir < 0 ? errno : 0;
    }
    if (erro == 0)
        return true;
    avise(erros, "nao foi possivel criar o diretorio %s: %s", q.nome_dir, std::strerror(erro));
    return false;
}

namespace {

// The result of a frame written, told once: the first failure by name, the others counted.
void colete(Quadros &q, Console &con, Envio &e)
{
    if (!e.feito)
        return;
    e.feito = false;
    if (e.erro == 0 || q.falhos++ > 0)
        return;
    char nome[PATH_MAX + 32];
    nomeie_no_diretorio(q, nome, e.instante);
    apague_progresso(con.progresso, con.erros);
    avise(con.erros, "nao foi possivel gravar %s: %s", nome, std::strerror(e.erro));
}

// The whole file, formatted from the envelope's values into one buffer and written at once.
int grave_envio(const Quadros &q, const Envio &e)
{
    Trecho trechos[DIM_MAX];
    const Caixa &c = e.ocupada;
    for (std::int32_t i = 0; i < e.m; i++)
        trechos[i] = i >= c.i0 && i < c.i1 ? Trecho{c.j0, c.j1} : Trecho{e.n, 0};
    char buf[TAM_IMAGEM_MAX];
    char nome[32];
    nomeie_imagem(nome, e.instante);
    const std::size_t tam = e.curto ? formate_quadro(buf, e.curtos, e.m, e.n, q.escala, trechos)
                                    : formate_quadro(buf, e.valores, e.m, e.n, q.escala, trechos);
    return grave_arquivo(q.dir, nome, buf, tam);
}

// Each writer takes the next frame handed over, until none is left and the run is done. Frames
// are taken in order and may finish out of order; the run tells their results in order. The
// run wakes a writer only once a few frames wait, and a writer wakes a waiting run only once
// half the envelopes are free: each wake-up is a system call and a switch of thread.
void grave_em_segundo_plano(Quadros &q)
{
    Gravador &g = q.gravador;
    for (;;) {
        Envio *e = nullptr;
        {
            std::unique_lock<std::mutex> trava(g.trava);
            while (g.tomados == g.entregues && !g.encerrar) {
                g.dormem++;
                g.ha_quadro.wait(trava);
                g.dormem--;
            }
            if (g.tomados == g.entregues)
                return;
            e = &g.envios[g.tomados++ % ENVIOS];
        }
        const int erro = grave_envio(q, *e);
        bool acorde = false;
        {
            std::lock_guard<std::mutex> trava(g.trava);
            e->erro = erro;
            e->cheio = false;
            e->feito = true;
            g.pendentes--;
            acorde = g.espera && g.pendentes <= ENVIOS / 2;
        }
        if (acorde)
            g.ha_espaco.notify_one();
    }
}

// Cells clamped to 8 bits, for a scale on which that keeps their gray. The pointers never
// overlap: said, so that the compiler vectorises the loop (8-bit stores could alias anything).
void encurte(const std::int32_t *__restrict v, std::int8_t *__restrict d, std::int32_t n)
{
    std::int32_t j = 0;
#if defined(__SSE2__)
    // Sixteen at a time: the packs saturate, which is the clamp.
    for (; j + 16 <= n; j += 16) {
        const auto *p = reinterpret_cast<const __m128i *>(v + j);
        const __m128i a = _mm_packs_epi32(_mm_loadu_si128(p), _mm_loadu_si128(p + 1));
        const __m128i b = _mm_packs_epi32(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + j), _mm_packs_epi16(a, b));
    }
#endif
    for (; j < n; j++)
        d[j] = static_cast<std::int8_t>(std::clamp<std::int32_t>(v[j], INT8_MIN, INT8_MAX));
}

// The values of the occupied box into the envelope (every other cell is 0), as 8-bit cells
// when the scale allows: a quarter of the bytes to copy.
void encha_envio(Envio &e, bool curtos, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                 const Caixa &ocupada)
{
    e.m = m;
    e.n = n;
    e.ocupada = ocupada;
    e.curto = curtos;
    const auto largura = static_cast<std::size_t>(std::max(0, ocupada.j1 - ocupada.j0));
    for (std::int32_t i = ocupada.i0; i < ocupada.i1; i++) {
        if (!curtos) {
            std::memcpy(e.valores[i] + ocupada.j0, tab[i] + ocupada.j0, largura * sizeof tab[i][0]);
            continue;
        }
        encurte(tab[i] + ocupada.j0, e.curtos[i] + ocupada.j0, ocupada.j1 - ocupada.j0);
    }
}

} // namespace

void inicie_gravador(Quadros &q)
{
    Gravador &g = q.gravador;
    g.encerrar = false;
    g.dormem = 0;
    g.espera = false;
    g.pendentes = 0;
    g.entregues = 0;
    g.tomados = 0;
    for (Envio &e : g.envios)
        e.cheio = e.feito = false;
    // Grays never fall as grains grow: once 127 grains are white, clamping keeps every gray.
    q.curtos = cinza_na_escala(INT8_MAX, q.escala) == 255;
    if (!q.ativos)
        return;
    // The stop signals are the run's to handle, between instants: never a writer's.
    sigset_t todos;
    sigset_t antes;
    sigfillset(&todos);
    pthread_sigmask(SIG_SETMASK, &todos, &antes);
    for (std::thread &t : g.linhas)
        t = std::thread(grave_em_segundo_plano, std::ref(q));
    pthread_sigmask(SIG_SETMASK, &antes, nullptr);
}

void termine_gravador(Quadros &q, Console &con)
{
    Gravador &g = q.gravador;
    if (!g.linhas[0].joinable())
        return;
    {
        std::lock_guard<std::mutex> trava(g.trava);
        g.encerrar = true;
    }
    g.ha_quadro.notify_all();
    for (std::thread &t : g.linhas)
        t.join();
    for (std::int64_t k = 0; k < ENVIOS; k++)
        colete(q, con, g.envios[(g.entregues + k) % ENVIOS]);
}

void grave_quadro(Quadros &q, Console &con, std::int32_t instante, const Tabuleiro &tab,
                  std::int32_t m, std::int32_t n, const Caixa &ocupada)
{
    Gravador &g = q.gravador;
    if (!q.ativos || !g.linhas[0].joinable())
        return;
    Envio &e = g.envios[g.entregues % ENVIOS];
    {
        std::unique_lock<std::mutex> trava(g.trava);
        while (e.cheio) {
            g.espera = true;
            g.ha_espaco.wait(trava);
            g.espera = false;
        }
    }
    colete(q, con, e);
    e.instante = instante;
    encha_envio(e, q.curtos, tab, m, n, ocupada);
    bool acorde = false;
    {
        std::lock_guard<std::mutex> trava(g.trava);
        e.cheio = true;
        g.pendentes++;
        g.entregues++;
        acorde = g.dormem > 0 && g.pendentes >= ENVIOS / 4;
    }
    if (acorde)
        g.ha_quadro.notify_one();
    q.ultimo = instante;
}

bool conclua_quadros(Quadros &q, Console &con)
{
    if (q.falhos > 0)
        avise(con.erros, "%lld quadro(s) nao puderam ser gravados",
              static_cast<long long>(q.falhos));
    char curto[32];
    struct stat st {};
    if (q.ativos && q.ultimo >= 0 && q.ultimo < INT32_MAX) {
        nomeie_imagem(curto, q.ultimo + 1);
        if (fstatat(q.dir, curto, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            char nome[PATH_MAX + 32];
            nomeie_no_diretorio(q, nome, q.ultimo + 1);
            avise(con.erros, "aviso: %s e os seguintes sao de uma execucao anterior, mais longa",
                  nome);
        }
    }
    if (q.dir != AT_FDCWD)
        close(q.dir);
    q.dir = AT_FDCWD;
    return q.falhos == 0;
}
