#!/usr/bin/env python3
"""A pile fed grain by grain, the plain way, for boards of any size: every shown grain's table
(or only the summary with -r), and with --quadros DIR every PGM frame; -G K (K >= 1), -a K,
--desde K, -b aberta, --identidade, -c, --onde I,J. Whole-board synchronous steps throughout,
the cycle by Brent's search as the program makes it, the identity as S(6 - S(6)). Valid input
only. A yardstick for the large-board tests; not used by the program."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from simples import graus, imagem, leia, tabela  # noqa: E402


def opcao(nome, padrao):
    return sys.argv[sys.argv.index(nome) + 1] if nome in sys.argv else padrao


def passo(b, g, aberta):
    """One synchronous step: the new board and the cells that toppled."""
    t = b >= g
    k = t.astype(np.int64)
    novo = b - g * k
    novo[1:, :] += k[:-1, :]
    novo[:-1, :] += k[1:, :]
    novo[:, 1:] += k[:, :-1]
    novo[:, :-1] += k[:, 1:]
    return novo, t


def assente_aberto(b):
    """Settles on the open border, each cell firing floor(v / 4) times at once (abelian)."""
    b = b.copy()
    while True:
        k = np.where(b >= 4, b // 4, 0)
        if not k.any():
            return b
        b -= 4 * k
        b[1:, :] += k[:-1, :]
        b[:-1, :] += k[1:, :]
        b[:, 1:] += k[:, :-1]
        b[:, :-1] += k[:, 1:]


def identidade(m, n):
    seis = np.full((m, n), 6, dtype=np.int64)
    return assente_aberto(seis - assente_aberto(seis))


class Monte:
    def __init__(self, b, aberta):
        self.b = b
        m, n = b.shape
        self.g = np.full((m, n), 4, dtype=np.int64) if aberta else graus(m, n)
        self.aberta = aberta
        self.marca = np.full((m, n), -1, dtype=np.int64)
        self.inst = np.zeros((m, n), dtype=np.int64)
        self.espalhamentos = 0

    def derrube(self, gota):
        """The grain's run: 'assentou' or 'nunca', and its last instant."""
        instante = 0
        casas = self.b.size
        while True:
            instante += 1
            novo, t = passo(self.b, self.g, self.aberta)
            if not t.any():
                return "assentou", instante
            primeira = t & (self.marca != gota)
            self.inst[primeira] = instante - 1
            self.marca[t] = gota
            self.b = novo
            self.espalhamentos += int(t.sum())
            area = int((self.marca == gota).sum())
            if area == casas and not self.aberta:
                return "nunca", instante


def ciclo(monte, inicio, instante):
    """Brent's search from the pile held, then the transient from inicio."""
    tartaruga, potencia, lam = monte.b.copy(), 1, 0
    while True:
        monte.b, t = passo(monte.b, monte.g, False)
        monte.espalhamentos += int(t.sum())
        instante += 1
        lam += 1
        if (monte.b == tartaruga).all():
            break
        if lam == potencia:
            tartaruga, potencia, lam = monte.b.copy(), potencia * 2, 0
    frente = inicio
    for _ in range(lam):
        frente = passo(frente, monte.g, False)[0]
    atras, mu = inicio, 0
    while not (atras == frente).all():
        atras = passo(atras, monte.g, False)[0]
        frente = passo(frente, monte.g, False)[0]
        mu += 1
    return instante, mu, lam


def main():
    resumo = "-r" in sys.argv
    aberta = "--identidade" in sys.argv or opcao("-b", "fechada") == "aberta"
    gotas = int(opcao("-G", "1"))
    a_cada = int(opcao("-a", "1"))
    desde = int(opcao("--desde", "0"))
    dir_ = opcao("--quadros", None)
    b = leia(sys.stdin.read())
    m, n = b.shape
    if "--identidade" in sys.argv:
        b = identidade(m, n)
    ci, cj = (int(x) for x in opcao("--onde", "%d,%d" % (m // 2, n // 2)).split(","))
    out = sys.stdout
    out.write("Simulador de monte de areia\n")
    lidos = int(b.sum())
    monte = Monte(b, aberta)

    def mostre(gota):
        if not resumo:
            titulo = "Configuracao inicial\nGota 0:\n" if gota == 0 else "\nGota %d:\n" % gota
            out.write(titulo + tabela(monte.b))
        if dir_:
            with open(os.path.join(dir_, "img%06d.pgm" % gota), "w") as f:
                f.write(imagem(monte.b))

    def mostra_agora(gota):
        return a_cada > 0 and gota % a_cada == 0 and gota >= desde and gota < gotas

    inicio = monte.b.copy()
    fim, instante = monte.derrube(0)
    gota = 0
    while fim == "assentou" and gota < gotas:
        if mostra_agora(gota):
            mostre(gota)
        gota += 1
        monte.b[ci, cj] += 1
        inicio = monte.b.copy()
        fim, instante = monte.derrube(gota)
    periodo = None
    if fim == "nunca" and "-c" in sys.argv:
        instante, transiente, periodo = ciclo(monte, inicio, instante)
    mostre(gota)
    graos = int(monte.b.sum())
    nunca = int((monte.marca == -1).sum())
    # On the open border the first line counts the grains read and fed, the next where they went.
    out.write("\nTabuleiro %d x %d, %d graos.\n" % (m, n, lidos + gota if aberta else graos))
    if aberta:
        perdidos = lidos + gota - graos
        out.write("Borda aberta: %d %s do tabuleiro e %d %s nele.\n"
                  % (perdidos, "grao caiu" if perdidos == 1 else "graos cairam",
                     graos, "grao ficou" if graos == 1 else "graos ficaram"))
    out.write("Gotas adicionadas: %d, na casa (%d, %d).\n" % (gota, ci, cj))
    out.write("Simulacao encerrada no instante %d da gota %d.\n" % (instante, gota))
    out.write("Total de espalhamentos ao longo do processo: %d\n" % monte.espalhamentos)
    out.write("Total de casas que nunca foram ativadas: %d (%.1f%%)\n" % (nunca, 100.0 * nunca / (m * n)))
    quem = "A configuracao lida" if gota == 0 else "A gota %d" % gota
    if fim == "assentou":
        out.write("%s assentou.\nSistema finito.\nConfiguracao estavel:\n" % quem)
    else:
        out.write("%s nunca assenta.\nSistema infinito.\n" % quem)
        if periodo is not None:
            out.write("Ciclo de %d %s a partir do instante %d.\n"
                      % (periodo, "configuracao" if periodo == 1 else "configuracoes", transiente))
        out.write("Configuracao quando detectado:\n")
    ativ = np.where(monte.marca == gota, monte.inst, -1)
    out.write(tabela(monte.b) + "Primeiro instante de ativacao de cada casa na gota %d:\n" % gota
              + tabela(ativ))


main()
