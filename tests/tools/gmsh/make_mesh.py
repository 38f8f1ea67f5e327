#!/usr/bin/python3
"""Test meshes of golt-gmsh, made by gmsh's Python API at test time.

    make_mesh.py ellipse H OUT.msh          elliptical pipe a = 0.5, b = 0.3 along z, length 1,
                                            10-node tetrahedra of size H; groups fluid, inlet
                                            (z = 0), outlet (z = 1), wall
    make_mesh.py cylinder A L H OUT.msh     circular pipe of radius A along z, length L, 10-node
                                            tetrahedra of size H; groups as the ellipse's
    make_mesh.py channel NX NY OUT.msh [flip]  plane channel 2 x 1, NX x NY 9-node quadrangles;
                                            groups fluid, inlet (x = 0), outlet (x = 2), wall
                                            (y = 0 and 1), bottom (y = 0), top (y = 1);
                                            flip: the surface clockwise
    make_mesh.py pipe NR NZ OUT.msh         meridian plane of a pipe, radius 0.5 (x), length 2
                                            (y), 9-node quadrangles; groups fluid, inlet (y = 0),
                                            outlet (y = 2), wall (x = 0.5), axis (x = 0)
    make_mesh.py block KIND N OUT.msh       unit cube, KIND tet4, tet10, hex8 or hex20, N cells a side;
                                            groups solid, hot (x = 0), cold (x = 1), sides
    make_mesh.py tri OUT.msh                a square of triangles (a kind golt cannot run)
    make_mesh.py duct N L NL OUT.msh [mixed]  a square duct 0 < x, y < 1 along z, 0 < z < L: the section
                                            triangulated at size 1/N and extruded in NL layers of
                                            6-node prisms (mixed: prisms to z = L/2, 4-node
                                            tetrahedra beyond); groups fluid, inlet (z = 0), outlet
                                            (z = L), wall
    make_mesh.py shell A B HA HB OUT.msh    the shell between concentric spheres of radii A < B
                                            about the origin, 10-node tetrahedra of size HA at
                                            r = A growing linearly to HB at r = B; groups fluid,
                                            inner (r = A), outer (r = B)
    make_mesh.py annulus R1 R2 L H OUT.msh  the gap between coaxial cylinders of radii R1 < R2 about
                                            the z axis, 0 < z < L, 10-node tetrahedra of size H;
                                            groups fluid, inner (r = R1), outer (r = R2), ends
                                            (z = 0 and L)

The file format follows OUT's suffix: .msh22 and .msh22b write version 2.2
(ASCII, binary), .mshb version 4.1 binary, .msh version 4.1 ASCII; the file
is written as OUT all the same.
"""
import os
import sys

import gmsh


def name(dim, tags, label):
    g = gmsh.model.addPhysicalGroup(dim, tags)
    gmsh.model.setPhysicalName(dim, g, label)


def write(out):
    base, ext = os.path.splitext(out)
    version, binary = {".msh22": (2.2, 0), ".msh22b": (2.2, 1), ".mshb": (4.1, 1)}.get(ext, (4.1, 0))
    gmsh.option.setNumber("Mesh.MshFileVersion", version)
    gmsh.option.setNumber("Mesh.Binary", binary)
    gmsh.write(base + ".msh")
    if ext != ".msh":
        os.replace(base + ".msh", out)


def classify(dim, test):
    """The entities of dimension DIM whose centre passes TEST."""
    return [t for d, t in gmsh.model.getEntities(dim) if test(gmsh.model.occ.getCenterOfMass(d, t))]


def rectangle(x0, y0, lx, ly, nx, ny, flip):
    geo = gmsh.model.geo
    p = [geo.addPoint(x0, y0, 0), geo.addPoint(x0 + lx, y0, 0), geo.addPoint(x0 + lx, y0 + ly, 0),
         geo.addPoint(x0, y0 + ly, 0)]
    l = [geo.addLine(p[i], p[(i + 1) % 4]) for i in range(4)]   # bottom, right, top, left
    loop = geo.addCurveLoop([-l[3], -l[2], -l[1], -l[0]] if flip else l)
    s = geo.addPlaneSurface([loop])
    for i, n in ((0, nx), (2, nx), (1, ny), (3, ny)):
        geo.mesh.setTransfiniteCurve(l[i], n + 1)
    geo.mesh.setTransfiniteSurface(s)
    geo.mesh.setRecombine(2, s)
    geo.synchronize()
    return s, l


def quadratic_quads():
    gmsh.option.setNumber("Mesh.ElementOrder", 2)
    gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 0)
    gmsh.model.mesh.generate(2)


def main():
    gmsh.initialize()
    gmsh.option.setNumber("General.Terminal", 0)
    what = sys.argv[1]
    if what in ("ellipse", "cylinder"):
        if what == "ellipse":
            a, b, length, h, out = 0.5, 0.3, 1.0, float(sys.argv[2]), sys.argv[3]
        else:
            a, length, h, out = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
            b = a
        occ = gmsh.model.occ
        occ.addDisk(0, 0, 0, a, b)
        occ.extrude([(2, 1)], 0, 0, length)
        occ.synchronize()
        name(3, [t for _, t in gmsh.model.getEntities(3)], "fluid")
        name(2, classify(2, lambda c: abs(c[2]) < 1e-9), "inlet")
        name(2, classify(2, lambda c: abs(c[2] - length) < 1e-9), "outlet")
        name(2, classify(2, lambda c: 1e-9 < c[2] < length - 1e-9), "wall")
        gmsh.option.setNumber("Mesh.MeshSizeMax", h)
        gmsh.option.setNumber("Mesh.ElementOrder", 2)
        gmsh.option.setNumber("Mesh.HighOrderOptimize", 2)
        gmsh.model.mesh.generate(3)
    elif what in ("channel", "pipe"):
        n1, n2, out = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
        flip = len(sys.argv) > 5 and sys.argv[5] == "flip"
        if what == "channel":
            s, l = rectangle(0, 0, 2.0, 1.0, n1, n2, flip)
            name(2, [s], "fluid")
            name(1, [l[3]], "inlet")
            name(1, [l[1]], "outlet")
            name(1, [l[0], l[2]], "wall")
            name(1, [l[0]], "bottom")
            name(1, [l[2]], "top")
        else:
            s, l = rectangle(0, 0, 0.5, 2.0, n1, n2, flip)
            name(2, [s], "fluid")
            name(1, [l[0]], "inlet")
            name(1, [l[2]], "outlet")
            name(1, [l[1]], "wall")
            name(1, [l[3]], "axis")
        quadratic_quads()
    elif what == "block":
        kind, n, out = sys.argv[2], int(sys.argv[3]), sys.argv[4]
        geo = gmsh.model.geo
        p = [geo.addPoint(0, 0, 0), geo.addPoint(0, 1, 0), geo.addPoint(0, 1, 1), geo.addPoint(0, 0, 1)]
        l = [geo.addLine(p[i], p[(i + 1) % 4]) for i in range(4)]
        s = geo.addPlaneSurface([geo.addCurveLoop(l)])
        for c in l:
            geo.mesh.setTransfiniteCurve(c, n + 1)
        geo.mesh.setTransfiniteSurface(s)
        hexahedra = kind.startswith("hex")
        if hexahedra:
            geo.mesh.setRecombine(2, s)
        ext = geo.extrude([(2, s)], 1, 0, 0, numElements=[n], recombine=hexahedra)
        geo.synchronize()
        volume = [t for d, t in ext if d == 3]
        top = [t for d, t in ext if d == 2][0]
        sides = [t for d, t in ext if d == 2][1:]
        name(3, volume, "solid")
        name(2, [s], "hot")
        name(2, [top], "cold")
        name(2, sides, "sides")
        if kind in ("tet10", "hex20"):
            gmsh.option.setNumber("Mesh.ElementOrder", 2)
            gmsh.option.setNumber("Mesh.SecondOrderIncomplete", 1 if kind == "hex20" else 0)
        gmsh.model.mesh.generate(3)
    elif what == "shell":
        a, b, ha, hb, out = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), sys.argv[6]
        occ = gmsh.model.occ
        occ.cut([(3, occ.addSphere(0, 0, 0, b))], [(3, occ.addSphere(0, 0, 0, a))])
        occ.synchronize()
        name(3, [t for _, t in gmsh.model.getEntities(3)], "fluid")
        spheres = [t for _, t in gmsh.model.getEntities(2)]
        area = {t: gmsh.model.occ.getMass(2, t) for t in spheres}   # the inner sphere has the smaller area
        name(2, [t for t in spheres if area[t] < 2 * 3.14159265 * (a * a + b * b)], "inner")
        name(2, [t for t in spheres if area[t] > 2 * 3.14159265 * (a * a + b * b)], "outer")
        field = gmsh.model.mesh.field
        f = field.add("MathEval")
        field.setString(f, "F", "%.17g + %.17g * (Sqrt(x * x + y * y + z * z) - %.17g)" % (ha, (hb - ha) / (b - a), a))
        field.setAsBackgroundMesh(f)
        gmsh.option.setNumber("Mesh.MeshSizeExtendFromBoundary", 0)
        gmsh.option.setNumber("Mesh.MeshSizeFromPoints", 0)
        gmsh.option.setNumber("Mesh.MeshSizeFromCurvature", 0)
        gmsh.option.setNumber("Mesh.ElementOrder", 2)
        gmsh.model.mesh.generate(3)
    elif what == "annulus":
        r1, r2, length, h, out = float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), sys.argv[6]
        occ = gmsh.model.occ
        occ.cut([(3, occ.addCylinder(0, 0, 0, 0, 0, length, r2))], [(3, occ.addCylinder(0, 0, 0, 0, 0, length, r1))])
        occ.synchronize()
        name(3, [t for _, t in gmsh.model.getEntities(3)], "fluid")
        ends = classify(2, lambda c: abs(c[2]) < 1e-9 or abs(c[2] - length) < 1e-9)
        sides = [t for _, t in gmsh.model.getEntities(2) if t not in ends]
        mid = 3.14159265 * (r1 + r2) * length   # between the areas of the two cylinders
        name(2, [t for t in sides if gmsh.model.occ.getMass(2, t) < mid], "inner")
        name(2, [t for t in sides if gmsh.model.occ.getMass(2, t) > mid], "outer")
        name(2, ends, "ends")
        gmsh.option.setNumber("Mesh.MeshSizeMax", h)
        gmsh.option.setNumber("Mesh.MeshSizeFromCurvature", 0)
        gmsh.option.setNumber("Mesh.ElementOrder", 2)
        gmsh.option.setNumber("Mesh.HighOrderOptimize", 2)
        gmsh.model.mesh.generate(3)
    elif what == "duct":
        n, length, layers, out = int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
        mixed = len(sys.argv) > 6 and sys.argv[6] == "mixed"
        geo = gmsh.model.geo
        p = [geo.addPoint(0, 0, 0, 1.0 / n), geo.addPoint(1, 0, 0, 1.0 / n), geo.addPoint(1, 1, 0, 1.0 / n),
             geo.addPoint(0, 1, 0, 1.0 / n)]
        l = [geo.addLine(p[i], p[(i + 1) % 4]) for i in range(4)]
        s = geo.addPlaneSurface([geo.addCurveLoop(l)])
        first = length / 2 if mixed else length
        ext = geo.extrude([(2, s)], 0, 0, first, numElements=[layers], recombine=True)
        top = ext[0][1]
        volumes = [ext[1][1]]
        walls = [t for d, t in ext[2:] if d == 2]
        outlet = top
        if mixed:
            rest = geo.extrude([(2, top)], 0, 0, length - first)
            outlet = rest[0][1]
            volumes.append(rest[1][1])
            walls += [t for d, t in rest[2:] if d == 2]
        geo.synchronize()   # the second volume, extruded without layers, is meshed freely: tetrahedra
        name(3, volumes, "fluid")
        name(2, [s], "inlet")
        name(2, [outlet], "outlet")
        name(2, walls, "wall")
        gmsh.model.mesh.generate(3)
    elif what == "tri":
        out = sys.argv[2]
        gmsh.model.occ.addRectangle(0, 0, 0, 1, 1)
        gmsh.model.occ.synchronize()
        name(2, [1], "fluid")
        name(1, [t for _, t in gmsh.model.getEntities(1)], "wall")
        gmsh.option.setNumber("Mesh.MeshSizeMax", 0.5)
        gmsh.model.mesh.generate(2)
    else:
        sys.exit("unknown mesh " + what)
    write(out)
    gmsh.finalize()


main()
