"""Decodes the program's PNG frames and GIF with Pillow, an independent decoder, and compares
every pixel with a reference: the PGM frames of the same run (gray scales) or the values of the
tables it printed (colour scale).

  check_images.py png PGM_DIR PNG_DIR ZOOM          PNG frames against PGM frames
  check_images.py pgm PGM_DIR ZOOMED_DIR ZOOM       zoomed PGM frames against plain ones
  check_images.py cores STDOUT PNG_DIR ZOOM         colour PNG frames against the tables
  check_images.py gif PGM_DIR GIF ZOOM DELAY        a gray GIF against PGM frames
  check_images.py gifcores STDOUT GIF ZOOM DELAY    a colour GIF against the tables
"""
import glob
import os
import re
import sys

from PIL import Image, ImageSequence

# The documented colours of -e cores: 0, 1, 2, 3 or more grains, then below 0.
PALETA = [(0x44, 0x01, 0x54), (0x31, 0x68, 0x8E), (0x35, 0xB7, 0x79), (0xFD, 0xE7, 0x25),
          (0xE4, 0x1A, 0x1C)]


def classe(v):
    return 4 if v < 0 else min(v, 3)


def leia_pgm(caminho):
    tokens = open(caminho).read().split()
    assert tokens[0] == "P2", caminho
    n, m = int(tokens[1]), int(tokens[2])
    valores = list(map(int, tokens[4:]))
    assert len(valores) == m * n, caminho
    return [valores[i * n:(i + 1) * n] for i in range(m)]


def quadros(dir_, ext):
    nomes = sorted(glob.glob(os.path.join(dir_, "img*." + ext)))
    return {os.path.basename(p)[3:-4]: p for p in nomes}


def tabelas(saida):
    """The board of every instant shown, in order, from the text tables."""
    linhas = open(saida).read().split("\n")
    resultado = []
    k = 0
    while k < len(linhas):
        if re.fullmatch(r"Instante \d+:", linhas[k]):
            k += 3  # the heading, the column numbers, the first rule
            tab = []
            while k < len(linhas) and "|" in linhas[k]:
                tab.append([int(c) for c in linhas[k].split("|")[1:-1]])
                k += 2
            resultado.append(tab)
        elif linhas[k].startswith("Tabuleiro "):
            break
        else:
            k += 1
    return resultado


def amplie(tab, z):
    return [[v for v in linha for _ in range(z)] for linha in tab for _ in range(z)]


def confira(imagem, esperado, nome):
    altura, largura = len(esperado), len(esperado[0])
    assert imagem.size == (largura, altura), f"{nome}: {imagem.size} != {(largura, altura)}"
    dados = list(imagem.getdata())
    plano = [p for linha in esperado for p in linha]
    for k, (a, b) in enumerate(zip(dados, plano)):
        assert a == b, f"{nome}: pixel {k % largura},{k // largura}: {a} != {b}"


def png_contra_pgm(pgm_dir, png_dir, z):
    a, b = quadros(pgm_dir, "pgm"), quadros(png_dir, "png")
    assert a.keys() == b.keys() and a, f"{sorted(a)} != {sorted(b)}"
    for k in a:
        im = Image.open(b[k])
        assert im.mode == "L", f"{b[k]}: {im.mode}"
        confira(im, amplie(leia_pgm(a[k]), z), b[k])
    return len(a)


def pgm_contra_pgm(pgm_dir, z_dir, z):
    a, b = quadros(pgm_dir, "pgm"), quadros(z_dir, "pgm")
    assert a.keys() == b.keys() and a
    for k in a:
        esperado = amplie(leia_pgm(a[k]), z)
        assert leia_pgm(b[k]) == esperado, b[k]
    return len(a)


def cores_contra_tabelas(saida, png_dir, z):
    tabs, b = tabelas(saida), quadros(png_dir, "png")
    assert len(tabs) == len(b) and b, f"{len(tabs)} tabelas, {len(b)} quadros"
    for tab, k in zip(tabs, sorted(b)):
        im = Image.open(b[k])
        assert im.mode == "P", f"{b[k]}: {im.mode}"
        esperado = [[PALETA[classe(v)] for v in linha] for linha in tab]
        confira(im.convert("RGB"), amplie(esperado, z), b[k])
    return len(b)


def gif(caminho, esperados, atraso):
    im = Image.open(caminho)
    assert im.info.get("loop") == 0, "o GIF nao repete"
    lidos = [q.copy() for q in ImageSequence.Iterator(im)]
    assert len(lidos) == len(esperados), f"{len(lidos)} quadros, {len(esperados)} esperados"
    for k, (q, esperado) in enumerate(zip(lidos, esperados)):
        assert q.info.get("duration") == atraso * 10, f"quadro {k}: {q.info.get('duration')} ms"
        confira(q.convert("RGB"), esperado, f"{caminho} quadro {k}")
    return len(lidos)


def main(args):
    modo = args[0]
    if modo == "png":
        total = png_contra_pgm(args[1], args[2], int(args[3]))
    elif modo == "pgm":
        total = pgm_contra_pgm(args[1], args[2], int(args[3]))
    elif modo == "cores":
        total = cores_contra_tabelas(args[1], args[2], int(args[3]))
    elif modo == "gif":
        z = int(args[3])
        a = quadros(args[1], "pgm")
        esperados = [amplie([[(g, g, g) for g in l] for l in leia_pgm(a[k])], z) for k in sorted(a)]
        total = gif(args[2], esperados, int(args[4]))
    elif modo == "gifcores":
        z = int(args[3])
        esperados = [amplie([[PALETA[classe(v)] for v in l] for l in t], z) for t in tabelas(args[1])]
        total = gif(args[2], esperados, int(args[4]))
    else:
        sys.exit(f"modo desconhecido: {modo}")
    print(f"{modo}: {total} quadros iguais")


if __name__ == "__main__":
    main(sys.argv[1:])
