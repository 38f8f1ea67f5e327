"""Check-only flow decks of gmsh meshes, for the conforming-mesh tests.

    gmsh_decks.py KIND DECK [SCALE]
    gmsh_decks.py KIND DECK SCALE KIND DECK SCALE ...   (several decks, one start)

KIND
  q9       a channel 4 x 1 round a hole of radius 0.2: 9-node quadrilaterals,
           their sides on the hole curved
  t4, t10  a pipe of radius 0.5 and length 1 of 4- or 10-node tetrahedra
  h8       a unit box of 8-node hexahedra, graded towards y = 0 and y = 1
  t10ann   a half-height annulus (radii 0.5 and 1) made of two half annuli
           of 10-node cells meshed apart: their nodes on y = 0 are doubled
           and, where the two meshes differ, staggered
  t10baf   the same with the velocities of y = 0 fixed (a baffle)
  t10gap   t10ann with the half below y = 0 moved 0.005 down (2 % of its
           faces): a seam left open by a gap
  t10slip  t10gap with v fixed on both sides of the gap (a slip baffle)
  t10one   t10gap with v fixed on the upper side of the gap alone (the lower
           side an outlet into the gap)
  t10over  t10ann with the half below y = 0 moved 0.005 up, into the upper
           half: a seam of elements pushed into each other
Walls (every velocity fixed) on the shapes' walls and at their x = 0 (the
annulus: z = 0); the rest of the boundary is open. Coordinates times SCALE.
"""
import math
import sys

import gmsh

ANNULI = ("t10ann", "t10baf", "t10gap", "t10slip", "t10one", "t10over")

if len(sys.argv) > 4:
    # Several decks in one start of the interpreter (gmsh's start is most of
    # the cost of a small deck): each made as by its own call.
    import runpy
    triples = sys.argv[1:]
    for i in range(0, len(triples), 3):
        sys.argv = sys.argv[:1] + triples[i:i + 3]
        runpy.run_path(__file__, run_name="gmsh_deck")
    sys.exit(0)

kind, out = sys.argv[1], sys.argv[2]
scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
gmsh.initialize(["-noenv"], readConfigFiles=False)
gmsh.option.setNumber("General.Terminal", 0)
gmsh.model.add("m")
occ = gmsh.model.occ
plane = kind == "q9"
if kind == "q9":
    rect = occ.addRectangle(0, 0, 0, 4, 1)
    occ.cut([(2, rect)], [(2, occ.addDisk(1.5, 0.5, 0, 0.2, 0.2))])
    occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.12)
    gmsh.option.setNumber("Mesh.RecombineAll", 1)
    gmsh.option.setNumber("Mesh.Algorithm", 6)
    gmsh.option.setNumber("Mesh.RecombinationAlgorithm", 1)
    gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 0)
    gmsh.model.mesh.generate(2)
    gmsh.model.mesh.setOrder(2)
elif kind in ("t4", "t10"):
    occ.addCylinder(0, 0, 0, 1, 0, 0, 0.5)
    occ.synchronize()
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.2)
    gmsh.model.mesh.generate(3)
    if kind == "t10":
        gmsh.model.mesh.setOrder(2)
elif kind in ANNULI:
    def ring():
        return occ.cut([(3, occ.addCylinder(0, 0, 0, 0, 0, 0.5, 1.0))],
                       [(3, occ.addCylinder(0, 0, 0, 0, 0, 0.5, 0.5))])[0]
    box = occ.addBox(-2, 0, -1, 4, 2, 3)
    occ.intersect(ring(), [(3, box)], removeTool=False)
    occ.cut(ring(), [(3, box)])
    occ.synchronize()   # no fragment: each half keeps its own nodes
    gmsh.option.setNumber("Mesh.MeshSizeMax", 0.25)
    gmsh.model.mesh.generate(3)
    gmsh.model.mesh.setOrder(2)
elif kind == "h8":
    p = occ.addRectangle(0, 0, 0, 1, 1)
    occ.synchronize()
    for c in gmsh.model.getEntities(1):
        gmsh.model.mesh.setTransfiniteCurve(c[1], 9)
    gmsh.model.mesh.setTransfiniteCurve(2, 17, "Bump", 0.02)
    gmsh.model.mesh.setTransfiniteCurve(4, 17, "Bump", 0.02)
    gmsh.model.mesh.setTransfiniteSurface(p)
    gmsh.model.mesh.setRecombine(2, p)
    occ.extrude([(2, p)], 0, 0, 1, numElements=[6], recombine=True)
    occ.synchronize()
    gmsh.model.mesh.generate(3)
else:
    raise SystemExit("unknown kind " + kind)
if kind not in ANNULI:
    gmsh.model.mesh.removeDuplicateNodes()
tags, xyz, _ = gmsh.model.mesh.getNodes()
xyz = xyz.reshape(-1, 3) * scale
number = {int(t): i + 1 for i, t in enumerate(tags)}


def det(a, b, c, d):
    u, v, w = b - a, c - a, d - a
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0])


rows = []
for et, en in zip(*[x for i, x in enumerate(gmsh.model.mesh.getElements(2 if plane else 3)) if i != 1]):
    nn = gmsh.model.mesh.getElementProperties(et)[3]
    en = [number[int(t)] for t in en]
    for k in range(0, len(en), nn):
        e = en[k:k + nn]
        if nn == 9:   # gmsh's order is the deck's: corners counter-clockwise, sides, centre
            rows.append(e)
        elif nn == 8:  # the deck's corners 1-4 are one face, 5-8 the face below them
            rows.append(e[4:8] + e[0:4])
        else:         # 4 or 10: the kernels' sign of the corners, edge nodes by their corners
            c = e[:4]
            edge = {frozenset((c[i], c[j])): m for (i, j), m in zip([(0, 1), (1, 2), (2, 0), (3, 0), (3, 2), (3, 1)], e[4:])}
            if (det(*[xyz[n - 1] for n in c]) > 0) != (nn == 4):
                c[1], c[2] = c[2], c[1]
            if nn == 10:
                c += [edge[frozenset((c[i], c[j]))] for i, j in [(0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3)]]
            rows.append(c)
gmsh.finalize()
nodes = len(rows[0])
GAP = 0.005
# The walls and the seam are judged on the coordinates before the move.
at = [list(p) for p in xyz]
below = set()
if kind in ("t10gap", "t10slip", "t10one", "t10over"):
    below = {n for r in rows if sum(xyz[m - 1][1] for m in r) < 0 for n in r}
    for n in below:
        xyz[n - 1][1] += (GAP if kind == "t10over" else -GAP) * scale
corner = {n for r in rows for n in (r if nodes == 8 else r[:4])}


def wall(p):
    near = lambda a, b: abs(a - b) < 1e-6 * scale
    if kind == "q9":
        return near(p[1], 0) or near(p[1], scale) or near(p[0], 0) or near(math.hypot(p[0] - 1.5 * scale, p[1] - 0.5 * scale), 0.2 * scale)
    if kind in ("t4", "t10"):
        return near(math.hypot(p[1], p[2]), 0.5 * scale) or near(p[0], 0)
    if kind in ANNULI:
        r = math.hypot(p[0], p[1])
        return near(r, scale) or near(r, 0.5 * scale) or near(p[2], 0) or (kind == "t10baf" and near(p[1], 0))
    return near(p[1], 0) or near(p[1], scale) or near(p[2], 0) or near(p[2], scale) or near(p[0], 0)


lines = ["GMSH " + kind, "    2", "%10d    1    1    1    1    1    1    0    0    1" % len(xyz),
         "    1    0    0   30       0.0  0.000001    1    1    0    0    0", "    0    0", "    1       1.0"]
for i, p in enumerate(xyz):
    f = 1 if wall(at[i]) else 0
    # The slip baffle: v fixed on both sides of the gap, u and w free; on
    # the upper side alone.
    seam = abs(at[i][1]) < 1e-6 * scale
    fv = 1 if f or (seam and (kind == "t10slip" or (kind == "t10one" and i + 1 not in below))) else 0
    pressure = 1 if nodes == 4 else (0 if i + 1 in corner else 1)
    lines.append("%d %d %d %d %d 0 %.12g %.12g %.12g" % (i + 1, f, fv, 1 if plane else f, pressure, *p))
lines.append("    %d%10d    0    0" % (2 if plane else 3, len(rows)))
lines.append("    1    1   %2d       0.0" % nodes)
for i, r in enumerate(rows):
    if nodes == 9:
        lines.append("%10d" % (i + 1) + "".join("%10d" % v for v in r[:4]) + "         1")
        lines.append("".join("%5d" % v for v in r[4:]))
    else:
        lines.append("%10d" % (i + 1) + "".join("%10d" % v for v in r) + ("         1" if nodes in (4, 8) else ""))
lines += ["       1.0    0", "       1.0       0.0       0.0       1.0       0.0       0.0", "    0         0    0",
          "       0.0       0.0       0.0       0.0       0.0", "    1    2", "    1    2", "       0.0       1.0",
          " 1000000.0       1.0", "STOP"]
open(out, "w").write("\n".join(lines) + "\n")
