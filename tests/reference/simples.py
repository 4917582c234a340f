#!/usr/bin/env python3
"""The whole program the plain way, for boards of any size: every instant's table (or only the
summary with -r) on standard output, and with --quadros DIR every PGM frame. Valid input only.
A yardstick for differential tests; not used by the program."""
import os
import sys

import numpy as np


def tabela(b):
    m, n = b.shape
    maior, menor = n, n
    if b.size:
        maior, menor = max(n, int(b.max())), min(n, int(b.min()))
    h = max(maior, -10 * menor)
    w = len(str(h)) if h else 0
    regua = "    " + ("+" + "-" * (w + 2)) * n + "+\n"
    linhas = ["    " + "".join("  %*d " % (w, j) for j in range(n)) + "\n"]
    for i in range(m):
        linhas.append(regua)
        linhas.append("%3d " % i + "".join("| %*d " % (w, v) for v in b[i].tolist()) + "|\n")
    linhas.append(regua)
    return "".join(linhas)


def imagem(b):
    m, n = b.shape
    media = float(b.sum()) / (float(n) * float(m))
    linhas = ["P2\n%d %d\n255\n" % (n, m)]
    for linha in b.tolist():
        cinzas = []
        for v in linha:
            if media <= 0:
                g = 255 if v > 0 else 0
            else:
                g = max(0, min(255, int(float(v * 255) / (media + media))))
            cinzas.append("%d " % g)
        linhas.append("".join(cinzas) + "\n")
    return "".join(linhas)


def graus(m, n):
    g = np.zeros((m, n), dtype=np.int64)
    g[:, 1:] += 1
    g[:, :-1] += 1
    g[1:, :] += 1
    g[:-1, :] += 1
    return g


def leia(texto):
    t = texto.split()
    m, n = int(t[0]), int(t[1])
    b = np.zeros((m, n), dtype=np.int64)
    k = 2
    while int(t[k]) != -1:
        b[int(t[k]), int(t[k + 1])] = int(t[k + 2])
        k += 3
    return b


def quadro(dir_, instante, b):
    if dir_:
        with open(os.path.join(dir_, "img%06d.pgm" % instante), "w") as f:
            f.write(imagem(b))


def opcao(nome, padrao):
    return int(sys.argv[sys.argv.index(nome) + 1]) if nome in sys.argv else padrao


def main():
    resumo = "-r" in sys.argv or "-j" in sys.argv
    limite = opcao("-l", -1)
    dir_ = sys.argv[sys.argv.index("--quadros") + 1] if "--quadros" in sys.argv else None
    b = leia(sys.stdin.read())
    m, n = b.shape
    g = graus(m, n)
    out = sys.stdout
    if "-j" not in sys.argv:
        out.write("Simulador de monte de areia\n")
    if not resumo:
        out.write("Configuracao inicial\nInstante 0:\n" + tabela(b))
    quadro(dir_, 0, b)
    ativ = np.where(b >= g, 0, -1)
    instante, total = 0, 0
    while True:
        t = (b >= g).astype(np.int64)
        tombos = int(t.sum())
        ativ[(t == 1) & (ativ == -1)] = instante
        novo = b - g * t
        novo[1:, :] += t[:-1, :]
        novo[:-1, :] += t[1:, :]
        novo[:, 1:] += t[:, :-1]
        novo[:, :-1] += t[:, 1:]
        b = novo
        instante += 1
        total += tombos
        if not resumo:
            out.write("\nInstante %d:\n" % instante + tabela(b))
        quadro(dir_, instante, b)
        if tombos == 0 or (ativ != -1).all() or instante == limite:
            break
    nunca = int((ativ == -1).sum())
    if "-j" in sys.argv:
        desfecho = ("finito" if tombos == 0 else "infinito" if (ativ != -1).all() else "limite")
        out.write('{"linhas":%d,"colunas":%d,"graos":%d,"instante":%d,"espalhamentos":%d,'
                  '"nunca_ativadas":%d,"desfecho":"%s"}\n'
                  % (m, n, int(b.sum()), instante, total, nunca, desfecho))
        return
    out.write("\nTabuleiro %d x %d, %d graos.\n" % (m, n, int(b.sum())))
    out.write("Simulacao encerrada no instante %d.\n" % instante)
    out.write("Total de espalhamentos ao longo do processo: %d\n" % total)
    out.write("Total de casas que nunca foram ativadas: %d (%.1f%%)\n"
              % (nunca, 100.0 * nunca / (m * n)))
    out.write("Sistema finito.\nConfiguracao estavel:\n" if tombos == 0
              else "Sistema infinito.\nConfiguracao quando detectado:\n")
    out.write(tabela(b) + "Primeiro instante de ativacao de cada casa:\n" + tabela(ativ))


if __name__ == "__main__":
    main()
