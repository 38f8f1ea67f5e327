#!/usr/bin/python3
"""Readers of the result files, for the tests.

  readers.py unv FILE   strict checker of a universal file (datasets 15, 55,
                        57, 71, 757) from the public layout of the datasets:
                        dataset 15 in double (4I10,3E22.14) or single
                        precision (4I10,3E13.5) records, node labels once;
                        where the file has dataset 15, every node named by
                        datasets 71 and 55 is one of its labels; where it has
                        dataset 71, every element of dataset 57 is one of its
                        elements with as many nodes as 71 lists for it
  readers.py vtk FILE   meshio's reader of VTK legacy files
  readers.py pos FILE   gmsh's reader of parsed view files
  readers.py posvol FILE  the volume of every record of a parsed view file,
                        integrated by gmsh's own shape functions of the
                        record's element (its node order), so that a record
                        turned inside out has a negative volume

Each prints one line per finding, which the C++ tests read:
  unv: "DS i number" per dataset, "R6 i f1..f6", "R7 i ...", "N i label v..."
       (values per node or per element node), "E i label n" (elements of 71)
  vtk: "POINTS n", "CELLS type count", "CONN type i ids...", "PD name ncomp",
       "V name i v...", "X i x y z"
  pos: "VIEW name", "LIST name type count", "D name type i v..." (values only)
  posvol: "VOL name type i volume"
A violation of the layout prints "ERROR ..." and exits with status 1.
"""
import re
import sys

REAL13 = re.compile(r"^ *-?\d\.\d{5}E[+-]\d{2,3}$")
REAL20 = re.compile(r"^ *-?\d\.\d{12}E[+-]\d{2,3}$")
REAL13ANY = re.compile(r"^ *-?\d\.(\d{2}|\d{5})E[+-]\d{2,3}$")
REAL22 = re.compile(r"^ *-?0\.\d{14}E[+-]\d{2,3}$")
REAL13E = re.compile(r"^ *-?0\.\d{5}E[+-]\d{2,3}$")
NDV_OF_CHAR = {1: 1, 2: 3, 3: 6, 4: 6, 5: 9}


def fail(msg):
    print("ERROR " + msg)
    sys.exit(1)


def ints(line, width=10, where=""):
    if len(line) % width != 0 or not line:
        fail(f"{where}: integer record of length {len(line)} is not a multiple of {width}: {line!r}")
    out = []
    for k in range(0, len(line), width):
        f = line[k:k + width]
        if not re.match(r"^ *-?\d+$", f):
            fail(f"{where}: bad integer field {f!r}")
        out.append(int(f))
    return out


def reals(line, width, where, pattern=None):
    if len(line) % width != 0 or not line:
        fail(f"{where}: real record of length {len(line)} is not a multiple of {width}: {line!r}")
    out = []
    for k in range(0, len(line), width):
        f = line[k:k + width]
        if pattern is not None and not pattern.match(f):
            fail(f"{where}: bad real field {f!r}")
        try:
            out.append(float(f))
        except ValueError:
            fail(f"{where}: not a number {f!r}")
    return out


def check_unv(path):
    lines = open(path).read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    i = 0
    ds = 0
    labels15 = None     # node labels of dataset 15
    elements71 = None   # element label -> node count of dataset 71
    named = []          # (what, node) named by datasets 71 and 55
    pressures = []      # (element, node count) of dataset 57
    while i < len(lines):
        if lines[i] != "    -1":
            fail(f"line {i + 1}: expected a delimiter, found {lines[i]!r}")
        i += 1
        if i >= len(lines):
            fail("file ends after a delimiter")
        num = ints(lines[i], 6, f"line {i + 1}")[0]
        i += 1
        end = i
        while end < len(lines) and lines[end] != "    -1":
            end += 1
        if end >= len(lines):
            fail(f"dataset {num} at line {i} is not closed")
        body = lines[i:end]
        ds += 1
        print(f"DS {ds} {num}")
        if num == 15:
            if labels15 is None:
                labels15 = set()
            for k, l in enumerate(body):
                if len(l) == 106:
                    x = reals(l[40:], 22, "dataset 15", REAL22)
                elif len(l) == 79:
                    x = reals(l[40:], 13, "dataset 15", REAL13E)
                else:
                    fail(f"dataset 15 record {k + 1}: length {len(l)}")
                a = ints(l[:40], 10, "dataset 15")
                if a[0] in labels15:
                    fail(f"dataset 15: node {a[0]} twice")
                labels15.add(a[0])
                print("X %d %r %r %r" % (a[0], x[0], x[1], x[2]))
        elif num == 757:
            if len(body) < 2:
                fail("dataset 757 too short")
        elif num == 71:
            k = 0
            while k < len(body):
                h = ints(body[k], 10, "dataset 71 header")
                if len(h) != 7:
                    fail(f"dataset 71: header of {len(h)} fields")
                n = h[6]
                k += 1
                got = []
                while len(got) < n:
                    if k >= len(body):
                        fail("dataset 71: node list cut short")
                    row = ints(body[k], 10, "dataset 71 nodes")
                    if len(row) > 8:
                        fail("dataset 71: more than 8 nodes a line")
                    got += row
                    k += 1
                if len(got) != n:
                    fail(f"dataset 71: element {h[0]} lists {len(got)} nodes, announces {n}")
                named += [(f"dataset 71: element {h[0]}", v) for v in got]
                if elements71 is None:
                    elements71 = {}
                elements71[h[0]] = n
                print(f"E {ds} {h[0]} {h[2]} {n}")
        elif num in (55, 57):
            if len(body) < 8:
                fail(f"dataset {num}: header records missing")
            for k in range(5):
                if len(body[k]) > 80:
                    fail(f"dataset {num}: ID record {k + 1} longer than 80")
            r6 = ints(body[5], 10, f"dataset {num} record 6")
            if len(r6) != 6:
                fail(f"dataset {num}: record 6 holds {len(r6)} fields")
            model, anal, char, spec, dtype, ndv = r6
            if model not in (0, 1, 2, 3):
                fail(f"dataset {num}: model type {model}")
            if anal not in range(0, 8):
                fail(f"dataset {num}: analysis type {anal}")
            if char not in range(0, 6):
                fail(f"dataset {num}: data characteristic {char}")
            if dtype not in (2, 4):
                fail(f"dataset {num}: data type {dtype} is not real single (2) or double (4)")
            if char in NDV_OF_CHAR and NDV_OF_CHAR[char] != ndv:
                fail(f"dataset {num}: characteristic {char} has {NDV_OF_CHAR[char]} values, record 6 announces {ndv}")
            r7 = ints(body[6], 10, f"dataset {num} record 7")
            if len(r7) < 2 or len(r7) != 2 + r7[0]:
                fail(f"dataset {num}: record 7 announces {r7[0] if r7 else '?'} integers, holds {len(r7) - 2}")
            if anal == 1 and r7[:2] != [1, 1]:
                fail(f"dataset {num}: a static analysis has one integer and one real, record 7 {r7}")
            if anal == 4 and r7[:2] != [2, 1]:
                fail(f"dataset {num}: a transient analysis has two integers and one real, record 7 {r7}")
            nreal = r7[1]
            k = 7
            got = []
            while len(got) < nreal:
                got += reals(body[k], 13, f"dataset {num} record 8")
                k += 1
            print("R6 %d %s" % (ds, " ".join(map(str, r6))))
            print("R7 %d %s" % (ds, " ".join(map(str, r7))))
            print("R8 %d %r" % (ds, got[0]))
            width = 13 if dtype == 2 else 20
            perline = 6 if dtype == 2 else 4

            def values(count, where):
                nonlocal k
                vals = []
                while len(vals) < count:
                    if k >= len(body):
                        fail(f"{where}: values cut short")
                    row = body[k]
                    if row.strip() and len(row) % width == 0 and len(row) // width <= perline:
                        vals += reals(row, width, where, REAL13ANY if width == 13 else REAL20)
                    else:
                        fail(f"{where}: record {row!r} is not {perline} fields of {width} or fewer")
                    k += 1
                if len(vals) != count:
                    fail(f"{where}: {len(vals)} values, record 6 announces {count}")
                return vals

            if num == 55:
                seen = set()
                while k < len(body):
                    node = ints(body[k], 10, f"dataset 55 node record")
                    if len(node) != 1:
                        fail("dataset 55: node record of more than one field")
                    if node[0] in seen:
                        fail(f"dataset 55: node {node[0]} twice")
                    seen.add(node[0])
                    named.append((f"dataset {num} (number {ds})", node[0]))
                    k += 1
                    v = values(ndv, f"dataset 55 node {node[0]}")
                    print("N %d %d %s" % (ds, node[0], " ".join(repr(x) for x in v)))
            else:
                while k < len(body):
                    h = ints(body[k], 10, "dataset 57 element record")
                    if len(h) != 4:
                        fail(f"dataset 57: element record of {len(h)} fields")
                    el, iexp, nn, nvd = h
                    if iexp not in (1, 2):
                        fail(f"dataset 57: expansion code {iexp}")
                    if nvd != ndv:
                        fail(f"dataset 57: element {el} has {nvd} values per node, record 6 {ndv}")
                    k += 1
                    allv = []
                    for _ in range(nn if iexp == 1 else 1):
                        allv += values(ndv, f"dataset 57 element {el}")
                    pressures.append((el, nn))
                    print("EN %d %d %d" % (ds, el, nn))
                    print("N %d %d %s" % (ds, el, " ".join(repr(x) for x in allv)))
        else:
            fail(f"unexpected dataset {num}")
        i = end + 1
    if labels15 is not None:
        for what, node in named:
            if node not in labels15:
                fail(f"{what} names node {node}, which dataset 15 does not define")
    if elements71 is not None:
        for el, nn in pressures:
            if el not in elements71:
                fail(f"dataset 57: element {el} is not in dataset 71")
            if elements71[el] != nn:
                fail(f"dataset 57: element {el} has {nn} nodes, dataset 71 lists {elements71[el]}")
    print(f"COUNT {ds}")


def check_vtk(path):
    import meshio
    m = meshio.read(path)
    print(f"POINTS {len(m.points)}")
    for i, p in enumerate(m.points):
        print("X %d %r %r %r" % (i, p[0], p[1], p[2]))
    for block in m.cells:
        print(f"CELLS {block.type} {len(block.data)}")
        for i, c in enumerate(block.data):
            print("CONN %s %d %s" % (block.type, i, " ".join(str(int(v)) for v in c)))
    for name, data in m.point_data.items():
        nc = 1 if data.ndim == 1 else data.shape[1]
        print(f"PD {name} {nc}")
        for i, v in enumerate(data):
            vals = [v] if nc == 1 else list(v)
            print("V %s %d %s" % (name, i, " ".join(repr(float(x)) for x in vals)))


def check_pos(path):
    import gmsh
    gmsh.initialize(["-noenv"], readConfigFiles=False)
    gmsh.option.setNumber("General.Terminal", 0)
    try:
        gmsh.open(path)
        for tag in gmsh.view.getTags():
            name = gmsh.option.getString(f"View[{gmsh.view.getIndex(tag)}].Name")
            print(f"VIEW {name}")
            types, counts, data = gmsh.view.getListData(tag)
            for t, n, d in zip(types, counts, data):
                print(f"LIST {name} {t} {n}")
                per = len(d) // n if n else 0
                for i in range(n):
                    chunk = d[i * per:(i + 1) * per]
                    print("D %s %s %d %s" % (name, t, i, " ".join(repr(float(x)) for x in chunk)))
    finally:
        gmsh.finalize()


def check_pos_volumes(path):
    import gmsh
    gmsh.initialize(["-noenv"], readConfigFiles=False)
    gmsh.option.setNumber("General.Terminal", 0)
    # gmsh element types of the list records: tetrahedron, prism, hexahedron.
    element = {"SS": 4, "VS": 4, "SI": 6, "VI": 6, "SH": 5, "VH": 5}
    nodes = {4: 4, 6: 6, 5: 8}
    try:
        gmsh.open(path)
        rules = {}
        for t in nodes:
            pts, w = gmsh.model.mesh.getIntegrationPoints(t, "Gauss2")
            _, grads, _ = gmsh.model.mesh.getBasisFunctions(t, pts, "GradLagrange")
            rules[t] = (w, grads)
        for tag in gmsh.view.getTags():
            name = gmsh.option.getString(f"View[{gmsh.view.getIndex(tag)}].Name")
            types, counts, data = gmsh.view.getListData(tag)
            for typ, n, d in zip(types, counts, data):
                if typ not in element:
                    fail(f"record type {typ} has no volume")
                t = element[typ]
                nn = nodes[t]
                w, grads = rules[t]
                per = len(d) // n if n else 0
                for i in range(n):
                    c = d[i * per:i * per + 3 * nn]
                    x = [[c[k * nn + j] for k in range(3)] for j in range(nn)]
                    vol = 0.0
                    for g, wg in enumerate(w):
                        J = [[0.0] * 3 for _ in range(3)]
                        for j in range(nn):
                            dn = grads[3 * (g * nn + j):3 * (g * nn + j) + 3]
                            for a in range(3):
                                for b in range(3):
                                    J[a][b] += x[j][a] * dn[b]
                        det = (J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1])
                               - J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0])
                               + J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]))
                        vol += wg * det
                    print("VOL %s %s %d %r" % (name, typ, i, vol))
    finally:
        gmsh.finalize()


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    {"unv": check_unv, "vtk": check_vtk, "pos": check_pos, "posvol": check_pos_volumes}[kind](path)
