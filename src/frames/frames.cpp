// The frames of a run: their directory, their drawing and the threads that write them.
#include "frames/frames.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A -z 32 GIF of the 128 x 128 example (4096 x 4096) took 65 s and 24 MB for every 10th
// instant on a 2 GHz Xeon, ten times that for every instant.
constexpr std::int64_t PIXELS_DE_GIF_GRANDE = 16'000'000;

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

// The frame's name as the user knows it: inside the directory given, if one was.
void nomeie_no_diretorio(const Quadros &q, char (&nome)[PATH_MAX + 32], std::int32_t instante,
                         Formato f)
{
    char curto[32];
    nomeie_imagem(curto, instante, f);
    if (q.nome_dir == nullptr)
        std::snprintf(nome, sizeof nome, "%s", curto);
    else
        std::snprintf(nome, sizeof nome, "%s/%s", q.nome_dir, curto);
}

} // namespace

void prepare_quadros(Quadros &q)
{
    q.ativos = true;
    q.imagens = true;
    q.formato = Formato::pgm;
    q.zoom = 1;
    q.zoom_animacao = AMPLIACAO_DA_TELA;
    q.nome_animacao = nullptr;
    q.atraso = 4;
    q.animacao_falhou = false;
    q.animacao.ativa = false;
    q.animacao.aberta = false;
    q.dir = AT_FDCWD;
    q.modo = ModoArquivo::temporario;
    q.nome_dir = nullptr;
    q.escala.tipo = TipoEscala::media;
    q.escala_animacao.tipo = TipoEscala::cores;
    q.falhos = 0;
    q.ultimo = -1;
    q.a_cada = 1;
    q.desde = 0;
    q.gravador.iniciadas = 0;
    q.grande = false;
    q.janela = Caixa{0, 0, 0, 0};
}

namespace {

// The size of what is drawn of an m x n board.
struct Lados {
    std::int32_t m, n;
};

Lados lados_desenhados(const Quadros &q, std::int32_t m, std::int32_t n)
{
    const Caixa a = area_desenhada(q.janela, m, n);
    return {a.i1 - a.i0, a.j1 - a.j0};
}

bool tem_janela(const Quadros &q)
{
    return q.janela.i0 < q.janela.i1;
}

// The window of the board as a board of its own: a view, no cell copied.
Tabuleiro vista_da_janela(const Tabuleiro &tab, const Caixa &a)
{
    return Tabuleiro(tab[a.i0] + a.j0, tab.passo, a.i1 - a.i0);
}

// The occupied box of the board, in the window's coordinates.
Caixa ocupada_na_janela(const Caixa &o, const Caixa &a)
{
    const Caixa c{std::max(o.i0, a.i0) - a.i0, std::min(o.i1, a.i1) - a.i0,
                  std::max(o.j0, a.j0) - a.j0, std::min(o.j1, a.j1) - a.j0};
    return c.i0 < c.i1 && c.j0 < c.j1 ? c : Caixa{0, 0, 0, 0};
}

// The widest zoom of the frames and the GIF, as the board will choose it.
std::int32_t zoom_maior(const Quadros &q, std::int32_t m, std::int32_t n)
{
    const std::int32_t tela = ampliacao_da_tela(m, n);
    const std::int32_t a = q.zoom == AMPLIACAO_DA_TELA ? tela : q.zoom;
    const std::int32_t b = q.zoom_animacao == AMPLIACAO_DA_TELA ? tela : q.zoom_animacao;
    return std::max(a, b);
}

} // namespace

std::size_t bytes_dos_quadros(const Quadros &q, std::int32_t m_tab, std::int32_t n_tab)
{
    const auto [m, n] = lados_desenhados(q, m_tab, n_tab);
    if (!q.ativos || (m <= DIM_MAX && n <= DIM_MAX))
        return 0;
    return static_cast<std::size_t>(m) * static_cast<std::size_t>(n) +
           bytes_da_fila(n, zoom_maior(q, m, n));
}

bool reserve_quadros(Quadros &q, std::int32_t m_tab, std::int32_t n_tab)
{
    const auto [m, n] = lados_desenhados(q, m_tab, n_tab);
    q.grande = m > DIM_MAX || n > DIM_MAX;
    if (!q.ativos || !q.grande)
        return true;
    return reserve_bloco(q.pixels, static_cast<std::size_t>(m) * static_cast<std::size_t>(n)) &&
           reserve_bloco(q.fila, bytes_da_fila(n, zoom_maior(q, m, n)));
}

bool prepare_quadros(Quadros &q, const PedidoDeQuadros &op, std::FILE *erros)
{
    prepare_quadros(q);
    q.imagens = !op.sem_quadros;
    q.ativos = q.imagens || op.animacao != nullptr;
    q.formato = op.formato;
    q.zoom = op.ampliacao;
    q.zoom_animacao = op.ampliacao_animacao;
    q.nome_animacao = op.animacao;
    q.atraso = op.atraso;
    q.nome_dir = op.diretorio;
    q.escala.tipo = op.escala;
    q.escala_animacao.tipo = op.escala_animacao;
    q.a_cada = op.a_cada;
    q.desde = op.desde;
    q.janela = op.janela;
    if (!q.imagens)
        return true;
    if (q.nome_dir != nullptr) {
        const int erro = crie_diretorios(q.nome_dir);
        if (erro != 0) {
            avise(erros, "nao foi possivel criar o diretorio %s: %s", escapado(q.nome_dir).c,
                  std::strerror(erro));
            return false;
        }
        // It exists: only opening it can fail now (no descriptor left, no permission).
        q.dir = open(q.nome_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (q.dir < 0) {
            avise(erros, "nao foi possivel abrir o diretorio %s: %s", escapado(q.nome_dir).c,
                  std::strerror(errno));
            return false;
        }
    }
    q.modo = modo_de_arquivo(q.dir);
    return true;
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
    nomeie_no_diretorio(q, nome, e.instante, q.formato);
    avise(con, "nao foi possivel gravar %s: %s", escapado(nome).c, std::strerror(e.erro));
}

// A frame file through its encoder: from the pixels, or (p null) a large board's PGM formatted
// row by row from the board into the reserved row, the same bytes as the whole text at once.
int grave_codificado(const Quadros &q, const Envio &e, const Pixels *p)
{
    ArquivoNovo a{};
    int erro = abra_arquivo(a, q.dir, q.modo);
    if (erro != 0)
        return erro;
    Escritor s; // NOLINT(cppcoreguidelines-pro-type-member-init): made by prepare_escritor
    prepare_escritor(s, a.fd);
    if (p == nullptr)
        codifique_pgm_texto(s, e.vista, e.m, e.n, q.escala, e.ocupada,
                            static_cast<char *>(q.fila.p));
    else if (q.formato == Formato::png)
        codifique_png(s, *p);
    else
        codifique_pgm(s, *p);
    erro = esvazie(s);
    if (erro != 0) {
        descarte_arquivo(a);
        return erro;
    }
    char nome[32];
    nomeie_imagem(nome, e.instante, q.formato);
    return publique_arquivo(a, nome);
}

// A PGM of one pixel per cell: its whole text formatted from the envelope's values into one
// buffer (the cached texts of counts, two cells at a time) and written at once.
int grave_pgm(const Quadros &q, const Envio &e)
{
    if (q.grande)
        return grave_codificado(q, e, nullptr);
    Trecho trechos[DIM_MAX];
    for (std::int32_t i = 0; i < e.m; i++)
        trechos[i] = trecho_na_caixa(e.ocupada, i, e.n);
    char buf[TAM_IMAGEM_MAX];
    const std::size_t tam = formate_imagem(buf, e.vista, e.m, e.n, q.escala, trechos);
    return grave_imagem(q.dir, q.modo, e.instante, buf, tam);
}

// A writer thread that finds no descriptor free (a low ulimit -n) waits a moment for the other
// writer's file to close, so that the frame is written rather than lost.
// p: the pixels, null for a PGM of one pixel per cell, made from the values.
int grave_arquivo_do_envio(const Quadros &q, const Envio &e, const Pixels *p, bool espere_descritor)
{
    int erro = p == nullptr ? grave_pgm(q, e) : grave_codificado(q, e, p);
    for (int k = 0; espere_descritor && erro == EMFILE && k < 200; k++) {
        usleep(1000);
        erro = p == nullptr ? grave_pgm(q, e) : grave_codificado(q, e, p);
    }
    return erro;
}

// The frame's file and its place in the animation; returns the file's errno, 0 when none.
// The GIF has a scale and zoom of its own, so its pixels are filled again.
int grave_envio(Quadros &q, const Envio &e, bool espere_descritor)
{
    PixelsFixos fixos; // NOLINT(cppcoreguidelines-pro-type-member-init): filled before use
    Pixels p{0, 0, 1, false, &fixos.v[0][0], DIM_MAX, fixos.fila};
    if (q.grande) {
        p.v = static_cast<std::uint8_t *>(q.pixels.p);
        p.fila = static_cast<std::uint8_t *>(q.fila.p);
    }
    int erro = 0;
    if (q.imagens && q.formato == Formato::pgm && q.zoom == 1) {
        erro = grave_arquivo_do_envio(q, e, nullptr, espere_descritor);
    } else if (q.imagens) {
        preencha_pixels(p, e.vista, e.m, e.n, e.ocupada, q.escala, q.zoom);
        erro = grave_arquivo_do_envio(q, e, &p, espere_descritor);
    }
    if (q.nome_animacao != nullptr) {
        preencha_pixels(p, e.vista, e.m, e.n, e.ocupada, q.escala_animacao, q.zoom_animacao);
        acrescente_quadro(q.animacao, e.seq, p);
    }
    return erro;
}

// Each writer takes the next frame handed over, until none is left and the run is done. Frames
// are taken in order and may finish out of order; the run tells their results in order. The
// run wakes a writer only once a few frames wait, and a writer wakes a waiting run only once
// half the envelopes are free: each wake-up is a system call and a switch of thread.
extern "C" void *grave_em_segundo_plano(void *dados)
{
    Quadros &q = *static_cast<Quadros *>(dados);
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
                return nullptr;
            e = &g.envios[g.tomados++ % ENVIOS];
        }
        const int erro = grave_envio(q, *e, true);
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

// The values of the occupied box into the envelope; every other cell is 0.
void encha_envio(Envio &e, const Tabuleiro &tab, std::int32_t m, std::int32_t n,
                 const Caixa &ocupada)
{
    e.m = m;
    e.n = n;
    e.ocupada = ocupada;
    e.vista = e.valores;
    const auto largura = static_cast<std::size_t>(std::max(0, ocupada.j1 - ocupada.j0));
    for (std::int32_t i = ocupada.i0; i < ocupada.i1; i++)
        std::memcpy(e.valores[i] + ocupada.j0, tab[i] + ocupada.j0, largura * sizeof tab[i][0]);
}

// Without a writer thread the frame is written by the run, from the same envelope.
void grave_aqui(Quadros &q, Console &con, std::int32_t instante, const Tabuleiro &tab,
                std::int32_t m, std::int32_t n, const Caixa &ocupada)
{
    Envio &e = q.gravador.envios[0];
    e.seq = q.gravador.entregues++;
    e.instante = instante;
    if (q.grande) {
        // Drawn from the board itself, before the run changes it: no copy of a large board.
        e.m = m;
        e.n = n;
        e.ocupada = ocupada;
        e.vista = tab;
    } else {
        encha_envio(e, tab, m, n, ocupada);
    }
    e.erro = grave_envio(q, e, false);
    e.feito = true;
    colete(q, con, e);
}

// The instant of a frame's name (img, six digits or more, the extension), or -1.
std::int64_t instante_do_nome(const char *nome, const char *ext)
{
    if (std::strncmp(nome, "img", 3) != 0)
        return -1;
    std::int64_t v = 0;
    const char *p = nome + 3;
    for (; *p >= '0' && *p <= '9' && v <= INT32_MAX; p++)
        v = v * 10 + (*p - '0');
    const bool certo = p - nome >= 9 && v <= INT32_MAX && *p == '.' && std::strcmp(p + 1, ext) == 0;
    return certo ? v : -1;
}

// Whether this run handed over the frame of the instant.
bool deste(const Quadros &q, std::int64_t instante)
{
    return instante == q.ultimo ||
           (q.a_cada > 0 && instante < q.ultimo && instante % q.a_cada == 0 && instante >= q.desde);
}

// Frames of an earlier run among or after this run's, found in one reading of the directory.
struct Antigos {
    std::int64_t quantos;
    std::int64_t primeiro; // the lowest instant of them
    bool depois;           // every one of them is after this run's last
    std::int64_t outros;   // frames of the other format: none is this run's
    std::int64_t primeiro_outro;
};

Formato outro_formato(Formato f)
{
    return f == Formato::png ? Formato::pgm : Formato::png;
}

Antigos ache_antigos(const Quadros &q)
{
    Antigos a{0, INT64_MAX, true, 0, INT64_MAX};
    const int fd = openat(q.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *d = fd >= 0 ? fdopendir(fd) : nullptr;
    if (d == nullptr) {
        if (fd >= 0)
            close(fd);
        return a;
    }
    const char *outra = extensao(outro_formato(q.formato));
    while (const dirent *ent = readdir(d)) {
        const std::int64_t o = instante_do_nome(ent->d_name, outra);
        if (o >= 0) {
            a.outros++;
            a.primeiro_outro = std::min(a.primeiro_outro, o);
        }
        const std::int64_t k = instante_do_nome(ent->d_name, extensao(q.formato));
        if (k < 0 || deste(q, k))
            continue;
        a.quantos++;
        a.primeiro = std::min(a.primeiro, k);
        a.depois = a.depois && k > q.ultimo;
    }
    closedir(d);
    return a;
}

void avise_dos_antigos(const Quadros &q, Console &con)
{
    const Antigos a = ache_antigos(q);
    char nome[PATH_MAX + 32];
    if (a.outros > 0) {
        nomeie_no_diretorio(q, nome, static_cast<std::int32_t>(a.primeiro_outro),
                            outro_formato(q.formato));
        avise(con,
              "aviso: %lld quadro(s) no outro formato, de uma execucao anterior, estao no "
              "diretorio, a partir de %s",
              static_cast<long long>(a.outros), escapado(nome).c);
    }
    if (a.quantos == 0)
        return;
    nomeie_no_diretorio(q, nome, static_cast<std::int32_t>(a.primeiro), q.formato);
    if (a.depois)
        avise(con, "aviso: %s e os seguintes sao de uma execucao anterior, mais longa",
              escapado(nome).c);
    else
        avise(con,
              "aviso: %lld quadro(s) de uma execucao anterior ficaram entre os desta, a partir "
              "de %s",
              static_cast<long long>(a.quantos), escapado(nome).c);
}

void falha_da_animacao(Quadros &q, Console &con)
{
    q.animacao_falhou = true;
    avise(con, "nao foi possivel gravar %s: %s", escapado(q.nome_animacao).c,
          motivo_da_animacao(q.animacao));
}

// A GIF of large frames may be wanted, but its minutes and its size should be no surprise. Its
// one frame with -a 0 (the last alone) takes about a second: nothing to warn of.
void avise_do_tamanho_do_gif(const Quadros &q, Console &con, std::int32_t m, std::int32_t n)
{
    const std::int64_t largura = std::int64_t{n} * q.zoom_animacao;
    const std::int64_t altura = std::int64_t{m} * q.zoom_animacao;
    const std::int64_t pixels = largura * altura;
    if (pixels <= PIXELS_DE_GIF_GRANDE || q.a_cada == 0)
        return;
    avise(con.erros,
          "aviso: cada quadro de %s tera %lld x %lld pixels (%lld, acima de 16 milhoes): o GIF "
          "pode levar minutos e ocupar centenas de MB",
          escapado(q.nome_animacao).c, static_cast<long long>(largura),
          static_cast<long long>(altura), static_cast<long long>(pixels));
}

void termine_linhas(Quadros &q, Console &con)
{
    Gravador &g = q.gravador;
    if (g.iniciadas == 0)
        return;
    {
        std::lock_guard<std::mutex> trava(g.trava);
        g.encerrar = true;
    }
    g.ha_quadro.notify_all();
    for (std::int32_t k = 0; k < g.iniciadas; k++)
        pthread_join(g.linhas[k], nullptr);
    g.iniciadas = 0;
    for (std::int64_t k = 0; k < ENVIOS; k++)
        colete(q, con, g.envios[(g.entregues + k) % ENVIOS]);
}

} // namespace

void prepare_desenho(Quadros &q, Console &con, std::int64_t total, std::int32_t m_tab,
                     std::int32_t n_tab)
{
    const auto [m, n] = lados_desenhados(q, m_tab, n_tab);
    // The scale's texts cost more than a small board's whole run: made only for pictures.
    if (q.imagens)
        prepare_escala(q.escala, q.escala.tipo, total, m, n);
    if (q.nome_animacao != nullptr)
        prepare_escala(q.escala_animacao, q.escala_animacao.tipo, total, m, n);
    if (q.zoom == AMPLIACAO_DA_TELA)
        q.zoom = ampliacao_da_tela(m, n);
    if (q.zoom_animacao == AMPLIACAO_DA_TELA)
        q.zoom_animacao = ampliacao_da_tela(m, n);
    if (q.nome_animacao != nullptr)
        avise_do_tamanho_do_gif(q, con, m, n);
}

void prepare_desenho(Quadros &q, Console &con, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    const Caixa a = area_desenhada(q.janela, m, n);
    const std::int64_t total = total_matriz(vista_da_janela(tab, a), a.i1 - a.i0, a.j1 - a.j0);
    prepare_desenho(q, con, total, m, n);
}

void inicie_gravador(Quadros &q, Console &con, std::int32_t m_tab, std::int32_t n_tab)
{
    const auto [m, n] = lados_desenhados(q, m_tab, n_tab);
    Gravador &g = q.gravador;
    g.encerrar = false;
    g.dormem = 0;
    g.espera = false;
    g.pendentes = 0;
    g.entregues = 0;
    g.tomados = 0;
    g.iniciadas = 0;
    for (Envio &e : g.envios)
        e.cheio = e.feito = false;
    if (!q.ativos)
        return;
    q.grande = m > DIM_MAX || n > DIM_MAX;
    if (q.nome_animacao != nullptr &&
        !abra_animacao(q.animacao, q.nome_animacao, m, n, q.zoom_animacao,
                       q.escala_animacao.tipo == TipoEscala::cores, q.atraso, q.dir))
        falha_da_animacao(q, con);
    // The stop signals are the run's to handle, between instants: never a writer's.
    sigset_t todos;
    sigset_t antes;
    sigfillset(&todos);
    pthread_sigmask(SIG_SETMASK, &todos, &antes);
    // pthread_create, not std::thread: where memory is short the exception it would throw
    // may not be allocated, and the runtime would abort.
    // A large board's frames are written by the run: an envelope would copy the whole board.
    for (pthread_t &t : g.linhas) {
        if (q.grande)
            break;
        if (pthread_create(&t, nullptr, grave_em_segundo_plano, &q) != 0)
            break; // the ones started, or the run itself, write every frame
        g.iniciadas++;
    }
    pthread_sigmask(SIG_SETMASK, &antes, nullptr);
}

void termine_gravador(Quadros &q, Console &con)
{
    termine_linhas(q, con);
    if (q.animacao.aberta && !feche_animacao(q.animacao))
        falha_da_animacao(q, con);
}

namespace {

void grave_quadro_inteiro(Quadros &q, Console &con, std::int32_t instante, const Tabuleiro &tab,
                          std::int32_t m, std::int32_t n, const Caixa &ocupada)
{
    Gravador &g = q.gravador;
    if (!q.ativos)
        return;
    q.ultimo = instante;
    if (g.iniciadas == 0) {
        grave_aqui(q, con, instante, tab, m, n, ocupada);
        return;
    }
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
    e.seq = g.entregues; // only now: a writer may have held the envelope until the wait ended
    e.instante = instante;
    encha_envio(e, tab, m, n, ocupada);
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
}

} // namespace

void grave_quadro(Quadros &q, Console &con, std::int32_t instante, const Tabuleiro &tab,
                  std::int32_t m, std::int32_t n, const Caixa &ocupada)
{
    if (q.ativos && tem_janela(q)) {
        const Caixa a = q.janela;
        grave_quadro_inteiro(q, con, instante, vista_da_janela(tab, a), a.i1 - a.i0, a.j1 - a.j0,
                             ocupada_na_janela(ocupada, a));
        return;
    }
    grave_quadro_inteiro(q, con, instante, tab, m, n, ocupada);
}

bool nome_de_quadro(const char *nome, Formato f)
{
    return instante_do_nome(nome, extensao(f)) >= 0;
}

void mude_escala(Quadros &q, const Tabuleiro &tab, std::int32_t m, std::int32_t n)
{
    const Caixa a = area_desenhada(q.janela, m, n);
    mude_escala(q, total_matriz(vista_da_janela(tab, a), a.i1 - a.i0, a.j1 - a.j0), m, n);
}

void mude_escala(Quadros &q, std::int64_t total, std::int32_t m_tab, std::int32_t n_tab)
{
    const auto [m, n] = lados_desenhados(q, m_tab, n_tab);
    Gravador &g = q.gravador;
    if (!q.ativos ||
        (q.escala.tipo != TipoEscala::media && q.escala_animacao.tipo != TipoEscala::media))
        return;
    if (g.iniciadas > 0) {
        g.ha_quadro.notify_all(); // writers left asleep until a few frames wait
        std::unique_lock<std::mutex> trava(g.trava);
        while (g.pendentes > 0) {
            g.espera = true;
            g.ha_espaco.wait(trava);
            g.espera = false;
        }
    }
    prepare_escala(q.escala, q.escala.tipo, total, m, n);
    if (q.escala_animacao.tipo == TipoEscala::media)
        prepare_escala(q.escala_animacao, q.escala_animacao.tipo, total, m, n);
}

bool conclua_quadros(Quadros &q, Console &con)
{
    if (q.falhos > 0)
        avise(con, "%lld quadro(s) nao puderam ser gravados", static_cast<long long>(q.falhos));
    if (q.imagens && q.ultimo >= 0)
        avise_dos_antigos(q, con);
    if (q.dir != AT_FDCWD)
        close(q.dir);
    q.dir = AT_FDCWD;
    return q.falhos == 0 && !q.animacao_falhou;
}
