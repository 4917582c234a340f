// The worker pool: rounds handed over under locks along a tree, every wait a blocking one.
#include "step/pool.h"

#include <algorithm>
#include <csignal>

namespace {

// Hands round r to worker k, when the round has a task k.
void entregue(Grupo &g, std::int32_t k, const Rodada &r)
{
    if (k >= r.tarefas)
        return;
    Vaga &v = g.vagas[k];
    {
        const std::lock_guard<std::mutex> l(v.mx);
        v.rodada = r;
    }
    v.acorde.notify_one();
}

// The children of task k in the tree of wake-ups.
void entregue_aos_filhos(Grupo &g, std::int32_t k, const Rodada &r)
{
    entregue(g, 2 * k + 1, r);
    entregue(g, 2 * k + 2, r);
}

// Waits for a round newer than `vista`, or for the end; false at the end.
bool espere_rodada(Vaga &v, Rodada &r)
{
    std::unique_lock<std::mutex> l(v.mx);
    v.acorde.wait(l, [&] { return v.fim || v.rodada.numero != r.numero; });
    if (v.fim)
        return false;
    r = v.rodada;
    return true;
}

// The last task of a round to end wakes the caller, under its lock so that the wake-up cannot
// fall between the caller's test and its sleep.
void conclua_tarefa(Grupo &g)
{
    if (g.faltam.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    const std::lock_guard<std::mutex> l(g.mx);
    g.pronto.notify_one();
}

void *opere(void *arg)
{
    Vaga &v = *static_cast<Vaga *>(arg);
    Grupo &g = *v.grupo;
    Rodada r;
    while (espere_rodada(v, r)) {
        entregue_aos_filhos(g, v.k, r);
        r.tarefa(r.dados, v.k);
        conclua_tarefa(g);
    }
    return nullptr;
}

bool inicie_operario(Grupo &g, std::int32_t k)
{
    Vaga &v = g.vagas[k];
    v.grupo = &g;
    v.k = k;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    // pthread_create, not std::thread: where memory is short the exception it would throw
    // may not be allocated, and the runtime would abort.
    const bool ok = pthread_attr_setstacksize(&attr, PILHA_DO_OPERARIO) == 0 &&
                    pthread_create(&v.linha, &attr, opere, &v) == 0;
    pthread_attr_destroy(&attr);
    return ok;
}

} // namespace

Grupo::~Grupo()
{
    for (std::int32_t k = 1; k <= operarios; k++) {
        Vaga &v = vagas[k];
        {
            const std::lock_guard<std::mutex> l(v.mx);
            v.fim = true;
        }
        v.acorde.notify_one();
    }
    for (std::int32_t k = 1; k <= operarios; k++)
        pthread_join(vagas[k].linha, nullptr);
}

std::int32_t inicie_grupo(Grupo &g, std::int32_t linhas)
{
    const std::int32_t alvo = std::clamp(linhas, 1, GRUPO_MAX);
    sigset_t todos;
    sigset_t antes;
    sigfillset(&todos);
    pthread_sigmask(SIG_SETMASK, &todos, &antes);
    // Only between rounds: a new worker has no round to take.
    while (g.operarios + 1 < alvo && inicie_operario(g, g.operarios + 1))
        g.operarios++;
    pthread_sigmask(SIG_SETMASK, &antes, nullptr);
    return tamanho_do_grupo(g);
}

std::int32_t tamanho_do_grupo(const Grupo &g)
{
    return g.operarios + 1;
}

std::size_t bytes_do_grupo(std::int32_t linhas)
{
    const std::int32_t operarios = std::clamp(linhas, 1, GRUPO_MAX) - 1;
    return static_cast<std::size_t>(operarios) * PILHA_DO_OPERARIO;
}

void rode_no_grupo(Grupo &g, std::int32_t tarefas, Tarefa tarefa, void *dados)
{
    const std::int32_t t = std::min(tarefas, tamanho_do_grupo(g));
    if (t <= 1) {
        if (t == 1)
            tarefa(dados, 0);
        return;
    }
    // Set before any worker can end a task; read after the last one has.
    g.faltam.store(t - 1, std::memory_order_relaxed);
    const Rodada r{++g.rodadas, tarefa, dados, t};
    entregue_aos_filhos(g, 0, r);
    tarefa(dados, 0);
    std::unique_lock<std::mutex> l(g.mx);
    g.pronto.wait(l, [&] { return g.faltam.load(std::memory_order_acquire) == 0; });
}
