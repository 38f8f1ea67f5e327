#!/usr/bin/python3
"""The figures of a cylinder run (bench/cylinder_2d2.py, bench/cylinder_forces.cpp):

    /usr/bin/python3 bench/cylinder_2d2_figures.py forces.txt [--from 8.0] [--to T] [--periods 3]

Over the steps after --from (the measured period of the deck; up to --to), the last
--periods periods of the lift: the Strouhal number St = f D / U from the
lift's upward zero crossings, the largest drag and lift coefficients
cD = 20 Fx, cL = 20 Fy (rho 1, U 1, D 0.1), and the mean seconds a step.
"""

import argparse


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("forces")
    ap.add_argument("--from", dest="start", type=float, default=8.0)
    ap.add_argument("--to", dest="end", type=float, default=1e30)
    ap.add_argument("--periods", type=int, default=3)
    a = ap.parse_args()
    rows = [[float(v) for v in l.split()] for l in open(a.forces) if l.strip()]
    rows = [r for r in rows if a.start + 1e-9 < r[1] <= a.end]
    t = [r[1] for r in rows]
    cl = [20.0 * r[3] for r in rows]
    up = [t[i] - cl[i] * (t[i + 1] - t[i]) / (cl[i + 1] - cl[i])
          for i in range(len(t) - 1) if cl[i] < 0.0 <= cl[i + 1]]
    if len(up) < 2:
        raise SystemExit("fewer than two upward crossings of the lift after t = %g" % a.start)
    up = up[-(a.periods + 1):]
    period = (up[-1] - up[0]) / (len(up) - 1)
    window = [r for r in rows if up[0] <= r[1] <= up[-1]]
    print("steps %d (t %.4f .. %.4f), %d periods measured from t = %.4f" %
          (len(rows), t[0], t[-1], len(up) - 1, up[0]))
    print("St %.4f  cD max %.4f  cL max %.4f  (period %.5f)" %
          (0.1 / period, max(20.0 * r[2] for r in window), max(20.0 * r[3] for r in window), period))
    print("seconds a step %.3f (mean over the measured steps)" % (sum(r[4] for r in rows) / len(rows)))


if __name__ == "__main__":
    main()
