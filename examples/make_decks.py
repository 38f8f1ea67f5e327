#!/usr/bin/python3
"""Writes the example input decks of golt.

    /usr/bin/python3 examples/make_decks.py [--out DIR] [--irest 0|1]

cavity.dat      lid-driven cavity at Re 100, 16 x 16 nine-node elements
channel.dat     plane Poiseuille flow in a channel, parabolic inlet
conduction.dat  steady heat conduction in a plate between two temperatures

Every card is written in the fixed columns of its layout; reals always carry
a decimal point, so no implied decimals come into play. --irest 0 writes
check-only decks (the input is read and echoed, nothing is solved).
Standard library only.
"""

import argparse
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


# --------------------------------------------------------- deck writing
def write_deck(deck, title, mesh, fixed, prescribed, irest, steady=True, indfl=1, material=None,
               maxit=30, epstr=1.0e-6, periods=((1, 1.0),), mband=0):
    """fixed(x, y, dof) -> bool for dof 1 (u), 2 (v), 4 (p), 5 (T);
    prescribed: list of (node, dof, value), all on time function 1.
    mband=1 numbers the pressure equations last, which the skyline solvers
    (no pivoting) need for the mixed form: a pressure row has no diagonal."""
    m = material
    deck.card(title[:80])                                                     # HEADING-CARD
    deck.card(fi(2, 5))                                                       # FORMAT-CARD: fixed
    # BASIC-DATA-1: NP NGET NMATT NSTAC NPER NPRINT INDFL IPENAL IALE IBOUND
    deck.card(fi(mesh.np(), 10), fi(1, 5), fi(1, 5), fi(1 if steady else 0, 5), fi(len(periods), 5),
              fi(1, 5), fi(indfl, 5), fi(0, 5), fi(0, 5), fi(1, 5))
    # BASIC-DATA-2: IALFA INDSC IFORM MAXIT EPSTA EPSTR METOD MBAND INDFAC INDSYM INDSPA RELAXW
    deck.card(fi(1, 5), fi(0, 5), fi(0, 5), fi(maxit, 5), fr(0.0, 10), fr(epstr, 10), fi(1, 5), fi(mband, 5),
              fi(0, 5), fi(0, 5), fi(0, 5))
    deck.card(fi(irest, 5), fi(0, 5))                                         # RESTART-CARD
    for steps, dt in periods:                                                 # TIME-STEP-CARDs
        deck.card(fi(steps, 5), fr(dt, 10))
    deck.comment("node, codes u v w p T (1 = fixed), x, y, z")
    for i, j in mesh.grid():                                                  # NODE-CARDs
        x, y = mesh.x(i), mesh.y(j)
        codes = [1 if fixed(x, y, 1) else 0, 1 if fixed(x, y, 2) else 0, 1,
                 1 if (not mesh.corner(i, j) or fixed(x, y, 4)) else 0, 1 if fixed(x, y, 5) else 0]
        deck.free(mesh.node(i, j), *codes, x, y, 0.0)
    # GROUP-CARD: NETIP NET INDAX MODMOT; GROUP-MATERIAL-CARD: NMAT2D NMAT2D NP2DMX PENALT
    deck.card(fi(2, 5), fi(mesh.nx * mesh.ny, 10), fi(0, 5), fi(0, 5))
    deck.card(fi(1, 5), fi(1, 5), fi(mesh.nodes, 5), fr(0.0, 10))
    deck.comment("element, corner nodes, material" + ("; then the mid-side and centre nodes"
                                                       if mesh.nodes == 9 else ""))
    for e, corners, mids in mesh.elements():                                  # ELEMENT-CARDs
        deck.card(fi(e, 10), *(fi(n, 10) for n in corners), fi(1, 10))
        if mids:
            deck.card(*(fi(n, 5) for n in mids))
    deck.card(fr(m["dens"], 10), fi(0, 5))                                    # DENSITY-CARD
    if indfl in (0, 2):
        deck.card(fr(m["cond"], 10))                                          # CONDUCTION-CARD
        deck.card(fr(m["spech"], 10))                                         # SPECIFIC-HEAT-CARD
    # FLUID-CARD: GX GY GZ AMI BETA TETA0
    deck.card(fr(0.0, 10), fr(0.0, 10), fr(0.0, 10), fr(m["visc"], 10), fr(0.0, 10), fr(0.0, 10))
    deck.card(fi(len(prescribed), 5), fi(0, 10), fi(0, 5))                    # BOUNDARY-COUNT-CARD
    if prescribed:
        deck.comment("node, degree of freedom, time function, value")
    for node, dof, value in prescribed:                                       # PRESCRIBED-VALUE-CARDs
        deck.free(node, dof, 1, value)
    deck.card(*(fr(0.0, 10) for _ in range(5)))                               # INITIAL-VALUE-CARD
    deck.card(fi(1, 5), fi(2, 5))                                             # TIME-FUNCTION-SIZE-CARD
    deck.comment("time function 1: constant 1")
    deck.card(fi(1, 5), fi(2, 5))                                             # TIME-FUNCTION-CARD
    deck.card(fr(0.0, 10), fr(1.0, 10))                                       # TIME-POINT-CARDs
    deck.card(fr(1.0e6, 10), fr(1.0, 10))
    deck.card("STOP")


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
            "u = 4 U y (1 - y), v = 0, p = 8 mu U (4 - x) = 0.8 (4 - x)."]:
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
            "Exact answer: T = 100 - 40 x at every node."]:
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


DECKS = {"cavity.dat": cavity, "channel.dat": channel, "conduction.dat": conduction}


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
