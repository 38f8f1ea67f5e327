#!/usr/bin/python3
"""Writes the deck of the unsteady channel benchmark of a cylinder at Re 100
(2D-2): cylinder D 0.1 at (0.2, 0.2) in a 2.2 x 0.41 channel, parabolic
inflow of mean 1 (1.5 at the centre), nu 1e-3 (rho 1), nine-node elements.

    /usr/bin/python3 bench/cylinder_2d2.py OUT.dat [--nstac 2] [--h 0.025]
        [--hc 0.005] [--steps-per-period 100] [--periods 6] [--onset 6]

The run: an onset period of larger steps (DT 0.01 up to t = ONSET) in which
a short turn of the cylinder (surface speed 0.5 over 0.5 <= t <= 1.5)
breaks the symmetry, so the wake sheds within a few time units, then the
measured period of PERIODS shedding periods (T ~ 0.3315) at
STEPS-PER-PERIOD steps a period. The inflow ramps up over 0 <= t <= 0.5.
The nodes of the cylinder go to OUT.cyl (one a line), which the force
reader (bench/cylinder_forces.cpp) sums the wall forces over.
The coefficients: cD = 2 Fx / (rho U^2 D) = 20 Fx, cL = 20 Fy (U = 1).
"""

import argparse
import math

import gmsh

L, H, XC, YC, R = 2.2, 0.41, 0.2, 0.2, 0.05
UMAX = 1.5
PERIOD = 0.3315


def mesh(h, hc):
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.model.add("cyl")
    geo = gmsh.model.geo
    p = [geo.addPoint(x, y, 0) for x, y in ((0, 0), (L, 0), (L, H), (0, H))]
    outer = [geo.addLine(p[i], p[(i + 1) % 4]) for i in range(4)]
    c0 = geo.addPoint(XC, YC, 0)
    q = [geo.addPoint(XC + R * math.cos(k * math.pi / 2), YC + R * math.sin(k * math.pi / 2), 0)
         for k in range(4)]
    circle = [geo.addCircleArc(q[k], c0, q[(k + 1) % 4]) for k in range(4)]
    geo.addPlaneSurface([geo.addCurveLoop(outer), geo.addCurveLoop(circle)])
    geo.synchronize()
    f = gmsh.model.mesh.field
    d = f.add("Distance")
    f.setNumbers(d, "EdgesList", circle)
    f.setNumber(d, "NumPointsPerCurve", 200)
    t = f.add("Threshold")
    f.setNumber(t, "InField", d)
    f.setNumber(t, "SizeMin", hc)
    f.setNumber(t, "SizeMax", h)
    f.setNumber(t, "DistMin", 0.01)
    f.setNumber(t, "DistMax", 0.25)
    f.setAsBackgroundMesh(t)
    gmsh.option.setNumber("Mesh.MeshSizeExtendFromBoundary", 0)
    gmsh.option.setNumber("Mesh.MeshSizeFromPoints", 0)
    gmsh.option.setNumber("Mesh.Algorithm", 6)
    gmsh.option.setNumber("Mesh.RecombineAll", 1)
    gmsh.option.setNumber("Mesh.RecombinationAlgorithm", 1)
    gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 0)
    gmsh.model.mesh.generate(2)
    gmsh.model.mesh.setOrder(2)
    tags, xyz, _ = gmsh.model.mesh.getNodes()
    coords = {int(t): (xyz[3 * i], xyz[3 * i + 1]) for i, t in enumerate(tags)}
    etypes, _, enodes = gmsh.model.mesh.getElements(2)
    quads = []
    for et, nodes in zip(etypes, enodes):
        name, _, _, n, _, _ = gmsh.model.mesh.getElementProperties(et)
        if n != 9:
            raise SystemExit("element type %s left after recombination" % name)
        quads += [[int(v) for v in nodes[9 * k:9 * k + 9]] for k in range(len(nodes) // 9)]
    gmsh.finalize()
    return coords, quads


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--nstac", type=int, default=2)
    ap.add_argument("--h", type=float, default=0.025)
    ap.add_argument("--hc", type=float, default=0.005)
    ap.add_argument("--steps-per-period", type=int, default=100)
    ap.add_argument("--periods", type=float, default=6.0)
    ap.add_argument("--onset", type=float, default=6.0)
    ap.add_argument("--onset-dt", type=float, default=0.01)
    a = ap.parse_args()

    coords, quads = mesh(a.h, a.hc)
    # Renumber the nodes 1..NP in the order of x, so the profile stays narrow.
    used = {v for q in quads for v in q}
    order = sorted(used, key=lambda t: (coords[t][0], coords[t][1]))
    num = {t: i + 1 for i, t in enumerate(order)}
    corner = set()
    for q in quads:
        corner.update(q[:4])
    # Counter-clockwise corners (positive area); gmsh's quad9 is corners
    # 1-4, mid-sides 12, 23, 34, 41, centre, as the element card wants.
    rows = []
    for q in quads:
        (x1, y1), (x2, y2), (x3, y3) = coords[q[0]], coords[q[1]], coords[q[2]]
        if (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1) < 0:
            q = [q[0], q[3], q[2], q[1], q[7], q[6], q[5], q[4], q[8]]
        rows.append([num[v] for v in q])

    eps = 1e-9
    dt = PERIOD / a.steps_per_period
    n_onset = int(round(a.onset / a.onset_dt))
    n_meas = int(round(a.periods * a.steps_per_period))
    cyl = []
    lines = []
    rec = []
    for t in order:
        x, y = coords[t]
        n = num[t]
        on_cyl = abs(math.hypot(x - XC, y - YC) - R) < 1e-6
        wall = y < eps or y > H - eps or on_cyl
        inlet = x < eps
        fixed_uv = wall or inlet
        c = [1 if fixed_uv else 0, 1 if fixed_uv else 0, 1, 0 if t in corner else 1, 1]
        lines.append("%d %d %d %d %d %d %.17g %.17g 0" % (n, c[0], c[1], c[2], c[3], c[4], x, y))
        if on_cyl:
            cyl.append(n)
            # The turn that breaks the symmetry (time function 2).
            rec.append("%d 1 2 %.17g" % (n, -0.5 * (y - YC) / R))
            rec.append("%d 2 2 %.17g" % (n, 0.5 * (x - XC) / R))
        elif inlet and not wall:
            rec.append("%d 1 1 %.17g" % (n, 4.0 * UMAX * y * (H - y) / (H * H)))

    d = []
    d.append("CYLINDER IN A CHANNEL, RE 100 (2D-2), NSTAC %d" % a.nstac)
    d.append("%5d" % 2)
    d.append("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d" % (len(order), 1, 1, a.nstac, 2, 99999, 1, 0, 0, 0))
    d.append("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d" % (0, 0, 0, 30, "", 1e-6, 1, 1, 0, 0, 1))
    d.append("%5d%5d" % (1, 0))
    d.append("%5d%10.3E" % (n_onset, a.onset_dt))
    d.append("%5d%10s" % (n_meas, ("%.7f" % dt)[:10]))
    d += lines
    d.append("%5d%10d%5d%5d" % (2, len(rows), 0, 0))
    d.append("%5d%5d%5d%10.3E" % (1, 1, 9, 0.0))
    for e, r in enumerate(rows, 1):
        d.append("%10d%10d%10d%10d%10d%10d" % (e, r[0], r[1], r[2], r[3], 1))
        d.append("%5d%5d%5d%5d%5d" % tuple(r[4:9]))
    d.append("%10.4f%5d" % (1.0, 0))
    d.append("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E" % (0, 0, 0, 1e-3, 0, 0))
    d.append("%5d%10d%5d" % (len(rec), 0, 0))
    d += rec
    d.append("%10.3f%10.3f%10.3f%10.3f%10.3f" % (0, 0, 0, 0, 0))
    tf1 = [(0.0, 0.0), (0.5, 1.0), (1.0e6, 1.0)]
    tf2 = [(0.0, 0.0), (0.5, 0.0), (0.75, 1.0), (1.25, 1.0), (1.5, 0.0), (1.0e6, 0.0)]
    d.append("%5d%5d" % (2, max(len(tf1), len(tf2))))
    for k, f in ((1, tf1), (2, tf2)):
        d.append("%5d%5d" % (k, len(f)))
        d += ["%10.3E%10.3E" % p for p in f]
    d.append("STOP")
    with open(a.out, "w") as fh:
        fh.write("\n".join(d) + "\n")
    with open(a.out[:-4] + ".cyl" if a.out.endswith(".dat") else a.out + ".cyl", "w") as fh:
        fh.write("\n".join(str(n) for n in cyl) + "\n")
    print("%d nodes, %d elements, %d on the cylinder, DT %.7f, %d + %d steps"
          % (len(order), len(rows), len(cyl), dt, n_onset, n_meas))


if __name__ == "__main__":
    main()
