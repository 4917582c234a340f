#!/usr/bin/env python3
"""The same run in numpy, as a user would write it instead: read the configuration file
(m n, then i j v triples, then -1), step the closed board with its activation board at most
LIMITE instants (the stops of areia: finite, infinite, the limit), print one line with the
wall time of the whole (reading included).
    bench/numpy_passo.py ARQUIVO [LIMITE]    (LIMITE 300 by default)
"""
import sys
import time

import numpy as np


def leia(nome):
    numeros = np.array(open(nome).read().split(), dtype=np.int64)
    m, n = int(numeros[0]), int(numeros[1])
    resto = numeros[2:]
    fim = int(np.argmax(resto[0::3] == -1))  # the first -1 where a row is expected
    trios = resto[: 3 * fim].reshape(-1, 3)
    tab = np.zeros((m, n), dtype=np.int32)
    dentro = (trios[:, 0] < m) & (trios[:, 1] < n)
    trios = trios[dentro]
    tab[trios[:, 0], trios[:, 1]] = trios[:, 2]
    return tab


def graus(m, n):
    g = np.full((m, n), 4, dtype=np.int32)
    g[0, :] -= 1
    g[-1, :] -= 1
    g[:, 0] -= 1
    g[:, -1] -= 1
    return g


def main():
    t0 = time.perf_counter()
    tab = leia(sys.argv[1])
    limite = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    m, n = tab.shape
    g = graus(m, n)
    ativ = np.where(tab >= g, 0, -1).astype(np.int32)
    ativas = int((ativ == 0).sum())
    instante, total, desfecho = 0, 0, "limite"
    while instante < limite:
        t = tab >= g
        tombos = int(t.sum())
        total += tombos
        primeiras = t & (ativ == -1)
        ativ[primeiras] = instante
        ativas += int(primeiras.sum())
        tab -= g * t
        tab[1:, :] += t[:-1, :]
        tab[:-1, :] += t[1:, :]
        tab[:, 1:] += t[:, :-1]
        tab[:, :-1] += t[:, 1:]
        instante += 1
        if tombos == 0:
            desfecho = "finito"
            break
        if ativas == m * n:
            desfecho = "infinito"
            break
    s = time.perf_counter() - t0
    print(f"numpy {m} x {n}: {instante} instants, {total} topplings, {int(tab.sum(dtype=np.int64))} "
          f"grains, {desfecho}; {s:.3f} s wall, {m * n * instante / s:.3g} cell-updates/s")


main()
