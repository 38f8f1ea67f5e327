// A stenosed vessel of elliptical section (cm): semi-axes a = 0.3 (x) and
// b = 0.2 (y), length 4 along z, a smooth stenosis between z = 1.2 and 2.8
// whose narrowest section (z = 2) has its semi-axes scaled by 0.7 (half the
// area). Physical groups: volume "fluid", surfaces "inlet" (z = 0), "outlet"
// (z = 4) and "wall" (the rest of the boundary). Meshed by vessel.py with
// gmsh's Python API into 10-node tetrahedra of size h (the number h below,
// or -setnumber h VALUE).
SetFactory("OpenCASCADE");
DefineConstant[ h = 0.12 ];
a = 0.3; b = 0.2; L = 4.0;
z0 = 1.2; z1 = 2.8; smin = 0.7;

// The straight parts: the inlet and outlet sections extruded.
Ellipse(1) = {0, 0, 0, a, b};
Curve Loop(1) = {1};
Plane Surface(1) = {1};
Extrude {0, 0, z0} { Surface{1}; }
Ellipse(100) = {0, 0, z1, a, b};
Curve Loop(100) = {100};
Plane Surface(100) = {100};
Extrude {0, 0, L - z1} { Surface{100}; }

// The stenosis: sections s(z) = 1 - (1 - smin)(1 - cos(2 pi (z - z0)/(z1 - z0)))/2.
n = 8;
For i In {0:n}
  z = z0 + i * (z1 - z0) / n;
  s = 1 - (1 - smin) * (1 - Cos(2 * Pi * i / n)) / 2;
  Ellipse(200 + i) = {0, 0, z, s * a, s * b};
  Curve Loop(200 + i) = {200 + i};
EndFor
ThruSections(10) = {200:200 + n};

Coherence;

eps = 1e-6;
inlet[] = Surface In BoundingBox{-1, -1, -eps, 1, 1, eps};
outlet[] = Surface In BoundingBox{-1, -1, L - eps, 1, 1, L + eps};
seam[] = Surface In BoundingBox{-1, -1, z0 - eps, 1, 1, z0 + eps};
seam[] += Surface In BoundingBox{-1, -1, z1 - eps, 1, 1, z1 + eps};
wall[] = Surface{:};
wall[] -= {inlet[], outlet[], seam[]};
Physical Volume("fluid") = Volume{:};
Physical Surface("inlet") = inlet[];
Physical Surface("outlet") = outlet[];
Physical Surface("wall") = wall[];

Mesh.MeshSizeMax = h;
Mesh.MeshSizeMin = h / 3;
Mesh.ElementOrder = 2;
Mesh.HighOrderOptimize = 1;
