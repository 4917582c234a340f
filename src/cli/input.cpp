// The configuration of a run: read, or computed as the identity from the dimensions.
#include "cli/input.h"

#include "cli/signals.h"
#include "step/identity.h"
#include "text/report.h"

// Without the identity option the whole job goes to the configuration reader; with it, only the
// dimensions are read, then memory is checked, the board zeroed and the identity computed in
// place, each step ending the call on failure.
bool leia_entrada(Tabuleiro &tab, Memoria &mem, std::int32_t &m, std::int32_t &n, Fonte &f,
                  const Opcoes &op, std::FILE *erros, const volatile std::sig_atomic_t *&parada)
{
    if (!op.identidade)
        return leia_configuracao(tab, mem, m, n, f, erros);
    if (!leia_dimensoes_sozinhas(m, n, f, erros))
        return false;
    if (!memoria_basta(mem, f, m, n, erros))
        return false;
    // One side past DIM_MAX is enough to allocate; otherwise tab stays on the board the caller
    // passed in.
    if ((m > DIM_MAX || n > DIM_MAX) && !aloque_tabuleiro(mem, tab, m, n)) {
        avise(erros, "memoria insuficiente para um tabuleiro de %d x %d (%zu bytes)", m, n,
              bytes_do_tabuleiro(m, n));
        return false;
    }
    zere_matriz(tab, m, n);
    // A handler captured by an earlier call is kept; the caller gets the pointer back through the
    // reference.
    if (parada == nullptr)
        parada = capture_pedidos_de_parada();
    if (calcule_identidade(tab, m, n, 0, nullptr, parada))
        return true;
    // A false result means either a stop or a lack of memory, so the flag is tested before blaming
    // memory.
    if (*parada != 0)
        return false; // the caller tells the stop
    avise(erros, "memoria insuficiente para a identidade do tabuleiro %d x %d (%zu bytes)", m, n,
          bytes_da_identidade(m, n));
    return false;
}
