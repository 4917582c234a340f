// Signals: a request to stop ends the run at the end of an instant, never in the middle of a
// table or a frame.
#pragma once

#include <csignal>

// A file-size limit becomes an ordinary write error (EFBIG) instead of killing the program.
void ignore_sigxfsz();

// From here on SIGINT, SIGTERM and SIGHUP only record themselves; the run reads the signal
// number (0 while none) through the pointer returned.
const volatile std::sig_atomic_t *capture_pedidos_de_parada();

// Dies by the signal with its default action, so that the caller sees 128 + the signal.
[[noreturn]] void morra_pelo_sinal(int sinal);
