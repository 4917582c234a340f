#!/usr/bin/env python3
# The pictures of a large identity from the PGM that `areia_identidade --pgm` writes (gray 0,
# 85, 170, 255 for 0 to 3 grains): two int32 .npy boards of 1024 x 1024 for `areia` to draw,
# the top-left corner at full resolution (recorte.npy) and the whole board scaled down to 1024
# a side, each block as its most frequent count (reduzida.npy).
#   bench/identidade_figuras.py IDENTIDADE.pgm DIRETORIO
#   areia -b aberta -j -a 0 -f png -e cores -z 1 -d DIR_PNG DIRETORIO/recorte.npy
import struct
import sys


def leia_pgm(caminho):
    with open(caminho, "rb") as f:
        assert f.readline().strip() == b"P5"
        largura, altura = map(int, f.readline().split())
        f.readline()
        dados = f.read()
    assert len(dados) == largura * altura
    return largura, altura, dados


def grave_npy(caminho, linhas, m, n):
    cabecalho = "{'descr': '<i4', 'fortran_order': False, 'shape': (%d, %d), }" % (m, n)
    cabecalho += " " * (63 - (len(cabecalho) + 10) % 64) + "\n"
    with open(caminho, "wb") as o:
        o.write(b"\x93NUMPY\x01\x00" + struct.pack("<H", len(cabecalho)) + cabecalho.encode())
        for linha in linhas:
            o.write(struct.pack("<%di" % n, *linha))


def reduzida(largura, altura, dados, s):
    for bi in range(altura // s):
        contas = [[0] * 4 for _ in range(largura // s)]
        for i in range(bi * s, bi * s + s):
            linha = dados[i * largura:(i + 1) * largura]
            for j in range(largura // s * s):
                contas[j // s][linha[j] // 85] += 1
        yield [max(range(4), key=lambda v: k[v]) for k in contas]


def main():
    largura, altura, dados = leia_pgm(sys.argv[1])
    destino = sys.argv[2]
    c = min(1024, largura, altura)
    grave_npy(destino + "/recorte.npy",
              ([dados[i * largura + j] // 85 for j in range(c)] for i in range(c)), c, c)
    s = max(1, min(largura, altura) // 1024)
    grave_npy(destino + "/reduzida.npy", reduzida(largura, altura, dados, s), altura // s,
              largura // s)


main()
