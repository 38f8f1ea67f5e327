#!/usr/bin/python3
"""The 3-D lid-driven cavity at Re 100 of bench/krylov_cavity_bench.cpp, in
DOLFINx 0.5.2 (Debian's python3-dolfinx), the peer the Krylov route is
measured against. DOLFINx is a measuring tool here, not a dependency of
golt: install it with `apt-get install -y python3-dolfinx` and run it under
/usr/bin/python3.

    OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 \\
    mpirun -np 4 --bind-to core /usr/bin/python3 bench/dolfinx_cavity.py \\
        --n 16 --solver krylov|mumps

The problem, as bench/lid_cavity_deck.hpp writes it for golt: the unit cube
of n^3 cubes, each cut into six tetrahedra around its main diagonal (from
the cube's low corner to its high corner; create_box's tetrahedra are such
a split, checked below at every run), P2 velocity / P1 pressure (Taylor-
Hood, golt's 10-node mixed tetrahedra), nu 0.01, rho 1, the lid z = 1 moving
with u = 1 at the velocity nodes strictly inside the lid face (its edge
nodes at rest), every other wall at rest, the pressure held at (0, 0, 0).
Steady Newton from rest (the boundary values come in with the first
increment).

Solvers:
  mumps   preonly + LU, MUMPS
  krylov  FGMRES (right preconditioned, restart 100, rtol 1e-8 on the
          unpreconditioned residual) with PCFIELDSPLIT Schur (upper
          factorisation): the velocity block by one BoomerAMG V-cycle, the
          Schur complement by the pressure mass matrix scaled by -1/nu (the
          sign of this form's Schur complement) with Jacobi.

The differences from golt's problem:
  - quadrature: golt's 10-node cell takes the convective term on the
    4-point rule (degree 2); DOLFINx integrates it exactly (degree 5, 14
    points) unless --golt-rule is given, which takes it on the same 4-point
    rule (basix's degree-2 rule is that rule). With --golt-rule the two
    programs solve the same discrete problem: at 4^3 and 8^3 on MUMPS the
    least centre-line u is -0.2899677636 and -0.2198470866 against golt's
    listing -0.28997 and -0.21985 (its five digits), in the same Newton
    iterations (6 and 5); on DOLFINx's own quadrature -0.2895142758 and
    -0.2203909032 (5 and 5 iterations).
  - Newton's stop: DOLFINx's "incremental" criterion, the norm of the whole
    increment (velocity and pressure) over that of the first increment
    below 1e-6; golt takes each field's increment over its own first one.
    They stop at the same iteration on the checks above.
  - the mesh is numbered and partitioned by DOLFINx (graph partitioner of
    the Debian build); the element split itself is golt's.

Printed on rank 0: unknowns, Newton iterations, Krylov iterations of each
Newton step, the solve phase's wall time (the Newton solve) and the whole
run's (from the start of the script, imports and form compilation included:
the forms are compiled once per user into ~/.cache/fenics, so a first run
is longer), each rank's peak resident set (getrusage maxrss), the least u
along the centre line x = y = 0.5.

Measured on one machine, 8 cores, 24 GB, shared with other developers'
builds and tests (the 1-minute load average at each start given: the
machine was loaded far beyond its 8 cores, so the times are those of a
loaded machine, several times a quiet one's), 4 processes bound to cores
(mpirun -np 4 --bind-to core), one run each, DOLFINx 0.5.2, PETSc 3.18:

  n   P  setting  quadrature unknowns  Newton  Krylov its per step         solve s  total s  peak MB per rank    load at start (during)
  16  4  krylov   exact      112,724   5       32 189 190 188 186 (785)    608.8    616.0    447 436 419 407     6.6 (17-21)
  16  4  mumps    exact      112,724   5       -                           325.0    346.9    1093 1071 984 1146  22.5 (about 25)
  16  4  krylov   golt's     112,724   5       32 189 189 188 186 (784)    812.1    825.4    414 422 423 414     25.0 (18-22)

Least centre-line u at 16^3: -0.2156491066 at z = 0.46875 on both settings
with DOLFINx's exact quadrature (Krylov and MUMPS agree to 10 digits),
-0.2157017017 with golt's 4-point rule; golt (one process, sequential
MUMPS, same machine, load 9.7 at start) gives -0.21570 at z = 0.46875 in
its listing, in 5 Newton iterations (221 s, peak 2.41 GB). 24^3 and 32^3 (Krylov) and 20^3
(MUMPS) were not run: at this load the 24^3 Krylov run was estimated at
more than 30 minutes and would not have ended in the time the session had.
The Krylov iterations per Newton step grow from about 100 at 8^3 (2
processes) to about 190 at 16^3: BoomerAMG with PETSc's defaults on the P2
velocity block, no tuning (a strong threshold of 0.5 changed nothing at
8^3). At 8^3 on one process -log_view puts 78 % of the solve in PCApply
(37 ms a V-cycle on 15,468 unknowns).

Later, at lower loads (the README's table): 16^3 krylov 98 s (load 7),
24^3 krylov 434 s (load 5), and

  32  4  krylov   exact      859,812   5       27 183 191 190 186 (777)    1180.1   1203.9   2679 2658 2844 2681 3.1 (4-7)

with the least centre-line u -0.2155737021 at z = 0.46875.
"""

import time

T_START = time.perf_counter()

import argparse  # noqa: E402
import resource  # noqa: E402

import numpy as np  # noqa: E402
import ufl  # noqa: E402
from dolfinx import fem, mesh  # noqa: E402
from dolfinx.fem.petsc import NonlinearProblem  # noqa: E402
from dolfinx.nls.petsc import NewtonSolver  # noqa: E402
from mpi4py import MPI  # noqa: E402
from petsc4py import PETSc  # noqa: E402

NU = 0.01
RHO = 1.0
EPS = 1e-10


def check_main_diagonal_split(msh, n):
    """Every tetrahedron must hold its cube's low and high corners (a split
    of each cube around its main diagonal, as golt's decks cut them)."""
    tdim = msh.topology.dim
    x = msh.geometry.x
    gdm = msh.geometry.dofmap
    ncells = msh.topology.index_map(tdim).size_local
    bad = 0
    h = 1.0 / n
    for c in range(ncells):
        pts = x[gdm.links(c)]
        lo = np.floor(pts.mean(axis=0) / h) * h
        has_lo = np.any(np.all(np.abs(pts - lo) < EPS, axis=1))
        has_hi = np.any(np.all(np.abs(pts - (lo + h)) < EPS, axis=1))
        if not (has_lo and has_hi):
            bad += 1
    return msh.comm.allreduce(bad, op=MPI.SUM)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--n", type=int, default=8)
    ap.add_argument("--solver", choices=["mumps", "krylov"], default="krylov")
    ap.add_argument("--ksp-rtol", type=float, default=1e-8)
    ap.add_argument("--golt-rule", action="store_true",
                    help="the convective term on the 4-point rule of degree 2, as golt's 10-node cell "
                         "takes it (default: DOLFINx's own, exact degree)")
    ap.add_argument("--log", action="store_true", help="DOLFINx's log at INFO (Newton's norms)")
    args = ap.parse_args()
    if args.log:
        from dolfinx import log
        log.set_log_level(log.LogLevel.INFO)
    comm = MPI.COMM_WORLD
    rank = comm.rank
    n = args.n

    msh = mesh.create_box(comm, [np.array([0.0, 0.0, 0.0]), np.array([1.0, 1.0, 1.0])],
                          [n, n, n], mesh.CellType.tetrahedron)
    bad = check_main_diagonal_split(msh, n)
    if bad != 0 and rank == 0:
        print(f"WARNING: {bad} tetrahedra do not hold their cube's main diagonal")

    P2 = ufl.VectorElement("Lagrange", msh.ufl_cell(), 2)
    P1 = ufl.FiniteElement("Lagrange", msh.ufl_cell(), 1)
    W = fem.FunctionSpace(msh, ufl.MixedElement([P2, P1]))
    V, V_to_W = W.sub(0).collapse()
    Q, Q_to_W = W.sub(1).collapse()

    # Velocity: every wall, the value 1 (u) strictly inside the lid face.
    def lid_value(x):
        inside = (np.abs(x[2] - 1.0) < EPS) & (x[0] > EPS) & (x[0] < 1.0 - EPS) \
            & (x[1] > EPS) & (x[1] < 1.0 - EPS)
        return np.vstack((np.where(inside, 1.0, 0.0), np.zeros(x.shape[1]), np.zeros(x.shape[1])))

    def on_wall(x):
        return (np.abs(x[0]) < EPS) | (np.abs(x[0] - 1) < EPS) | (np.abs(x[1]) < EPS) \
            | (np.abs(x[1] - 1) < EPS) | (np.abs(x[2]) < EPS) | (np.abs(x[2] - 1) < EPS)

    u_wall = fem.Function(V)
    u_wall.interpolate(lid_value)
    wall_dofs = fem.locate_dofs_geometrical((W.sub(0), V), on_wall)
    bc_u = fem.dirichletbc(u_wall, wall_dofs, W.sub(0))

    p_zero = fem.Function(Q)
    p_zero.x.array[:] = 0.0
    corner_dofs = fem.locate_dofs_geometrical(
        (W.sub(1), Q), lambda x: (np.abs(x[0]) < EPS) & (np.abs(x[1]) < EPS) & (np.abs(x[2]) < EPS))
    bc_p = fem.dirichletbc(p_zero, corner_dofs, W.sub(1))
    bcs = [bc_u, bc_p]

    w = fem.Function(W)
    w.x.array[:] = 0.0
    u, p = ufl.split(w)
    v, q = ufl.TestFunctions(W)
    nu = fem.Constant(msh, PETSc.ScalarType(NU))
    rho = fem.Constant(msh, PETSc.ScalarType(RHO))
    # mu grad u : grad v + rho (grad u) u . v - p div v - q div u
    dx_conv = ufl.dx(metadata={"quadrature_degree": 2}) if args.golt_rule else ufl.dx
    F = (rho * nu * ufl.inner(ufl.grad(u), ufl.grad(v)) - p * ufl.div(v) - q * ufl.div(u)) * ufl.dx \
        + rho * ufl.inner(ufl.grad(u) * u, v) * dx_conv

    problem = NonlinearProblem(F, w, bcs=bcs)
    krylov_its = []
    first_form = [True]
    base_form = problem.form

    solver = NewtonSolver(comm, problem)
    solver.convergence_criterion = "incremental"
    solver.rtol = 1e-6
    solver.atol = 1e-14
    solver.max_it = 30
    solver.report = True
    ksp = solver.krylov_solver

    def form(x):
        # Called before each residual: after the first, a linear solve has
        # just ended.
        if not first_form[0]:
            krylov_its.append(ksp.getIterationNumber())
        first_form[0] = False
        base_form(x)

    problem.form = form
    solver.set_form(form)

    opts = PETSc.Options()
    prefix = "cavity_"  # PETSC_OPTIONS="-cavity_ksp_view" and the like reach it
    ksp.setOptionsPrefix(prefix)
    if args.solver == "mumps":
        opts[prefix + "ksp_type"] = "preonly"
        opts[prefix + "pc_type"] = "lu"
        opts[prefix + "pc_factor_mat_solver_type"] = "mumps"
        ksp.setFromOptions()
    else:
        # The preconditioner's matrix: the Jacobian with the pressure block
        # -M_p / nu (M_p the pressure mass matrix).
        _, dp = ufl.split(ufl.TrialFunction(W))
        J = ufl.derivative(F, w)
        Jp = J - (1.0 / nu) * dp * q * ufl.dx
        a_p = fem.form(Jp)
        Pmat = fem.petsc.create_matrix(a_p)

        def assemble_p(x, P):
            P.zeroEntries()
            fem.petsc.assemble_matrix(P, a_p, bcs=bcs)
            P.assemble()

        solver.setP(assemble_p, Pmat)

        imap = W.dofmap.index_map
        n_owned = imap.size_local
        start = imap.local_range[0]

        def owned_global(idx):
            idx = np.asarray(idx, dtype=np.int64)
            idx = idx[idx < n_owned]
            return np.sort(idx + start).astype(PETSc.IntType)

        is_u = PETSc.IS().createGeneral(owned_global(V_to_W), comm=comm)
        is_p = PETSc.IS().createGeneral(owned_global(Q_to_W), comm=comm)
        for k, val in {
            "ksp_type": "fgmres",
            "ksp_gmres_restart": 100,
            "ksp_rtol": args.ksp_rtol,
            "ksp_max_it": 2000,
            "pc_type": "fieldsplit",
            "pc_fieldsplit_type": "schur",
            "pc_fieldsplit_schur_fact_type": "upper",
            "pc_fieldsplit_schur_precondition": "a11",
            "fieldsplit_u_ksp_type": "preonly",
            "fieldsplit_u_pc_type": "hypre",
            "fieldsplit_u_pc_hypre_type": "boomeramg",
            "fieldsplit_p_ksp_type": "preonly",
            "fieldsplit_p_pc_type": "jacobi",
        }.items():
            opts[prefix + k] = val
        ksp.setFromOptions()
        ksp.getPC().setFieldSplitIS(("u", is_u), ("p", is_p))
        ksp.setFromOptions()

    unknowns = W.dofmap.index_map.size_global * W.dofmap.index_map_bs
    comm.Barrier()
    t0 = time.perf_counter()
    its, converged = solver.solve(w)
    comm.Barrier()
    t_solve = time.perf_counter() - t0

    # Least u along the centre line x = y = 0.5 (at the P2 nodes there).
    V0, V0_to_W = W.sub(0).sub(0).collapse()
    xs = V0.tabulate_dof_coordinates()
    on_line = (np.abs(xs[:, 0] - 0.5) < EPS) & (np.abs(xs[:, 1] - 0.5) < EPS)
    vals = w.x.array[np.asarray(V0_to_W)[on_line]]
    umin_local = vals.min() if vals.size else np.inf
    zs = xs[on_line, 2]
    z_local = zs[np.argmin(vals)] if vals.size else np.nan
    all_min = comm.gather((umin_local, z_local), root=0)

    t_total = time.perf_counter() - T_START
    peak_mb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    peaks = comm.gather(peak_mb, root=0)
    if rank == 0:
        umin, zmin = min(all_min, key=lambda t: t[0])
        with open("/proc/loadavg") as f:
            load = f.read().split()[0]
        rule = "golt's 4-point rule" if args.golt_rule else "exact"
        print(f"n {n}  P {comm.size}  solver {args.solver}  convection quadrature {rule}")
        print(f"unknowns {unknowns}")
        print(f"main-diagonal split: {'yes' if bad == 0 else f'NO ({bad} cells)'}")
        print(f"newton iterations {its}  converged {converged}")
        if args.solver == "krylov":
            print(f"krylov iterations per newton step {krylov_its}  total {sum(krylov_its)}")
        print(f"solve {t_solve:.1f} s  total {t_total:.1f} s")
        print("peak MB per rank " + " ".join(f"{m:.0f}" for m in peaks))
        print(f"centre-line u min {umin:.10f} at z = {zmin:.6f}")
        print(f"load at end {load}")


if __name__ == "__main__":
    main()
