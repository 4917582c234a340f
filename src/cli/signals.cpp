// The stop signals caught into a flag the run reads between instants.
#include "cli/signals.h"

#include <cstdlib>

namespace {

// The only state outside a function: a signal handler can reach nothing else.
volatile std::sig_atomic_t sinal_recebido = 0;

constexpr int PEDIDOS[] = {SIGINT, SIGTERM, SIGHUP};

// The first request is noted and the run ends at its next boundary; the handlers step aside,
// so that a second one, while the run waits on a stalled reader or file system, ends it at
// once by the default action.
extern "C" void anote_sinal(int sinal)
{
    sinal_recebido = sinal;
    for (int s : PEDIDOS) {
        struct sigaction sa {};
        if (sigaction(s, nullptr, &sa) == 0 && sa.sa_handler == anote_sinal) {
            sa.sa_handler = SIG_DFL;
            sigaction(s, &sa, nullptr);
        }
    }
}

} // namespace

void ignore_sigxfsz()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

const volatile std::sig_atomic_t *capture_pedidos_de_parada()
{
    struct sigaction sa {};
    sa.sa_handler = anote_sinal;
    sigemptyset(&sa.sa_mask);
    // Writes resume after the handler: a signal must not turn into a write error.
    sa.sa_flags = SA_RESTART;
    // A signal ignored on entry (nohup, a background job) stays ignored.
    for (int s : PEDIDOS) {
        struct sigaction antes {};
        if (sigaction(s, nullptr, &antes) == 0 && antes.sa_handler != SIG_IGN)
            sigaction(s, &sa, nullptr);
    }
    return &sinal_recebido;
}

void morra_pelo_sinal(int sinal)
{
    std::signal(sinal, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sinal);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    std::raise(sinal);
    std::_Exit(128 + sinal); // not reached: the default action of these signals is to end
}
