"""The three texts that describe the options keep to the program: every option of the manual's
OPTIONS is in --help and in the README's table of options, with the same short and long names,
and the reverse; every range of values that an option's paragraph gives, in any of the three,
is the one the program takes (read from its own usage message, then tried at both ends and
past them); and the input's limits (the board's sides, a cell's row and column, the grains'
sum) are the program's wherever the three state them.

  docs.py BIN README MANUAL
"""
import re
import subprocess
import sys

NOME = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")
FAIXA = re.compile(r"(-?\d[\d,]*) (?:a|to) (2\^64 - 1|\d[\d,]*)")
PARTES = re.compile(r"<= [Nn] <= (\d+)")

# An option whose value has a range: a value out of it, the arguments and input that let a
# value in it run at once.
SONDAS = {
    "--a-cada": ("x", ["-r", "-s"], "1 1 -1"),
    "--desde": ("x", ["-r", "-s"], "1 1 -1"),
    "--limite": ("x", ["-r", "-s"], "1 1 -1"),
    "--ampliacao": ("0", ["-r", "-s"], "1 1 -1"),
    "--atraso": ("x", ["-r", "-s", "-g", "/dev/null"], "1 1 -1"),
    "--primeiro": ("0", ["-L", "-j"], "1 1 -1"),
    "--parte": ("0/1", ["-L", "-j"], "1 1 -1"),
    "--gotas": ("x", ["-j"], "3 3 -1"),
    "--onde": ("x", ["-j", "-G", "1"], "1 1 -1"),
    "--semente": ("x", ["-j", "-G", "1"], "1 1 -1"),
}


def rode(binario, args, entrada="1 1 -1"):
    r = subprocess.run([binario] + args, input=entrada.encode(), capture_output=True, timeout=60)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def nomes(texto):
    return frozenset(NOME.findall(texto))


def numero(texto):
    return 2**64 - 1 if texto == "2^64 - 1" else int(texto.replace(",", ""))


def faixas(texto):
    achadas = {(numero(a), numero(b)) for a, b in FAIXA.findall(texto)}
    return achadas | {(1, int(n)) for n in PARTES.findall(texto)}


def manual(caminho):
    return subprocess.run(["groff", "-man", "-Tascii", "-rLL=2000n", "-P-cbou", caminho],
                          check=True, capture_output=True, text=True).stdout


def secao(texto, nome):
    m = re.search(r"^%s\n(.*?)(?=^[A-Z])" % nome, texto, re.S | re.M)
    return m.group(1) if m else ""


def opcoes_do_manual(texto):
    """Each option's names and its paragraph, from the tags of OPTIONS."""
    opcoes = {}
    atual = None
    for linha in secao(texto, "OPTIONS").splitlines():
        if re.match(r"^ {7}-", linha):
            atual = nomes(linha)
            opcoes[atual] = ""
        elif atual is not None:
            opcoes[atual] += " " + linha.strip()
    return opcoes


def opcoes_da_ajuda(texto):
    opcoes = {}
    atual = None
    for linha in texto.splitlines():
        m = re.match(r"^ {2,6}(-\S.*?)(?: {2,}(.*))?$", linha)
        if m and not linha.startswith(" " * 24):
            atual = nomes(m.group(1))
            opcoes[atual] = m.group(2) or ""
        elif atual is not None and linha.startswith(" " * 24):
            opcoes[atual] += " " + linha.strip()
        else:
            atual = None
    return opcoes


def opcoes_do_readme(texto):
    """The rows of the table of options, under its heading row, up to its end."""
    opcoes = {}
    tabela = texto.split("| option | what it does |", 1)[-1].split("\n\n", 1)[0]
    for linha in tabela.splitlines():
        m = re.match(r"^\| (`-[^|]*) \| (.*) \|$", linha)
        if m:
            opcoes[frozenset(n.split("=")[0] for n in NOME.findall(m.group(1)))] = m.group(2)
    return opcoes


def faixa_do_programa(binario, opcao, falhas):
    ruim, args, entrada = SONDAS[opcao]
    rc, _, err = rode(binario, args + ["%s=%s" % (opcao, ruim)], entrada)
    if "compilada sem GIF" in err:
        return None
    m = re.search(r"de (\d+) a (\d+)\)", err) or re.search(r"1 <= K <= N <= (\d+)", err)
    if rc != 2 or not m:
        falhas.append("%s=%s: sem a faixa na mensagem: %r" % (opcao, ruim, err))
        return None
    lo, hi = (int(m.group(1)), int(m.group(2))) if m.lastindex == 2 else (1, int(m.group(1)))
    dentro = {"--onde": "%d,%d", "--parte": "%d/%d"}.get(opcao, "%d")
    for v, aceito in ((lo, True), (hi, True), (lo - 1, False), (hi + 1, False)):
        valor = dentro % ((v, v) if dentro.count("%d") == 2 else (v,))
        if opcao == "--parte" and v == hi + 1:
            valor = "1/%d" % v
        rc, _, err = rode(binario, args + ["%s=%s" % (opcao, valor)], entrada)
        if (rc != 2) != aceito:
            falhas.append("%s=%s: status %d (%s): %s" % (opcao, valor, rc,
                                                          "aceito" if aceito else "recusado", err))
    return lo, hi


def confira_opcoes(binario, docs, falhas):
    man, ajuda, readme = docs
    for nome, outro in (("--help", ajuda), ("README", readme)):
        for o in sorted(set(man) - set(outro), key=sorted):
            falhas.append("%s no manual, nao em %s" % (", ".join(sorted(o)), nome))
        for o in sorted(set(outro) - set(man), key=sorted):
            falhas.append("%s em %s, nao no manual" % (", ".join(sorted(o)), nome))
    for opcao in SONDAS:
        faixa = faixa_do_programa(binario, opcao, falhas)
        if faixa is None:
            continue
        for nome, texto in zip(("manual", "--help", "README"), docs):
            for o, paragrafo in texto.items():
                achadas = faixas(paragrafo)
                if opcao in o and achadas and faixa not in achadas:
                    falhas.append("%s: %s da %s, o programa %s" % (nome, opcao, achadas, faixa))


def confira_entrada(binario, ajuda, man, readme, falhas):
    _, _, err = rode(binario, ["-r", "-s"], "0 5 -1")
    lados = int(re.search(r"linhas e colunas vao de 1 a (\d+)", err).group(1))
    rc, _, _ = rode(binario, ["-j"], "%d 1 -1" % lados)
    rc2, _, _ = rode(binario, ["-j"], "%d 1 -1" % (lados + 1))
    if (rc, rc2) != (0, 1):
        falhas.append("lado de %d: status %d, de %d: status %d" % (lados, rc, lados + 1, rc2))
    _, _, err = rode(binario, ["-r", "-s"], "2 2 5000 0 1 -1")
    casa = int(re.search(r"linha e coluna vao de 0 a (\d+)\)", err).group(1))
    _, _, err = rode(binario, ["-r", "-s"], "1 2 0 0 2147483647 0 1 1 -1")
    soma = int(re.search(r"acima do limite de (\d+)", err).group(1))
    entrada = secao(man, "INPUT")
    esperados = [
        ("--help", ajuda, "linhas e colunas (1 a %d)" % lados),
        ("manual", secao(man, "DESCRIPTION"), "up to %d x %d cells" % (lados, lados)),
        ("manual", entrada, "each from 1 to %d" % lados),
        ("manual", entrada, "(0 to %d, or to m-1" % casa),
        ("manual", entrada, "add up to at most %d" % soma),
        ("README", readme, "up to {0:,} x {0:,} cells".format(lados)),
        ("README", readme, "each from 1 to %d" % lados),
        ("README", readme, "(0 to %d on a board of up to %d x %d" % (casa, casa + 1, casa + 1)),
        ("README", readme, "add up to at most %d" % soma),
    ]
    for nome, texto, frase in esperados:
        if frase not in re.sub(r"\s+", " ", texto):
            falhas.append("%s nao diz %r" % (nome, frase))


def main(binario, caminho_readme, caminho_manual):
    falhas = []
    man = manual(caminho_manual)
    ajuda = rode(binario, ["--help"])[1]
    readme = open(caminho_readme).read()
    docs = (opcoes_do_manual(man), opcoes_da_ajuda(ajuda), opcoes_do_readme(readme))
    if len(docs[0]) < 20:
        falhas.append("o manual tem so %d opcoes" % len(docs[0]))
    confira_opcoes(binario, docs, falhas)
    confira_entrada(binario, ajuda, man, readme, falhas)
    for f in falhas:
        print("FALHA:", f)
    print("%d opcoes; %d falhas" % (len(docs[0]), len(falhas)))
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
