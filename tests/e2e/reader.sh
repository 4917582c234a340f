#!/usr/bin/env bash
# A large board read from a regular file (mapped, on threads) and through a pipe (one character
# at a time): the same output, messages and status, on seeded random texts with odd whitespace,
# comments, wide and negative values, and one fault anywhere (so at the threads' seams too).
set -uo pipefail
bin=$1
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

gere() { # seed > text
  python3 - "$1" <<'PY'
import random, sys
r = random.Random(int(sys.argv[1]))
m, n = r.randint(129, 260), r.randint(100, 260)
out = [f"# semente {sys.argv[1]}\n{m} {n}"]
falha = r.choice(["", "", "x", "+5", "1.5", "99999999999", "fora", "ordem", "-1 lixo", "sem -1",
                  "corte", "soma", "duas linhas", "\v"])
em = r.randint(0, m * n // 3)
k = 0
for i in range(m):
    for j in range(n):
        if r.random() < 0.4:
            continue
        v = r.choice([r.randint(-2**31, 2**31 - 1), r.randint(-9, 9), r.randint(0, 7), -1])
        if falha != "soma" and v > 2**31 // (m * n):
            v = -v
        t = [str(i), str(j), str(v)]
        k += 1
        if k == em and falha:
            if falha == "fora":
                t[1] = str(n + 1)
            elif falha == "ordem":
                t[0] = "0"
            elif falha == "duas linhas":
                t[1] = "\n" + t[1]
            elif falha in ("-1 lixo", "sem -1", "corte"):
                t = [falha]
            elif falha != "soma":
                t[r.randint(0, 2)] = falha
        sep = r.choice([" "] * 8 + ["\t", "  "])
        fim = r.choice(["\n"] * 12 + ["\r\n", " # nota\n", "\n# linha\n", "\n\n"])
        out.append(fim + sep.join(t))
txt = "".join(out)
if "sem -1" in txt:
    txt = txt.split("sem -1")[0]
elif "corte" in txt:
    txt = txt.split("corte")[0] + "0 1"
else:
    txt += "\n-1\n"
sys.stdout.write(txt)
PY
}

for semente in $(seq 1 40); do
  gere "$semente" >"$dir/t"
  linhas=$(((semente * 7) % 16 + 1))
  AREIA_LINHAS_DE_EXECUCAO=$linhas "$bin" -s -l 0 <"$dir/t" >"$dir/a.out" 2>"$dir/a.err"
  sa=$?
  { cat "$dir/t" || true; } | AREIA_LINHAS_DE_EXECUCAO=$linhas "$bin" -s -l 0 >"$dir/b.out" 2>"$dir/b.err"
  sb=$?
  diferencas=$(cmp "$dir/a.out" "$dir/b.out" 2>&1; cmp "$dir/a.err" "$dir/b.err" 2>&1)
  confira "semente $semente ($linhas linhas de execucao): status $sa e $sb $diferencas" \
    test "$sa,$diferencas" = "$sb,"
done

# Read from a file given by name too, and past a header of comments.
gere 41 >"$dir/t"
{ printf '# um tabuleiro\n#\n'; cat "$dir/t"; } >"$dir/u"
"$bin" -j -l 3 "$dir/u" >"$dir/a.out" 2>&1
{ cat "$dir/u" || true; } | "$bin" -j -l 3 >"$dir/b.out" 2>&1
sed -i 's/^{"arquivo":"[^"]*",/{/' "$dir/a.out"
confira "arquivo pelo nome" cmp -s "$dir/a.out" "$dir/b.out"
termine
