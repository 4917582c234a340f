// A pool of worker threads that runs one round of numbered tasks at a time and waits for it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <pthread.h>

// Threads of a pool at most, the caller included.
inline constexpr std::int32_t GRUPO_MAX = 64;

// The stack each worker gets: a task needs a few kilobytes; the rest is room to spare.
inline constexpr std::size_t PILHA_DO_OPERARIO = std::size_t{1} << 20;

// A task of a round: called once for each k = 0 .. tarefas - 1 with the round's data.
using Tarefa = void (*)(void *dados, std::int32_t k);

struct Grupo;

// What a round hands a worker.
struct Rodada {
    std::uint64_t numero = 0; // 0 before the first
    Tarefa tarefa = nullptr;
    void *dados = nullptr;
    std::int32_t tarefas = 0;
};

// One worker: it runs task k of a round whose tasks number more than k. A round reaches it
// through its own slot, written under the slot's lock by the thread of task (k - 1) / 2 (the
// caller for tasks 1 and 2), which wakes it: the wake-ups of a round go out along a tree, a
// few at a time on each thread, instead of all of them one after the other from the caller.
struct Vaga {
    Grupo *grupo = nullptr;
    std::int32_t k = 0;
    std::mutex mx;
    std::condition_variable acorde;
    Rodada rodada;    // under mx
    bool fim = false; // under mx
    pthread_t linha{};
};

// A round's tasks are counted down as they end; the thread that ends the last one tells the
// caller, which waits for it. Nobody ever waits but by blocking.
struct Grupo {
    std::mutex mx;
    std::condition_variable pronto;      // the caller's: faltam reached 0
    std::atomic<std::int32_t> faltam{0}; // the round's tasks that workers have not finished
    std::uint64_t rodadas = 0;           // the caller's count of rounds
    std::int32_t operarios = 0;          // workers started: vagas[1 .. operarios]
    Vaga vagas[GRUPO_MAX];

    Grupo() = default;
    Grupo(const Grupo &) = delete;
    Grupo &operator=(const Grupo &) = delete;
    ~Grupo(); // tells the workers to end and joins them
};

// Starts workers until the pool has `linhas` threads, the caller included (at most GRUPO_MAX;
// fewer where the system refuses more, which changes nothing but the speed). Returns how many
// it has. The workers block every signal: stops are the caller's to handle.
std::int32_t inicie_grupo(Grupo &g, std::int32_t linhas);

// The threads of the pool, the caller included.
std::int32_t tamanho_do_grupo(const Grupo &g);

// The address space that a pool of `linhas` threads takes beyond the caller's.
std::size_t bytes_do_grupo(std::int32_t linhas);

// Runs tarefa(dados, k) for k = 0 .. tarefas - 1 (at most the pool's size): task 0 on the
// calling thread, task k on worker k. Returns once all are done. Tasks must not throw.
void rode_no_grupo(Grupo &g, std::int32_t tarefas, Tarefa tarefa, void *dados);

// The same with any callable f(k), which must outlive the call.
template <class F> void rode_no_grupo(Grupo &g, std::int32_t tarefas, F &f)
{
    rode_no_grupo(
        g, tarefas, [](void *d, std::int32_t k) { (*static_cast<F *>(d))(k); }, &f);
}
