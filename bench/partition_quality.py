r"""How well the shares of golt-mpi's assembly cut the 3-D cavity: contiguous
ranges of the element numbering of equal work (what golt-mpi does) against
METIS on the elements' dual graph, with the equations renumbered so that
each process owns the rows of its own nodes.

For each: the element-matrix entries whose row another process owns (what
travels to the owners after every loop), the most one process sends, and
the imbalance of the work (the square of each element's free equations).

    usage: /usr/bin/python3 bench/partition_quality.py CAVITY.dat P

CAVITY.dat is the deck of bench/krylov_cavity_bench.cpp; a binary that
copies it, given as GOLT_KRYLOV_CAVITY_BINARY, keeps it:

    printf '#!/bin/sh\n[ "${OMPI_COMM_WORLD_RANK:-0}" = 0 ] && cp cavity.dat /tmp/cavity.dat\n' > /tmp/keep.sh
    chmod +x /tmp/keep.sh
    GOLT_KRYLOV_CAVITY_N=24 GOLT_KRYLOV_CAVITY_P=1 GOLT_KRYLOV_CAVITY_ROUTE=krylov \
      GOLT_KRYLOV_CAVITY_BINARY=/tmp/keep.sh build/release/bench/krylov_cavity_bench

METIS is called from Debian's libmetis5 (which PETSc and Gmsh bring) through
ctypes; numpy from Debian's python3-numpy.
"""
import ctypes, sys, numpy as np

deck = sys.argv[1]; P = int(sys.argv[2])
lines = open(deck).read().split('\n')
nn = int(lines[2].split()[0])
codes = np.zeros((nn, 4), dtype=np.int8)
# The node cards: the node, its four codes (1 fixed or absent), x, y, z.
for k, l in enumerate(lines):
    f = l.split()
    if len(f) == 9 and f[0] == '1' and k > 3:
        start = k; break
for i in range(nn):
    f = lines[start + i].split()
    codes[i] = [int(c) for c in f[1:5]]
free = (codes == 0).sum(axis=1)            # free dofs per node
elems = np.array([[int(c) for c in l.split()[1:]] for l in lines[start + nn:] if len(l.split()) == 11], dtype=np.int64) - 1
ne = len(elems)
# equation numbers node by node; row owner by blocks of equal rows
first_eq = np.concatenate([[0], np.cumsum(free)])
neq = first_eq[-1]
def owner_of_eq(e):
    q, r = divmod(neq, P)
    return np.where(e < r * (q + 1), e // (q + 1), r + (e - r * (q + 1)) // max(q, 1))

w = np.array([ (free[el].sum())**2 for el in elems], dtype=np.float64)  # order^2 of free equations

def measure(epart, node_owner, name):
    sent = np.zeros(P); own = np.zeros(P); work = np.zeros(P)
    for p in range(P):
        E = elems[epart == p]
        work[p] = w[epart == p].sum()
        fr = free[E]                      # (m,10)
        cols = fr.sum(axis=1)            # free eqs per element
        ro = node_owner[E]               # owner of each node's rows
        # entries of rows owned elsewhere: free(row node) * cols(element)
        sent[p] = ((ro != p) * fr * cols[:, None]).sum()
        own[p] = ((ro == p) * fr * cols[:, None]).sum()
    tot = sent.sum() + own.sum()
    print(f"{name:>28}: entries sent {sent.sum()/1e6:7.2f} M of {tot/1e6:7.2f} M ({100*sent.sum()/tot:5.2f} %), "
          f"most by one process {sent.max()/1e6:6.2f} M; work imbalance max/mean {work.max()/work.mean():.3f}")

# contiguous ranges of equal weight, row owner by equation blocks (golt's now)
cw = np.cumsum(w); epart = np.minimum((cw - w / 2) * P // cw[-1], P - 1).astype(np.int64)
node_owner_blocks = owner_of_eq(first_eq[:-1])
measure(epart, node_owner_blocks, "contiguous, row blocks")

# METIS on the dual graph (faces: 3 common nodes of the corner nodes)
metis = ctypes.CDLL("libmetis.so.5")
idx = ctypes.c_int32
corner = elems[:, :4].astype(np.int32)
eptr = (np.arange(ne + 1, dtype=np.int32) * 4)
eind = corner.ravel().copy()
vwgt = np.maximum(1, (w / w.min()).round()).astype(np.int32)
objval = idx(0); epart_m = np.zeros(ne, dtype=np.int32); npart_m = np.zeros(nn, dtype=np.int32)
opts = (idx * 40)(); metis.METIS_SetDefaultOptions(opts)
P_ = lambda a: a.ctypes.data_as(ctypes.POINTER(idx))
rc = metis.METIS_PartMeshDual(ctypes.byref(idx(ne)), ctypes.byref(idx(nn)), P_(eptr), P_(eind), P_(vwgt), None,
                              ctypes.byref(idx(3)), ctypes.byref(idx(P)), None, opts, ctypes.byref(objval),
                              P_(epart_m), P_(npart_m))
assert rc == 1, rc
epart_m = epart_m.astype(np.int64)
# rows renumbered so each process owns its nodes: a node goes to the lowest part among its elements
node_owner_m = np.full(nn, P, dtype=np.int64)
for j in range(10):
    np.minimum.at(node_owner_m, elems[:, j], epart_m)
measure(epart_m, node_owner_m, "METIS, rows renumbered")
# the same rule applied to the contiguous ranges (rows renumbered to follow the shares)
node_owner_c = np.full(nn, P, dtype=np.int64)
for j in range(10):
    np.minimum.at(node_owner_c, elems[:, j], epart)
measure(epart, node_owner_c, "contiguous, rows renumbered")
