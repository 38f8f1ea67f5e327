#!/usr/bin/python3
"""The stenosed vessel example, from its .geo to the figures a user checks.

    vessel.py --golt GOLT --golt-gmsh GOLT_GMSH [--dir DIR] [--h H] [--steps N] [--cycles C]
              [--flow-rate Q] [--curved-cells]

In DIR (default build/vessel): meshes vessel.geo into 10-node tetrahedra of
size H (0.12 cm) with gmsh's Python API, writes the case file vessel.toml
there (C cycles of N steps of 1/N s; default 3 cycles of 40), writes the
deck with golt-gmsh, runs golt with --outlets and --wall-shear-indices over
the last cycle (a flow rate Q in place of the case's 1.4 cm3/s for a slower
flow on a coarse mesh). The cells have straight edges (their edge nodes at
the middle of each edge), or with --curved-cells edge nodes on the wall:
the outlet's pressure, some 1e5 dyn/cm2, stands on the whole vessel, and
golt balances it on either (its pressure coupling of curved 10-node cells
takes a rule exact for it). It prints, for each
printed step, the flow rate through the inlet and the outlet (integrated
over their 6-node faces from the step's VTK file), the set flow rate (the
case's flow rate times the time function) and the pressure drop (the mean
pressure of the inlet less that of the outlet); then the RCR outlet's flow
and pressure at each step of the last cycle (golt's vessel.outlets.csv),
its diastolic, systolic and mean pressure, and the wall shear indices'
range. It plots the outlet's P(t) and Q(t) over the run to
vessel.outlet.png with matplotlib (Debian's python3-matplotlib; without it
the plot is left out, and the script says so). Standard library, gmsh and
matplotlib only.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
A, B, L, Z0, Z1, SMIN = 0.3, 0.2, 4.0, 1.2, 2.8, 0.7   # as vessel.geo
RHO, MU = 1.06, 0.035                                  # as vessel.toml
MMHG = 1333.22                                         # dyn/cm2

# 6-point rule of degree 4 on the reference triangle (weights sum to 1/2).
_GA, _GB = 0.445948490915965, 0.091576213509771
_WA, _WB = 0.223381589678011 / 2, 0.109951743655322 / 2
GAUSS = [(_GA, _GA, _WA), (1 - 2 * _GA, _GA, _WA), (_GA, 1 - 2 * _GA, _WA),
         (_GB, _GB, _WB), (1 - 2 * _GB, _GB, _WB), (_GB, 1 - 2 * _GB, _WB)]


def shape6(r, s):
    """gmsh's 6-node triangle: corners 0, 1, 2, mid-sides 01, 12, 20; values and d/dr, d/ds."""
    t = 1 - r - s
    n = [t * (2 * t - 1), r * (2 * r - 1), s * (2 * s - 1), 4 * t * r, 4 * r * s, 4 * s * t]
    dr = [1 - 4 * t, 4 * r - 1, 0, 4 * (t - r), 4 * s, -4 * s]
    ds = [1 - 4 * t, 0, 4 * s - 1, -4 * r, 4 * r, 4 * (t - s)]
    return n, dr, ds


def run(cmd, cwd, log):
    with open(os.path.join(cwd, log), "w") as out:
        status = subprocess.call(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT)
    if status != 0:
        with open(os.path.join(cwd, log)) as f:
            sys.stderr.write("".join(f.readlines()[-15:]))
        sys.exit("%s stopped with status %d (see %s)" % (cmd[0], status, os.path.join(cwd, log)))
    with open(os.path.join(cwd, log)) as f:
        return f.read()


def make_mesh(h, straight, msh):
    import gmsh
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    gmsh.open(os.path.join(HERE, "vessel.geo"))
    gmsh.option.setNumber("Mesh.MeshSizeMax", h)
    gmsh.option.setNumber("Mesh.MeshSizeMin", h / 3)
    if straight:
        gmsh.option.setNumber("Mesh.SecondOrderLinear", 1)
    gmsh.model.mesh.generate(3)
    gmsh.write(msh)
    # golt-gmsh numbers the nodes the elements hold in the order of their
    # gmsh numbers (DECKS 12.1): the deck's node of each gmsh node.
    _, cells, vol = gmsh.model.mesh.getElements(3)
    tags = sorted(set(int(t) for block in vol for t in block))
    number = {t: i for i, t in enumerate(tags)}
    faces = {}
    for dim, grp in gmsh.model.getPhysicalGroups(2):
        name = gmsh.model.getPhysicalName(dim, grp)
        tri = []
        for ent in gmsh.model.getEntitiesForPhysicalGroup(dim, grp):
            types, _, nodes = gmsh.model.mesh.getElements(2, ent)
            for ty, block in zip(types, nodes):
                block = [number[int(t)] for t in block]
                tri += [block[i:i + 6] for i in range(0, len(block), 6)]
        faces[name] = tri
    ntet = sum(len(b) for b in cells)
    gtags, gxyz, _ = gmsh.model.mesh.getNodes()
    xyz = [0.0] * (3 * len(tags))
    for k, t in enumerate(gtags):
        if int(t) in number:
            xyz[3 * number[int(t)]:3 * number[int(t)] + 3] = gxyz[3 * k:3 * k + 3]
    gmsh.finalize()
    return faces, xyz, ntet


def read_vtk(path, fields):
    """POINTS and the named point fields of a legacy ASCII VTK file."""
    with open(path) as f:
        tok = f.read().split("\n")
    out, i = {}, 0
    while i < len(tok):
        w = tok[i].split()
        if w and w[0] == "POINTS":
            n, vals, i = int(w[1]), [], i + 1
            while len(vals) < 3 * n:
                vals += [float(x) for x in tok[i].split()]
                i += 1
            out["POINTS"] = vals
            continue
        if w and w[0] in ("VECTORS", "SCALARS") and w[1] in fields:
            k = 3 if w[0] == "VECTORS" else 1
            i += 1 if k == 3 else 2
            vals = []
            while len(vals) < k * n:
                vals += [float(x) for x in tok[i].split()]
                i += 1
            out[w[1]] = vals
            continue
        i += 1
    return out


def face_integrals(faces, xyz, values):
    """(area, integral of values) over the 6-node faces, projected on the plane z = const."""
    area = total = 0.0
    for f in faces:
        for r, s, w in GAUSS:
            n, dr, ds = shape6(r, s)
            xr = sum(dr[j] * xyz[3 * f[j]] for j in range(6))
            yr = sum(dr[j] * xyz[3 * f[j] + 1] for j in range(6))
            xs = sum(ds[j] * xyz[3 * f[j]] for j in range(6))
            ys = sum(ds[j] * xyz[3 * f[j] + 1] for j in range(6))
            jac = abs(xr * ys - xs * yr) * w
            area += jac
            total += jac * sum(n[j] * values[f[j]] for j in range(6))
    return area, total


def time_function(points, t):
    for (t0, f0), (t1, f1) in zip(points, points[1:]):
        if t0 <= t <= t1:
            return f0 + (f1 - f0) * (t - t0) / (t1 - t0)
    return points[-1][1]


def write_case(steps, cycles, flow_rate, path):
    with open(os.path.join(HERE, "vessel.toml")) as f:
        text = f.read()
    text = re.sub(r"(?m)^NKORP = .*$", "NKORP = [%s]" % ", ".join([str(steps)] * cycles), text)
    text = re.sub(r"(?m)^DT = .*$", "DT = %r" % (1.0 / steps), text)
    if flow_rate is not None:
        text = re.sub(r"(?m)^flow_rate = .*$", "flow_rate = %r" % flow_rate, text)
    with open(path, "w") as f:
        f.write(text)
    q0 = float(re.search(r"(?m)^flow_rate = (.*)$", text).group(1))
    pts = json.loads(re.search(r"points = (\[.*?\]\])", text, re.S).group(1))
    return q0, pts


def read_outlets(path):
    """The outlet history golt --outlets wrote: rows of (step, time, Q1, P1, ...)."""
    with open(path) as f:
        header = f.readline().strip().split(",")
        rows = [[float(x) for x in line.split(",")] for line in f if line.strip()]
    return header, rows


def plot_outlet(rows, qset, t0, path):
    """P(t) and Q(t) of the outlet over the run, the last cycle shaded; False without matplotlib."""
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        return False
    t = [r[1] for r in rows]
    fig, (ax_p, ax_q) = plt.subplots(2, 1, sharex=True, figsize=(7.5, 6))
    ax_p.plot(t, [r[3] / MMHG for r in rows], color="tab:red")
    ax_p.set_ylabel("outlet pressure P (mmHg)")
    ax_p.set_title("Stenosed vessel: RCR outlet")
    ax_q.plot(t, [r[2] for r in rows], color="tab:blue", label="Q through the outlet")
    ax_q.plot(t, [qset(x) for x in t], color="black", linestyle=":", label="Q set at the inlet")
    ax_q.set_ylabel("flow rate Q (cm$^3$/s)")
    ax_q.set_xlabel("t (s)")
    ax_q.set_ylim(0, 1.35 * max(r[2] for r in rows))
    ax_q.legend(loc="upper right", ncol=2)
    for ax in (ax_p, ax_q):
        ax.axvspan(t0, t[-1], color="0.92", zorder=0)
        ax.grid(True, alpha=0.3)
    ax_p.text(t0 + 0.02, 0.05, "last cycle", transform=ax_p.get_xaxis_transform())
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)
    return True


def poiseuille_drop(q):
    """Poiseuille's drop of flow rate q along the vessel, section by section:
    dp/dz = 4 mu (a^2 + b^2) q / (pi a^3 b^3), the semi-axes scaled by s(z)."""
    g0 = 4 * MU * (A * A + B * B) * q / (math.pi * A ** 3 * B ** 3)
    n = 2000
    sten = sum((1 - (1 - SMIN) * (1 - math.cos(2 * math.pi * (i + 0.5) / n)) / 2) ** -4
               for i in range(n)) * (Z1 - Z0) / n
    return g0 * (L - (Z1 - Z0)), g0 * sten


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--golt", required=True)
    ap.add_argument("--golt-gmsh", required=True)
    ap.add_argument("--dir", default="build/vessel")
    ap.add_argument("--h", type=float, default=0.12)
    ap.add_argument("--steps", type=int, default=40)
    ap.add_argument("--cycles", type=int, default=3)
    ap.add_argument("--curved-cells", action="store_true",
                    help="the wall's cells curved to it (edge nodes on the wall)")
    ap.add_argument("--flow-rate", type=float, help="the inlet's flow rate before the waveform (the case's 1.4)")
    a = ap.parse_args()
    golt, golt_gmsh = os.path.abspath(a.golt), os.path.abspath(a.golt_gmsh)
    os.makedirs(a.dir, exist_ok=True)
    faces, mesh_xyz, ntet = make_mesh(a.h, not a.curved_cells, os.path.join(a.dir, "vessel.msh"))
    q0, pts = write_case(a.steps, a.cycles, a.flow_rate, os.path.join(a.dir, "vessel.toml"))
    summary = run([golt_gmsh, "vessel.toml"], a.dir, "golt-gmsh.txt")
    t0, t1 = a.cycles - 1, a.cycles
    console = run([golt, "--outlets", "--wall-shear-indices=%d:%d" % (t0, t1), "vessel.dat"], a.dir, "console.txt")
    print("Mesh: %d 10-node tetrahedra, %d nodes (h = %g cm); %d cycles of %d BDF2 steps"
          % (ntet, len(mesh_xyz) // 3, a.h, a.cycles, a.steps))
    for line in summary.splitlines():
        if line.startswith("group inlet") or line.startswith("outlet "):
            print("golt-gmsh: " + line)

    with open(os.path.join(a.dir, "vessel.vtk.series")) as f:
        series = json.load(f)["files"]
    print("\n      t     Q set   Q inlet  Q outlet   dp (dyn/cm2)")
    rows = []
    for entry in series:
        v = read_vtk(os.path.join(a.dir, entry["name"]), ("Velocities", "Pressures"))
        xyz, vel, p = v["POINTS"], v["Velocities"], v["Pressures"]
        if len(xyz) != len(mesh_xyz) or max(abs(x - y) for x, y in zip(xyz, mesh_xyz)) > 1e-6:
            sys.exit("%s: its points are not the mesh's nodes in golt-gmsh's order" % entry["name"])
        w = vel[2::3]
        _, qin = face_integrals(faces["inlet"], xyz, w)
        _, qout = face_integrals(faces["outlet"], xyz, w)
        ain, pin = face_integrals(faces["inlet"], xyz, p)
        aout, pout = face_integrals(faces["outlet"], xyz, p)
        t = entry["time"]
        qset = q0 * time_function(pts, t)
        rows.append((t, qset, qin, qout, pin / ain - pout / aout))
        print("%7.3f %9.5f %9.5f %9.5f %12.4f" % rows[-1])
    peak = max(r[1] for r in rows)
    print("\nMass: largest |Q inlet - Q set| %.2e, |Q outlet - Q inlet| %.2e of the peak flow %.4g cm3/s"
          % (max(abs(r[2] - r[1]) for r in rows) / peak, max(abs(r[3] - r[2]) for r in rows) / peak, peak))
    last = [r for r in rows if r[0] >= t0 - 1e-9]
    if len(last) >= 2:
        span = last[-1][0] - last[0][0]
        mean = lambda k: sum((x[k] + y[k]) * (y[0] - x[0]) / 2 for x, y in zip(last, last[1:])) / span
        qm, dpm = mean(2), mean(4)
        straight, sten = poiseuille_drop(qm)
        print("Last cycle: mean flow %.4f cm3/s, mean pressure drop %.3f dyn/cm2, from %.3f to %.3f"
              % (qm, dpm, min(r[4] for r in last), max(r[4] for r in last)))
        print("Poiseuille at the mean flow: %.3f dyn/cm2 (%.3f the straight parts, %.3f the stenosis)"
              % (straight + sten, straight, sten))
        print("Poiseuille wall shear of the mean flow in the straight parts: %.3f (ends of the major axis)"
              " to %.3f dyn/cm2 (of the minor axis)"
              % (4 * MU * qm / (math.pi * A * A * B), 4 * MU * qm / (math.pi * A * B * B)))
    header, hist = read_outlets(os.path.join(a.dir, "vessel.outlets.csv"))
    if header[:4] != ["step", "time", "Q1", "P1"]:
        sys.exit("vessel.outlets.csv: its header %s is not step,time,Q1,P1" % ",".join(header))
    cycle = [r for r in hist if r[1] > t0 + 1e-9]
    print("\nThe RCR outlet over the last cycle (vessel.outlets.csv):")
    print("      t  Q outlet   P (dyn/cm2)  P (mmHg)")
    for r in cycle:
        print("%7.3f %9.5f %13.1f %9.2f" % (r[1], r[2], r[3], r[3] / MMHG))
    if cycle:
        p = [r[3] / MMHG for r in cycle]
        span = cycle[-1][1] - t0
        prev = [r for r in hist if r[1] <= t0 + 1e-9]
        pts_mean = [(prev[-1] if prev else [0, t0, 0.0, 0.0])] + cycle
        pmean = sum((x[3] + y[3]) * (y[1] - x[1]) / 2 for x, y in zip(pts_mean, pts_mean[1:])) / span / MMHG
        print("Outlet pressure over the last cycle: %.1f / %.1f mmHg (diastolic / systolic), mean %.1f mmHg, pulse %.1f mmHg"
              % (min(p), max(p), pmean, max(p) - min(p)))
    png = os.path.join(a.dir, "vessel.outlet.png")
    if plot_outlet(hist, lambda t: q0 * time_function(pts, t), t0, png):
        print("Plot of the outlet's P(t) and Q(t): %s" % png)
    else:
        print("No plot: matplotlib is not installed (Debian's python3-matplotlib)")
    for line in console.splitlines():
        if "WALL SHEAR INDICES" in line:
            print("golt: " + line.strip())
    idx = read_vtk(os.path.join(a.dir, "vessel.wss.vtk"), ("TAWSS", "OSI"))
    wall = [i for i, x in enumerate(idx["TAWSS"]) if x > 0]
    if wall:
        print("Wall shear indices over t = %d..%d at %d wall nodes: TAWSS %.3f to %.3f dyn/cm2, OSI %.4f to %.4f"
              % (t0, t1, len(wall), min(idx["TAWSS"][i] for i in wall), max(idx["TAWSS"][i] for i in wall),
                 min(idx["OSI"][i] for i in wall), max(idx["OSI"][i] for i in wall)))
    print("\nFiles in %s: vessel.msh, vessel.dat (the deck), vessel.lst, vessel.vtk.series with its "
          "GOLTnnnn.vtk steps, vessel.wss.vtk (TAWSS, OSI, RRT), vessel.outlets.csv (the outlet's Q and P at "
          "each step), vessel.outlet.png; open the series in ParaView." % a.dir)


if __name__ == "__main__":
    main()
