"""Every message the program can print on standard error, taken from the source (each avise
format string, and the usage hint), must appear in the manual page: each literal piece between
its conversions is looked for in the page as groff renders it, on lines too long to wrap.

  messages.py SRC_DIR MANUAL
"""
import pathlib
import re
import subprocess
import sys

CHAMADA = re.compile(r'\bavise\(\s*[^,]+,\s*((?:"(?:[^"\\]|\\.)*"\s*)+)')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
CONVERSAO = re.compile(r"%[-+ #0]*[0-9*]*(?:\.[0-9*]+)?(?:hh|h|ll|l|z|j|t)?[diouxXcsfeEgGp%]")


def mensagens(src):
    for arquivo in sorted(pathlib.Path(src).rglob("*.cpp")):
        texto = arquivo.read_text()
        for m in CHAMADA.finditer(texto):
            formato = "".join(LITERAL.findall(m.group(1)))
            yield arquivo.name, formato.encode().decode("unicode_escape")
    yield "options.cpp", "Tente 'areia --ajuda' para mais informacoes."


def pagina(manual):
    saida = subprocess.run(["groff", "-man", "-Tascii", "-rLL=2000n", "-P-cbou", manual],
                           check=True, capture_output=True, text=True).stdout
    return re.sub(r"\s+", " ", saida)


def main(src, manual):
    texto = pagina(manual)
    faltam = []
    total = 0
    for arquivo, formato in mensagens(src):
        total += 1
        for pedaco in CONVERSAO.split(formato):
            pedaco = re.sub(r"\s+", " ", pedaco).strip()
            if len(pedaco) >= 3 and pedaco not in texto:
                faltam.append(f"{arquivo}: {formato!r}: falta {pedaco!r}")
    for f in faltam:
        print("FALHA:", f)
    print(f"{total - len(set(f.split(': falta')[0] for f in faltam))} passed, "
          f"{len(set(f.split(': falta')[0] for f in faltam))} failed")
    return 1 if faltam else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
