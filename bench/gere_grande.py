#!/usr/bin/env python3
"""A large board for bench/grande: values 0 to 7 (numpy's generator, SEMENTE), the corner
(0, 0) at -2,000,000,000 so that it never topples and the run never ends as infinite.
    bench/gere_grande.py M N [SEMENTE] > arquivo
"""
import sys

import numpy as np

m, n = int(sys.argv[1]), int(sys.argv[2])
r = np.random.default_rng(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
v = r.integers(0, 8, size=(m, n), dtype=np.int64)
v[0, 0] = -2000000000
i, j = np.indices((m, n))
trios = np.stack([i.ravel(), j.ravel(), v.ravel()], axis=1)
out = sys.stdout
out.write(f"{m} {n}\n")
np.savetxt(out, trios, fmt="%d")
out.write("-1\n")
