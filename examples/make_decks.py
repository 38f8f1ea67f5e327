#!/usr/bin/python3
"""Writes the example input decks of golt.

    /usr/bin/python3 examples/make_decks.py [--out DIR] [--irest 0|1]

cavity.dat      lid-driven cavity at Re 100, 16 x 16 nine-node elements
channel.dat     plane Poiseuille flow in a channel, parabolic inlet
conduction.dat  steady heat conduction in a plate between two temperatures
heated.dat      natural convection in a side-heated square cavity, Ra 1e4
startup.dat     start-up of a channel flow by the explicit-implicit step

Every card is written in the fixed columns of its layout; reals always carry
a decimal point, so no implied decimals come into play. --irest 0 writes
check-only decks (the input is read and echoed, nothing is solved).
Standard library only.
"""

import argparse
import math
import os


# ---------------------------------------------------------------- fields
def fi(v, w):
    """An integer right-justified in w columns."""
    s = "%d" % v
    if len(s) > w:
        raise ValueError("integer %d does not fit in %d columns" % (v, w))
    return s.rjust(w)


def fr(v, w):
    """A real in w columns with an explicit decimal point: the shortest fixed
    form that reads back exactly, else the exponent form."""
    for d in range(1, w):
        s = "%.*f" % (d, v)
        if len(s) <= w and float(s) == v:
            return s.rjust(w)
    for d in range(w - 6, 0, -1):
        s = "%.*E" % (d, v)
        if len(s) <= w:
            return s.rjust(w)
    raise ValueError("real %r does not fit in %d columns" % (v, w))


def num(v):
    """A value of a free-format card."""
    if isinstance(v, int):
        return str(v)
    return repr(float(v))


class Deck:
    def __init__(self):
        self.lines = []

    def comment(self, text=""):
        self.lines.append(("C  " + text).rstrip())

    def card(self, *fields):
        line = "".join(fields)
        if len(line) > 130:
            raise ValueError("card longer than 130 columns: " + line)
        self.lines.append(line.rstrip())

    def free(self, *values):
        self.lines.append(" ".join(num(v) for v in values))

    def text(self):
        return "\n".join(self.lines) + "\n"


# ------------------------------------------------------- structured mesh
class Rect:
    """[0,W] x [0,H] in nx x ny quadrilaterals of 4 or 9 nodes, the nodes
    numbered row by row from (0,0)."""

    def __init__(self, W, H, nx, ny, nodes):
        self.W, self.H, self.nx, self.ny, self.nodes = W, H, nx, ny, nodes
        self.s = 2 if nodes == 9 else 1
        self.mx = self.s * nx + 1
        self.my = self.s * ny + 1

    def np(self):
        return self.mx * self.my

    def node(self, i, j):
        return j * self.mx + i + 1

    def x(self, i):
        return self.W * i / (self.mx - 1)

    def y(self, j):
        return self.H * j / (self.my - 1)

    def grid(self):
        for j in range(self.my):
            for i in range(self.mx):
                yield i, j

    def corner(self, i, j):
        return self.nodes == 4 or (i % 2 == 0 and j % 2 == 0)

    def elements(self):
        """Rows of the element table in the local order: corners (+,+),
        (-,+), (-,-), (+,-), then the mid-sides (0,+), (-,0), (0,-), (+,0)
        and the centre."""
        s, e = self.s, 0
        for ey in range(self.ny):
            for ex in range(self.nx):
                e += 1
                i0, j0 = ex * s, ey * s
                i1, j1 = i0 + s, j0 + s
                n = self.node
                corners = [n(i1, j1), n(i0, j1), n(i0, j0), n(i1, j0)]
                mids = []
                if self.nodes == 9:
                    mids = [n(i0 + 1, j1), n(i0, j0 + 1), n(i0 + 1, j0), n(i1, j0 + 1), n(i0 + 1, j0 + 1)]
                yield e, corners, mids


# ------------------------------------------------------------ 3-D meshes
class TetBox:
    """[0,Lx] x [0,Ly] x [0,Lz] in nx x ny x nz bricks, each split into six
    10-node tetrahedra along its main diagonal (the same split in every
    brick, so neighbouring faces match). The grid has 2 n + 1 points a side,
    numbered x fastest from (0,0,0); corners sit at even indices."""

    # Edge mid-nodes 5-10 of the 10-node cell: 1-2, 2-3, 3-1, 1-4, 2-4, 3-4.
    EDGES = ((0, 1), (1, 2), (2, 0), (0, 3), (1, 3), (2, 3))

    def __init__(self, Lx, Ly, Lz, nx, ny, nz):
        self.L = (Lx, Ly, Lz)
        self.n = (nx, ny, nz)
        self.m = tuple(2 * k + 1 for k in self.n)

    def np(self):
        return self.m[0] * self.m[1] * self.m[2]

    def node(self, i, j, k):
        return (k * self.m[1] + j) * self.m[0] + i + 1

    def coord(self, g):
        return tuple(self.L[q] * g[q] / (self.m[q] - 1) for q in range(3))

    def grid(self):
        """(node, grid indices, coordinates) of every node, in node order."""
        for k in range(self.m[2]):
            for j in range(self.m[1]):
                for i in range(self.m[0]):
                    g = (i, j, k)
                    yield self.node(*g), g, self.coord(g)

    def cells(self):
        """Node words of every cell: the corners in the order whose map (corner
        4 at the origin of the volume coordinates) has a positive Jacobian,
        then the edge mid-nodes."""
        perms = ((0, 1, 2), (0, 2, 1), (1, 0, 2), (1, 2, 0), (2, 0, 1), (2, 1, 0))
        nx, ny, nz = self.n
        for ez in range(nz):
            for ey in range(ny):
                for ex in range(nx):
                    for p in perms:
                        # The path from the brick's low corner to its high one,
                        # one axis at a time: its four points make a tetrahedron.
                        cur = [2 * ex, 2 * ey, 2 * ez]
                        g = [tuple(cur)]
                        for axis in p:
                            cur[axis] += 2
                            g.append(tuple(cur))
                        c = [self.coord(v) for v in g]
                        a, b, d = ([c[v][q] - c[0][q] for q in range(3)] for v in (1, 2, 3))
                        det = (a[0] * (b[1] * d[2] - b[2] * d[1]) - a[1] * (b[0] * d[2] - b[2] * d[0])
                               + a[2] * (b[0] * d[1] - b[1] * d[0]))
                        if det > 0:
                            g[2], g[3] = g[3], g[2]
                        words = [self.node(*v) for v in g]
                        for s, t in self.EDGES:
                            words.append(self.node(*((g[s][q] + g[t][q]) // 2 for q in range(3))))
                        yield words


class Bricks:
    """[0,Lx] x [0,Ly] x [0,Lz] in nx x ny x nz 8-node bricks, the nodes
    numbered x fastest from (0,0,0)."""

    # Corner offsets of the hexahedron's nodes 1-8: 1-4 on the top face
    # counter-clockwise seen from above, 5-8 below them.
    CORNERS = ((1, 1, 1), (0, 1, 1), (0, 0, 1), (1, 0, 1), (1, 1, 0), (0, 1, 0), (0, 0, 0), (1, 0, 0))

    def __init__(self, Lx, Ly, Lz, nx, ny, nz):
        self.L = (Lx, Ly, Lz)
        self.n = (nx, ny, nz)

    def np(self):
        return (self.n[0] + 1) * (self.n[1] + 1) * (self.n[2] + 1)

    def node(self, i, j, k):
        return (k * (self.n[1] + 1) + j) * (self.n[0] + 1) + i + 1

    def grid(self):
        for k in range(self.n[2] + 1):
            for j in range(self.n[1] + 1):
                for i in range(self.n[0] + 1):
                    g = (i, j, k)
                    yield self.node(*g), g, tuple(self.L[q] * g[q] / self.n[q] for q in range(3))

    def prism_rows(self):
        """Each brick as two prisms over the triangles (1, 2, 3) and (1, 3, 4)
        of its top face, in 8-node rows with collapsed corners (word 4 = word
        3, word 8 = word 7). The words of each end triangle rise with the node
        numbers, so that the cut of neighbouring prisms into tetrahedra meets
        on the same face diagonals."""
        nx, ny, nz = self.n
        for ez in range(nz):
            for ey in range(ny):
                for ex in range(nx):
                    r = [self.node(ex + a, ey + b, ez + c) for a, b, c in self.CORNERS]
                    for tri in ((0, 1, 2), (0, 2, 3)):
                        c = sorted(tri, key=lambda w: r[w])
                        yield [r[c[0]], r[c[1]], r[c[2]], r[c[2]], r[c[0] + 4], r[c[1] + 4], r[c[2] + 4],
                               r[c[2] + 4]]


class Pipe:
    """A pipe of radius R along x, [0, L], as an O-grid of 8-node hexahedra:
    a central square of m x m cells (half side core R) and a ring of 4 m
    segments around it in `layers` layers graded towards the wall (each
    layer `ratio` times the one inside it), nl cells along the axis. The wall
    is the 4m-gon of the ring's outer nodes, on the circle. Nodes are
    numbered section by section from x = 0."""

    def __init__(self, R, L, m, layers, nl, core=0.45, ratio=0.6):
        self.R, self.L, self.nl = R, L, nl
        seg, s = 4 * m, core * R
        self.section = []                # (y, z) of the section nodes
        ids = {}                         # (i, j) of the square, ("ring", a, layer)

        def add(y, z):
            self.section.append((y, z))
            return len(self.section)

        for j in range(m + 1):
            for i in range(m + 1):
                ids[(i, j)] = add(-s + 2 * s * i / m, -s + 2 * s * j / m)

        def perimeter(a):
            """The square's boundary point a, counter-clockwise from (s, -s)."""
            side, k = divmod(a, m)
            return ((m, k), (m - k, m), (0, m - k), (k, 0))[side]

        w = [ratio ** l for l in range(layers)]
        xi = [sum(w[:l]) / sum(w) for l in range(layers + 1)]
        xi[layers] = 1.0
        for a in range(seg):
            sq = self.section[ids[perimeter(a)] - 1]
            th = -math.pi / 4 + 2 * math.pi * a / seg
            cy, cz = R * math.cos(th), R * math.sin(th)
            ids[("ring", a, 0)] = ids[perimeter(a)]
            for l in range(1, layers + 1):
                ids[("ring", a, l)] = add(sq[0] + xi[l] * (cy - sq[0]), sq[1] + xi[l] * (cz - sq[1]))
        self.quads = []                  # cross-section cells, counter-clockwise seen from +x

        def quad(a, b, c, d):
            A, B, C, D = (self.section[v - 1] for v in (a, b, c, d))
            area = ((B[0] - A[0]) * (C[1] - A[1]) - (C[0] - A[0]) * (B[1] - A[1])
                    + (C[0] - A[0]) * (D[1] - A[1]) - (D[0] - A[0]) * (C[1] - A[1]))
            self.quads.append((a, b, c, d) if area > 0 else (a, d, c, b))

        for j in range(m):
            for i in range(m):
                quad(ids[(i, j)], ids[(i + 1, j)], ids[(i + 1, j + 1)], ids[(i, j + 1)])
        for a in range(seg):
            b = (a + 1) % seg
            for l in range(layers):
                quad(ids[("ring", a, l)], ids[("ring", b, l)], ids[("ring", b, l + 1)], ids[("ring", a, l + 1)])
        self.per_section = len(self.section)

    def np(self):
        return self.per_section * (self.nl + 1)

    def node(self, section_node, layer):
        return layer * self.per_section + section_node

    def grid(self):
        for k in range(self.nl + 1):
            for n, (y, z) in enumerate(self.section, 1):
                yield self.node(n, k), (n, k), (self.L * k / self.nl, y, z)

    def rows(self):
        """Nodes 1-4 on the section at the larger x, then 5-8 below them."""
        for k in range(self.nl):
            for q in self.quads:
                yield [self.node(c, k + 1) for c in q] + [self.node(c, k) for c in q]

    def on_wall(self, y, z):
        return math.hypot(y, z) > self.R * (1 - 1e-9)


# --------------------------------------------------------- deck writing
def control_cards(deck, title, np, irest, steady=True, periods=((1, 1.0),), indfl=1, ipenal=0, maxit=30,
                  epstr=1.0e-6, metod=1, mband=0, indspa=0, relaxw=None, nprint=1):
    """The heading, control and time-step cards."""
    deck.card(title[:80])                                                     # HEADING-CARD
    deck.comment("FORMAT-CARD: INDFOR")
    deck.card(fi(2, 5))                                                       # FORMAT-CARD: fixed
    # BASIC-DATA-1: NP NGET NMATT NSTAC NPER NPRINT INDFL IPENAL IALE IBOUND
    deck.comment("BASIC-DATA-1: NP NGET NMATT NSTAC NPER NPRINT INDFL IPENAL IALE IBOUND")
    deck.card(fi(np, 10), fi(1, 5), fi(1, 5), fi(1 if steady else 0, 5), fi(len(periods), 5),
              fi(nprint, 5), fi(indfl, 5), fi(ipenal, 5), fi(0, 5), fi(1, 5))
    # BASIC-DATA-2: IALFA INDSC IFORM MAXIT EPSTA EPSTR METOD MBAND INDFAC INDSYM INDSPA RELAXW
    deck.comment("BASIC-DATA-2: IALFA INDSC IFORM MAXIT EPSTA EPSTR METOD MBAND INDFAC INDSYM INDSPA RELAXW")
    deck.card(fi(1, 5), fi(0, 5), fi(0, 5), fi(maxit, 5), fr(0.0, 10), fr(epstr, 10), fi(metod, 5), fi(mband, 5),
              fi(0, 5), fi(0, 5), fi(indspa, 5), fr(relaxw, 10) if relaxw is not None else "")
    deck.comment("RESTART-CARD: IREST INITUN; TIME-STEP-CARD per period: NKORP DT")
    deck.card(fi(irest, 5), fi(0, 5))                                         # RESTART-CARD
    for steps, dt in periods:                                                 # TIME-STEP-CARDs
        deck.card(fi(steps, 5), fr(dt, 10))


def group_cards(deck, netip, net, ndim, penalt):
    # GROUP-CARD: NETIP NET INDAX MODMOT; GROUP-MATERIAL-CARD: NMAT NMAT NDIM PENALT
    deck.comment("GROUP-CARD: NETIP NET INDAX MODMOT; GROUP-MATERIAL-CARD: NMAT2D NMAT2D NP2DMX PENALT")
    deck.card(fi(netip, 5), fi(net, 10), fi(0, 5), fi(0, 5))
    deck.card(fi(1, 5), fi(1, 5), fi(ndim, 5), fr(penalt, 10))


def tail_cards(deck, m, prescribed, indfl=1, gx=0.0):
    """Material, fluid and boundary cards, initial values, time function 1
    (constant 1), STOP. prescribed: list of (node, dof, value). The material
    may give the body acceleration "gy" and the buoyancy values "beta" and
    "teta0" of its FLUID-CARD."""
    deck.comment("material 1: DENSITY-CARD (DENS INDAMI)" +
                 (", CONDUCTION-CARD (CONDUC), SPECIFIC-HEAT-CARD (SPECH)" if indfl in (0, 2) else "") +
                 ", FLUID-CARD (GX GY GZ AMI BETA TETA0)")
    deck.card(fr(m["dens"], 10), fi(0, 5))                                    # DENSITY-CARD
    if indfl in (0, 2):
        deck.card(fr(m["cond"], 10))                                          # CONDUCTION-CARD
        deck.card(fr(m["spech"], 10))                                         # SPECIFIC-HEAT-CARD
    # FLUID-CARD: GX GY GZ AMI BETA TETA0
    deck.card(fr(gx, 10), fr(m.get("gy", 0.0), 10), fr(0.0, 10), fr(m["visc"], 10), fr(m.get("beta", 0.0), 10),
              fr(m.get("teta0", 0.0), 10))
    deck.comment("BOUNDARY-COUNT-CARD: NUMZAD NUMST INDOUT")
    deck.card(fi(len(prescribed), 5), fi(0, 10), fi(0, 5))                    # BOUNDARY-COUNT-CARD
    if prescribed:
        deck.comment("node, degree of freedom, time function, value")
    for node, dof, value in prescribed:                                       # PRESCRIBED-VALUE-CARDs
        deck.free(node, dof, 1, value)
    deck.comment("INITIAL-VALUE-CARD: Uo Vo Wo P T; TIME-FUNCTION-SIZE-CARD: NTABFT MAXTFT")
    deck.card(*(fr(0.0, 10) for _ in range(5)))                               # INITIAL-VALUE-CARD
    deck.card(fi(1, 5), fi(2, 5))                                             # TIME-FUNCTION-SIZE-CARD
    deck.comment("time function 1: constant 1 (TIME-FUNCTION-CARD IFSC IMAX, TIME-POINT-CARDs t f(t))")
    deck.card(fi(1, 5), fi(2, 5))                                             # TIME-FUNCTION-CARD
    deck.card(fr(0.0, 10), fr(1.0, 10))                                       # TIME-POINT-CARDs
    deck.card(fr(1.0e6, 10), fr(1.0, 10))
    deck.card("STOP")


def write_deck(deck, title, mesh, fixed, prescribed, irest, steady=True, indfl=1, material=None,
               maxit=30, epstr=1.0e-6, periods=((1, 1.0),), mband=0, indspa=0, metod=1, nprint=1, gx=0.0):
    """fixed(x, y, dof) -> bool for dof 1 (u), 2 (v), 4 (p), 5 (T);
    prescribed: list of (node, dof, value), all on time function 1.
    mband=1 numbers the pressure equations last, which the skyline solvers
    (no pivoting) need for the mixed form: a pressure row has no diagonal."""
    control_cards(deck, title, mesh.np(), irest, steady, periods, indfl, 0, maxit, epstr, metod, mband, indspa,
                  nprint=nprint)
    deck.comment("node, codes u v w p T (1 = fixed), x, y, z")
    for i, j in mesh.grid():                                                  # NODE-CARDs
        x, y = mesh.x(i), mesh.y(j)
        codes = [1 if fixed(x, y, 1) else 0, 1 if fixed(x, y, 2) else 0, 1,
                 1 if (not mesh.corner(i, j) or fixed(x, y, 4)) else 0, 1 if fixed(x, y, 5) else 0]
        deck.free(mesh.node(i, j), *codes, x, y, 0.0)
    group_cards(deck, 2, mesh.nx * mesh.ny, mesh.nodes, 0.0)
    deck.comment("element, corner nodes, material" + ("; then the mid-side and centre nodes"
                                                       if mesh.nodes == 9 else ""))
    for e, corners, mids in mesh.elements():                                  # ELEMENT-CARDs
        deck.card(fi(e, 10), *(fi(n, 10) for n in corners), fi(1, 10))
        if mids:
            deck.card(*(fi(n, 5) for n in mids))
    tail_cards(deck, material, prescribed, indfl, gx)


def cavity(irest):
    mesh = Rect(1.0, 1.0, 16, 16, 9)
    d = Deck()
    for line in [
            "Lid-driven cavity at Reynolds number 100.",
            "Unit square, 16 x 16 nine-node elements (33 x 33 nodes), mixed form:",
            "biquadratic velocity, bilinear pressure at the element corners.",
            "Walls no-slip; the lid y = 1 slides with u = 1 (its two corner nodes",
            "belong to the side walls). Density 1, viscosity 0.01: Re = U L rho/mu = 100.",
            "The pressure is fixed to 0 at the corner (0,0). Steady, Newton iterations;",
            "MBAND = 1 numbers the pressure equations last for the skyline solver.",
            "Known answer: the primary vortex centre lies near (0.616, 0.737); on the",
            "vertical centre line u has its minimum -0.214 near y = 0.46, on the",
            "horizontal one v ranges from -0.254 (x = 0.81) to 0.180 (x = 0.24).",
            "Cards shown (docs/DECKS.md): plane flow only (INDFL = 1), mixed form;",
            "9-node ELEMENT-CARDs with their continuation cards, material 1 without",
            "heat cards, PRESCRIBED-VALUE-CARDs (the lid), time function 1.",
            "Results: listing tables, and VTK files GOLT0001.vtk (IBOUND = 1)."]:
        d.comment(line)
    W, H = mesh.W, mesh.H

    def fixed(x, y, dof):
        wall = x == 0.0 or x == W or y == 0.0 or y == H
        if dof in (1, 2):
            return wall
        if dof == 4:
            return x == 0.0 and y == 0.0
        return False

    lid = [(mesh.node(i, mesh.my - 1), 1, 1.0) for i in range(1, mesh.mx - 1)]
    write_deck(d, "LID-DRIVEN CAVITY, RE 100, 16 X 16 NINE-NODE ELEMENTS", mesh, fixed, lid, irest,
               material={"dens": 1.0, "visc": 0.01}, mband=1)
    return d


def channel(irest):
    L, H, U = 4.0, 1.0, 1.0
    mesh = Rect(L, H, 8, 4, 9)
    d = Deck()
    for line in [
            "Plane Poiseuille flow in the channel 0 <= x <= 4, 0 <= y <= 1.",
            "8 x 4 nine-node elements, mixed form. Parabolic inlet u = 4 U y (1 - y)",
            "with U = 1 at x = 0, no-slip walls y = 0 and y = 1, a traction-free outlet",
            "x = 4 with v = 0. Density 1, viscosity 0.1 (Re 10 on the width).",
            "Exact answer, held by the quadratic velocity to about 1e-7 (the Gauss",
            "points are single-precision values):",
            "u = 4 U y (1 - y), v = 0, p = 8 mu U (4 - x) = 0.8 (4 - x).",
            "Cards shown (docs/DECKS.md): as cavity.dat, plane flow only, 9-node",
            "ELEMENT-CARDs with continuation cards; PRESCRIBED-VALUE-CARDs give the",
            "inlet profile; the outlet is traction-free with no SURFACE-TRACTION-CARD."]:
        d.comment(line)

    def fixed(x, y, dof):
        if dof == 1:
            return x == 0.0 or y == 0.0 or y == H
        if dof == 2:
            return x == 0.0 or x == L or y == 0.0 or y == H
        return False

    inlet = []
    for j in range(1, mesh.my - 1):
        y = mesh.y(j)
        inlet.append((mesh.node(0, j), 1, 4.0 * U * y * (H - y) / (H * H)))
    write_deck(d, "PLANE POISEUILLE FLOW, 8 X 4 NINE-NODE ELEMENTS", mesh, fixed, inlet, irest,
               material={"dens": 1.0, "visc": 0.1}, mband=1)
    return d


def conduction(irest):
    W, H = 2.0, 1.0
    T_left, T_right = 100.0, 20.0
    mesh = Rect(W, H, 8, 4, 4)
    d = Deck()
    for line in [
            "Steady heat conduction only (INDFL = 2) in the plate 0 <= x <= 2, 0 <= y <= 1.",
            "8 x 4 four-node elements. Temperature 100 on the edge x = 0 and 20 on",
            "x = 2; the edges y = 0 and y = 1 are insulated. Conductivity 1.",
            "Exact answer: T = 100 - 40 x at every node.",
            "Cards shown (docs/DECKS.md): heat only (INDFL = 2), so material 1 has its",
            "CONDUCTION-CARD and SPECIFIC-HEAT-CARD; 4-node ELEMENT-CARDs (one card",
            "each); PRESCRIBED-VALUE-CARDs on degree of freedom 5, the temperature."]:
        d.comment(line)

    def fixed(x, y, dof):
        return dof == 5 and (x == 0.0 or x == W)

    temps = []
    for i, j in mesh.grid():
        x = mesh.x(i)
        if x == 0.0:
            temps.append((mesh.node(i, j), 5, T_left))
        elif x == W:
            temps.append((mesh.node(i, j), 5, T_right))
    write_deck(d, "HEAT CONDUCTION IN A PLATE BETWEEN TWO TEMPERATURES", mesh, fixed, temps, irest, indfl=2,
               material={"dens": 1.0, "cond": 1.0, "spech": 1.0, "visc": 0.0})
    return d


HEATED_RA, HEATED_PR = 1.0e4, 0.71


def heated(irest):
    mesh = Rect(1.0, 1.0, 16, 16, 9)
    d = Deck()
    gy = -HEATED_RA * HEATED_PR
    for line in [
            "Natural convection in a square cavity heated from the side, Ra 1e4, Pr 0.71.",
            "Unit square, 16 x 16 nine-node elements, mixed form, flow with heat",
            "(INDFL = 0). Walls no-slip; T = 1 on x = 0, T = 0 on x = 1, the walls",
            "y = 0 and y = 1 insulated. The pressure is fixed to 0 at the corner (0,0).",
            "Scaled so that the velocity unit is kappa / L: density 1, specific heat 1,",
            "conductivity 1 (kappa = 1), viscosity Pr = 0.71. The body force of the",
            "plane loops is rho g (1 - BETA (T - TETA0)): gravity GY = %g along -y," % gy,
            "BETA = 1, TETA0 = 0.5, so Ra = |GY| BETA dT L^3 / (nu kappa) = 1e4.",
            "Steady, Newton iterations from rest; INDSPA = 1 (the sparse route, far",
            "faster than the skyline for a coupled plane problem of this size).",
            "Known answer (the benchmark of the differentially heated cavity):",
            "on the vertical centre line u has its maximum 16.178 at y = 0.823, on",
            "the horizontal one v has its maximum 19.617 at x = 0.119; mean Nusselt",
            "number of the hot wall 2.243.",
            "Cards shown (docs/DECKS.md): INDFL = 0 with CONDUCTION-CARD and",
            "SPECIFIC-HEAT-CARD; GY, BETA and TETA0 on the FLUID-CARD; prescribed",
            "temperatures (degree of freedom 5) on two walls; INDSPA = 1.",
            "Results: listing tables, and VTK files GOLT0001.vtk (IBOUND = 1)."]:
        d.comment(line)
    W, H = mesh.W, mesh.H

    def fixed(x, y, dof):
        if dof in (1, 2):
            return x == 0.0 or x == W or y == 0.0 or y == H
        if dof == 4:
            return x == 0.0 and y == 0.0
        return x == 0.0 or x == W

    hot = [(mesh.node(0, j), 5, 1.0) for j in range(mesh.my)]
    write_deck(d, "HEATED CAVITY, RA 1E4, PR 0.71, 16 X 16 NINE-NODE ELEMENTS", mesh, fixed, hot, irest, indfl=0,
               material={"dens": 1.0, "cond": 1.0, "spech": 1.0, "visc": HEATED_PR, "gy": gy, "beta": 1.0,
                         "teta0": 0.5}, mband=1, indspa=1)
    return d


def startup_series(y, t, g, nu, H, terms=200):
    """Start-up from rest of the flow between plates y = 0 and y = H under the
    body force g: the steady parabola less its decaying sine series."""
    u = g * y * (H - y) / (2 * nu)
    for n in range(1, 2 * terms, 2):
        u -= 4 * g * H * H / (nu * math.pi ** 3 * n ** 3) * math.sin(n * math.pi * y / H) * math.exp(
            -n * n * math.pi ** 2 * nu * t / (H * H))
    return u


STARTUP = dict(H=1.0, W=0.25, ny=16, nx=2, nu=0.1, g=1.0, dt=0.004, steps=250, nprint=125)


def startup(irest):
    c = STARTUP
    mesh = Rect(c["W"], c["H"], c["nx"], c["ny"], 4)
    h = c["H"] / c["ny"]
    d = Deck()
    u = [startup_series(0.5 * c["H"], t, c["g"], c["nu"], c["H"]) for t in (0.5, 1.0)]
    for line in [
            "Start-up from rest of plane Poiseuille flow by the explicit-implicit step",
            "(METOD = 2): the plates y = 0 and y = %g (no slip), the body force GX = %g," % (c["H"], c["g"]),
            "density 1, viscosity %g. A strip of %d x %d four-node elements in the mixed" % (c["nu"], c["nx"], c["ny"]),
            "form (pressure unknowns at the corners), the pressure held at 0 on the open",
            "ends x = 0 and x = %g, where u and v are free: the flow is the same on every" % c["W"],
            "section. The velocity step is explicit (lumped mass), so DT must stay",
            "below its stable step, which the input estimates (and warns of) from the",
            "viscous operator: 0.0197 here, about h^2 / (2 nu) = %.4f for h = %g." % (h * h / (2 * c["nu"]), h),
            "DT = %g, %d steps, printed at t = %g and %g; MBAND = 1." % (
                c["dt"], c["steps"], c["nprint"] * c["dt"], c["steps"] * c["dt"]),
            "Known answer (the series solution of the start-up), on the centre line:",
            "u = %.4f at t = 0.5 and %.4f at t = 1; steady g H^2 / (8 nu) = %g." % (
                u[0], u[1], c["g"] * c["H"] ** 2 / (8 * c["nu"])),
            "The nodes follow it within 0.1 %; v and p stay 0.",
            "Cards shown (docs/DECKS.md): METOD = 2 and NSTAC = 0 (transient), one",
            "period of steps with NPRINT, 4-node ELEMENT-CARDs in the mixed form,",
            "GX on the FLUID-CARD, pressure codes fixed on the open ends.",
            "Results: listing tables, VTK files GOLT0125.vtk and GOLT0250.vtk."]:
        d.comment(line)
    W, H = c["W"], c["H"]

    def fixed(x, y, dof):
        if dof in (1, 2):
            return y == 0.0 or y == H
        if dof == 4:
            return x == 0.0 or x == W
        return False

    write_deck(d, "START-UP OF A CHANNEL FLOW, EXPLICIT-IMPLICIT STEP", mesh, fixed, [], irest, steady=False,
               material={"dens": 1.0, "visc": c["nu"]}, periods=((c["steps"], c["dt"]),), metod=2,
               nprint=c["nprint"], gx=c["g"], mband=1)
    return d


def write_spatial_deck(deck, title, mesh, codes, rows, prescribed, irest, material, ndim, gx=0.0, ipenal=1,
                       penalt=0.0, metod=1, mband=1, material_word=True, row_comment="", **control):
    """A 3-D deck of one spatial group: codes(grid, xyz) -> the five fixed
    codes u v w p T of a node, rows: the node words of each element (the
    material word 1 follows them when material_word)."""
    control_cards(deck, title, mesh.np(), irest, ipenal=ipenal, metod=metod, mband=mband, **control)
    deck.comment("node, codes u v w p T (1 = fixed), x, y, z")
    for n, g, c in mesh.grid():                                               # NODE-CARDs
        deck.free(n, *codes(g, c), *c)
    rows = list(rows)
    group_cards(deck, 3, len(rows), ndim, penalt)
    deck.comment(row_comment)
    for e, words in enumerate(rows, 1):                                       # ELEMENT-CARDs
        deck.card(fi(e, 10), *(fi(n, 10) for n in words), fi(1, 10) if material_word else "")
    tail_cards(deck, material, prescribed, gx=gx)


DUCT_Q = 0.0351443     # flow rate of the developed flow in the unit square duct, G/mu = 1
DUCT_UMAX = 0.0736714  # its centreline speed


def duct(irest):
    n, along = 8, 2
    L = along / n
    mesh = TetBox(L, 1.0, 1.0, along, n, n)
    d = Deck()
    for line in [
            "Developed flow in a square duct along x, driven by the body force GX.",
            "Side a = 1 in y and z, length %g: %d x %d x %d bricks, each cut into six" % (L, along, n, n),
            "10-node tetrahedra (%d cells, %d nodes), mixed form: quadratic velocity," % (6 * along * n * n,
                                                                                     mesh.np()),
            "linear pressure at the cell corners. Steady, Newton iterations (METOD = 1);",
            "MBAND = 1 numbers the pressure equations last for the skyline solver.",
            "No slip on the four walls; on the end faces x = 0 and x = %g v = w = 0" % L,
            "(the flow leaves them normal) and p = 0. Density 1, viscosity 1, GX = 1.",
            "Known answer (series solution for side a and G = rho GX):",
            "flow rate Q = %.7f G a^4 / mu = %.7f," % (DUCT_Q, DUCT_Q),
            "centreline speed u = %.7f G a^2 / mu = %.7f, v = w = p = 0." % (DUCT_UMAX, DUCT_UMAX),
            "The cells give Q within 0.05 % (-0.043 %) and the centreline speed",
            "within 0.01 %: integrate u over the end face x = 0 (or a section on",
            "cell faces, x = 0.125) from the nodal velocities. v, w and p vanish up",
            "to the discretisation (below 1.2E-5 and 2.5E-3).",
            "Cards shown (docs/DECKS.md): a spatial group (NETIP = 3) of 10-node",
            "ELEMENT-CARDs (no material word), the body force GX on the FLUID-CARD,",
            "no PRESCRIBED-VALUE-CARD (every fixed value is 0).",
            "Results: listing tables, and VTK files GOLT0001.vtk (IBOUND = 1)."]:
        d.comment(line)

    def codes(g, c):
        x, y, z = c
        wall = y in (0.0, 1.0) or z in (0.0, 1.0)
        end = x in (0.0, L)
        corner = all(i % 2 == 0 for i in g)    # the pressure nodes
        return [int(wall), int(wall or end), int(wall or end), int(end or not corner), 0]

    write_spatial_deck(d, "SQUARE DUCT, 10-NODE TETRAHEDRA, MIXED FORM", mesh, codes, mesh.cells(), [], irest,
                       {"dens": 1.0, "visc": 1.0}, 10, gx=1.0, ipenal=0, material_word=False,
                       row_comment="element, corners 1-4, edge mid-nodes 1-2 2-3 3-1 1-4 2-4 3-4")
    return d


PIPE = dict(R=0.5, L=1.0, m=8, layers=6, nl=2)


def pipe(irest):
    p = Pipe(**PIPE)
    R, mu, g = p.R, 0.02, 0.1
    q = math.pi * R ** 4 * g / (8 * mu)
    d = Deck()
    for line in [
            "Poiseuille flow in a pipe of radius %g along x, driven by the body force GX." % R,
            "8-node hexahedra (HEXA3D), penalty form (PENALT 1E6, every pressure fixed):",
            "an O-grid of %d segments round the wall (a central square of %d x %d cells and" % (4 * PIPE["m"],
                                                                                           PIPE["m"], PIPE["m"]),
            "a ring of %d layers graded towards it), %d cells along the length %g;" % (PIPE["layers"], PIPE["nl"],
                                                                                     p.L),
            "%d cells, %d nodes. The developed flow: v = w = 0 at every node, u = 0 on" % (
                len(p.quads) * p.nl, p.np()),
            "the wall, free elsewhere. Density 1, viscosity %g, GX = %g. Steady." % (mu, g),
            "Known answer: u = G (R^2 - r^2) / (4 mu), centreline %g;" % (g * R * R / (4 * mu)),
            "flow rate Q = pi R^4 G / (8 mu) = %.6f. The wall is a %d-gon, whose" % (q, 4 * PIPE["m"]),
            "pipe carries 1.3 % less; the cells give Q within 2 % (-1.95 %; integrate",
            "u over a section) and the nodal u within 1.1 % of the axis speed.",
            "Cards shown (docs/DECKS.md): 8-node hexahedron ELEMENT-CARDs with the",
            "material word (field 10); the penalty form: IPENAL = 1 on BASIC-DATA-1,",
            "PENALT on the GROUP-MATERIAL-CARD; GX on the FLUID-CARD.",
            "Results: listing tables, and VTK files GOLT0001.vtk (IBOUND = 1)."]:
        d.comment(line)

    def codes(g, c):
        return [int(p.on_wall(c[1], c[2])), 1, 1, 1, 0]

    write_spatial_deck(d, "PIPE POISEUILLE FLOW, 8-NODE HEXAHEDRA, PENALTY FORM", p, codes, p.rows(), [], irest,
                       {"dens": 1.0, "visc": mu}, 8, gx=g, penalt=1.0e6, epstr=1.0e-8,
                       row_comment="element, nodes 1-4 at the larger x, 5-8 below them, material")
    return d


def couette(irest):
    W, D, H, U, mu = 1.5, 1.5, 1.0, 1.0, 0.1
    mesh = Bricks(W, D, H, 3, 3, 3)
    d = Deck()
    for line in [
            "Couette flow between the plates z = 0 (at rest) and z = %g (sliding, u = %g)" % (H, U),
            "on prism cells: the box %g x %g x %g in %d x %d x %d bricks, each two prisms" % (W, D, H, *mesh.n),
            "in 8-node rows with collapsed corners (word 4 = word 3, word 8 = word 7);",
            "%d cells, %d nodes. Penalty form (PENALT 1E4, every pressure fixed)," % (
                2 * mesh.n[0] * mesh.n[1] * mesh.n[2], mesh.np()),
            "the segregated method (METOD = 4, RELAXW 0.01): each step makes one",
            "round of the x, y, z velocity passes. From rest the rounds converge in",
            "about 50 steps; on a printed step (NPRINT = 10) whose pass test holds",
            "one coupled iteration confirms the state and the run ends there.",
            "The exact field is given on the box's six faces. Density 1, viscosity %g." % mu,
            "Known answer, exact at the nodes: u = U z / H, v = w = 0;",
            "the wall shear stress is mu U / H = %g: ShearStress at the plate nodes" % (mu * U / H),
            "off the side faces y = 0 and y = %g. Those faces, their tangential" % D,
            "velocity prescribed, are walls too, and the plate nodes on them carry",
            "a mix of both walls' shear, 0.05-0.08 (a plain trapezoid sum over",
            "all the plate's nodes gives 0.198, not %g)." % (mu * U / H * W * D),
            "Cards shown (docs/DECKS.md): METOD = 4 and RELAXW on BASIC-DATA-2, one",
            "period of 100 steps (steady), NPRINT = 10, prism rows of 8 words with",
            "the material word, PRESCRIBED-VALUE-CARDs on the box's faces.",
            "Results: listing tables, and VTK files GOLTnnnn.vtk (IBOUND = 1)."]:
        d.comment(line)

    def face(c):
        return c[0] in (0.0, W) or c[1] in (0.0, D) or c[2] in (0.0, H)

    def codes(g, c):
        f = int(face(c))
        return [f, f, f, 1, 0]

    given = [(n, 1, U * c[2] / H) for n, g, c in mesh.grid() if face(c) and c[2] != 0.0]
    write_spatial_deck(d, "COUETTE FLOW ON PRISM CELLS, SEGREGATED METHOD", mesh, codes, mesh.prism_rows(), given,
                       irest, {"dens": 1.0, "visc": mu}, 8, penalt=1.0e4, metod=4, epstr=1.0e-10,
                       periods=((100, 1.0),), relaxw=0.01, nprint=10,
                       row_comment="element, prism words 1 2 3 3 over 5 6 7 7, material")
    return d


DECKS = {"cavity.dat": cavity, "channel.dat": channel, "conduction.dat": conduction, "heated.dat": heated,
         "startup.dat": startup,
         "duct.dat": duct, "pipe.dat": pipe, "couette.dat": couette}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description="Writes the example decks of golt.")
    p.add_argument("--out", default=here, help="directory for the decks (default: beside this script)")
    p.add_argument("--irest", type=int, choices=(0, 1), default=1,
                   help="1 solves (default), 0 writes check-only decks")
    a = p.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for name, make in DECKS.items():
        with open(os.path.join(a.out, name), "w") as f:
            f.write(make(a.irest).text())


if __name__ == "__main__":
    main()
