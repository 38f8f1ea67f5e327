// Checks of the deck as a whole that the deck reader makes once the cards
// they need are read: the moving mesh against IALE, the pressure level of
// the mixed form, the materials against what the loop of the run takes of
// them, the temperature level of steady heat, the traction records and the
// outlet model. Refusals are deck errors; warnings go to the console and the
// listing and the run goes on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "driver/mesh_cards.hpp"
#include "base/platform/cards.hpp"

namespace golt {

// A warning of the input or of a run: its lines on the console and, when
// it is open, on the listing unit IOUT.
void warn_console_and_listing(std::int32_t IOUT, const std::vector<std::string>& lines);

// Whether the built-in wall motion moves nodes in this run: the spatial
// chamber (any MODMOT) and the plane motions 1 (but not its pulsating inflow
// row, WMP30 = 1, which writes velocities only), 2, 5 and 11, in a
// transient run (NSTAC = 0).
bool wall_motion_moves_mesh(std::int32_t NETIP, std::int32_t MODMOT, std::int32_t NSTAC);

// IALE against the mesh motion and the kind (BASIC1 is the BASIC-DATA-1
// card): IALE = 1 on tetrahedra whose mesh moves is refused (their loops
// have no convection relative to the mesh), on a fixed one warned of as
// without effect; so it is on the rows of the cell loop WEDS3D (8-node rows,
// METOD = 4, PENALT >= 1), which it cuts into tetrahedra, where the mesh
// moves. A moving mesh under IALE = 0 is warned of, with the settings that
// take the mesh velocity under METOD.
void check_mesh_motion(const fio::CardImage& BASIC1, std::int32_t NETIP, std::int32_t NP2DMX,
                       std::int32_t MODMOT, std::int32_t NSTAC, std::int32_t IALE, std::int32_t METOD,
                       double PENALT, std::int32_t IOUT);

// Visits the nodes that carry a pressure (a corner, or the node of a
// tetrahedron's word after its nodes), once per element that holds them,
// until `visit` returns false.
void for_each_pressure_node(std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET, const std::int32_t* NEL,
                            std::int32_t NP, const std::function<bool(std::int32_t)>& visit);

// Whether a node that carries a pressure (a corner, or the node of a
// tetrahedron's word after its nodes) has its pressure prescribed (code 4 of
// IDKOD not 0).
bool pressure_prescribed(std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET, const std::int32_t* NEL,
                         std::int32_t NP, const std::int32_t* IDKOD);

// The mixed form of 9-node quadrilaterals and 5- and 10-node tetrahedra
// leaves the pressure level undetermined when no pressure node has its
// pressure prescribed (code 4 of IDKOD) and no open boundary fixes it: an
// open boundary is a side (face) of one element with a free velocity at one
// of its nodes, where the natural condition mu du/dn - p n = 0 holds. A
// tetrahedral face under a traction record (NGPSIL(8, NUMST)) is none: the
// tetrahedral loops load it with the traction of the current state, which
// takes the natural condition away. The plane records keep it (their load
// is mu du/dn alone, or a heat flux), so they fix the level as an open side
// without a record does. RECORDS, when given, tells whether the level is
// undetermined only because every open face carries a record. A slip
// boundary (a free tangential velocity) leaves the level undetermined too,
// but is not looked for.
// FACES is the face index of the element table NEL(NP2DMX + 1, NET).
bool pressure_level_undetermined(const FaceIndex& FACES, std::int32_t NET, std::int32_t NP,
                                 const std::int32_t* IDKOD, std::int32_t NUMST, double PENALT, std::int32_t INDFL,
                                 const std::int32_t* NGPSIL = nullptr, bool* RECORDS = nullptr);

// The warning at input (RECORDS: the open faces all carry traction
// records), and its repetition with the iteration-limit message of such a
// run.
void warn_pressure_level(std::int32_t IOUT, bool RECORDS = false);
void set_pressure_level_undetermined(bool undetermined, bool RECORDS = false);
bool pressure_level_is_undetermined();
void write_pressure_level_reminder(std::int32_t IOUT);

// MBAND = 1: the pressure equations of the mixed form are numbered after
// the velocities (set at input, read by the singular-system stop).
void set_pressures_numbered_last(bool last);
bool pressures_numbered_last();

// What the element loop of the run takes of each element's own material
// (the row word after its nodes); everything else, and the body force and
// buoyancy values (GX, GY, GZ, BETA, TETA0) in every loop, is the last
// material's for every element.
enum class MaterialLookup {
  None,  // nothing (ELAL3D, EXIM3D, SEGR3D, the cell loops, TETR3D on 10- and 11-node rows)
  Heat,  // conductivity and specific heat, where the word names a material (TETR3D on 4- and 5-node rows;
         // an element whose word names none keeps the values of the element before it)
  All,   // density, viscosity, conductivity and specific heat (the plane loops, HEXA3D)
};
MaterialLookup material_lookup(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE, double PENALT,
                               std::int32_t NP2DMX);

// The mesh as the checks at input see it.
struct InputMesh {
  std::int32_t NETIP = 0, NP2DMX = 0, NET = 0, NP = 0;
  double PENALT = 0.0;                  // below 1: the mixed form
  const std::int32_t* NEL = nullptr;    // NEL(NP2DMX + 1, NET)
  const std::int32_t* IDKOD = nullptr;  // IDKOD(6, NP): the codes after the forced ones
  const std::vector<long>* element_lines = nullptr;  // deck line of each element's card, by number
  const std::vector<long>* node_lines = nullptr;     // deck line of each node's card, by number
};

// Materials that differ in a value the loop of the run takes from the last
// material for every element (LOOP names it) are refused at the card of the
// first material that differs: the density and viscosity where the deck has
// free velocities (FLOW) or temperatures (HEAT: the density of the heat
// terms), the conductivity and specific heat where it has free
// temperatures, the body force and, where it is not 0, the buoyancy values
// where it has free velocities. Under MaterialLookup::Heat an element whose
// word names no material is refused when the materials differ in
// conductivity or specific heat. In the mixed form of a deck with free
// velocities that word is the element's pressure node as well: with several
// materials a word that names one is refused at its ELEMENT-CARD (every
// pressure slot of the element would take that node's pressure), and the
// conductivity and specific heat are then the last material's for every
// element, as under MaterialLookup::None.
void check_material_values(const InputMesh& m, MaterialLookup lookup, const char* LOOP,
                           const std::vector<MaterialCards>& cards, bool FLOW, bool HEAT);

// Whether each node 1..NP (index n) is held by an element of the table
// NEL(NDIM + 1, NET): named by one of the words 1..NDIM of its row.
std::vector<char> nodes_held(const std::int32_t* NEL, std::int64_t NDIM, std::int64_t NET, std::int64_t NP);

// A node that no element holds has no terms in any equation (no element
// gives it a viscous, a time or a conduction term): a free velocity
// component there, or a free temperature (INDFL not 20), is refused at its
// NODE-CARD, in every kind, method and run, steady or transient. (A free
// pressure there is refused with the pressures no element carries.)
void check_orphan_nodes(const InputMesh& m, std::int32_t INDFL);

// Steady heat (free temperatures in a steady run): every free temperature
// must lie in an element of nonzero conductivity (as the loop takes it, see
// MaterialLookup), and every part of the mesh that such elements join must
// hold a fixed temperature; else the temperature equations are singular
// (the level of the temperature is fixed only up to a constant). Refused at
// the CONDUCTION-CARD of the material that leaves a node without
// conduction, or at the NODE-CARD of a free temperature. A side heat flux
// has no term in the matrix and fixes no level.
void check_steady_heat(const InputMesh& m, MaterialLookup lookup, const std::vector<MaterialCards>& cards,
                       std::int32_t INDFL);

// Surface-traction records (NGPSIL(8, NUMST), their deck lines LINES) that
// do nothing, or do it twice: a second record on a face (side) already
// loaded, and direction flags that are not 0 or 1 (plane records of the
// loops that read them, ELAL2D and SEGR2D: word 4 also 3, the side
// evaluated without a load). The tetrahedral loops read no flags: they load
// a face with the traction of the current state in every direction, so a
// flag 0 there is refused too. The coupled plane loop (ELEM2D) takes a
// record as a heat flux into its side (word 4 its time function) and reads
// no flags: a value in word 5 is refused, and so is a record where the deck
// has no free temperature (HEAT false) unless the flow index reads it (it
// takes its face area from the records): where it is written
// (flow_index_written of the first period's step count NKORP1 and NPRINT)
// and the input lets it be formed (flow_index_input of the records on
// CORD(3, NP) and time function 1 of TABF(2, NTABFT, *), ITFMAX(NTABFT));
// otherwise it would do nothing. Records whose flags load no direction are
// refused alike: plane records of ELAL2D and SEGR2D with flags (0, 0),
// records of ELAL3D with flags (0, 0, 0) in words 6-8 or in a heat-only run
// (INDFL = 2: it loads no face), and records of EXIM3D with 0 in word 7,
// the only flag that step reads.
// With the face index FACES and the codes IDKOD(6, NP), a record whose face
// (side) has every velocity its flags load fixed (a traction: tetrahedral
// records, every direction; records of ELAL3D, and plane ones of ELAL2D and
// SEGR2D other than a side evaluated, word 4 = 3, the directions of their
// flags), or an ELEM2D record whose side has every temperature fixed, does
// nothing and is refused the same way, unless the flow index reads it, or
// it is a piece of a loaded surface: it shares an edge (a corner) with a
// record that acts and lies in its plane (line), by the coordinates
// CORD(3, NP).
void check_traction_records(const std::int32_t* NGPSIL, std::int32_t NUMST, std::int32_t NETIP,
                            std::int32_t NP2DMX, std::int32_t METOD, std::int32_t IALE, double PENALT,
                            const std::vector<long>& LINES, bool HEAT = true, std::int32_t INDFL = 0,
                            std::int32_t NKORP1 = 0, std::int32_t NPRINT = 1, const FaceIndex* FACES = nullptr,
                            const std::int32_t* IDKOD = nullptr, const double* CORD = nullptr, std::int32_t NP = 0,
                            const double* TABF = nullptr, const std::int32_t* ITFMAX = nullptr,
                            std::int32_t NTABFT = 0);

// A body force component (G = GX, GY, GZ of the last FLUID-CARD, at deck
// line FLUID_LINE) along a velocity that every node has fixed (ID(6, NP) the
// equation numbers, 0 fixed) in a deck that solves flow: it enters no
// equation, and the fluid stays at rest along it. Warned of on the console
// and the listing IOUT. Plane groups: GX and GY.
void warn_body_force_on_fixed_velocity(const std::int32_t* ID, std::int32_t NP, std::int32_t NETIP, const double* G,
                                       long FLUID_LINE, std::int32_t IOUT);

// True when the run writes the flow index (vFAI.txt): at step NKORP1 = NKORP(1)
// of a first period of more than one step, when that step is printed.
bool flow_index_written(std::int32_t NKORP1, std::int32_t NPRINT);

// A time function whose table ends before the time of the last step of a
// run that steps in time (STEPPING: transient, METOD = 2 or INDFL = 20):
// past its last point its last value is held. Warned of once per function
// at input (console and listing), for the functions the run reads: those of
// the PRESCRIBED-VALUE-CARDs with a value not 0 (NZAD(3, NUMZAD), ZADVR) and,
// where the plane records are heat fluxes (FLUXES), of the records'
// word 4 (NGPSIL(8, NUMST)). The step times are the sums of the periods'
// DT (NKORP steps each, DT(NPER)) from T_BEFORE (a continued run's time at
// its restart file), T_OFFSET added to them (the start time a continued
// run carries on, or that of "INITIAL.UNV"), as the step loop forms them.
void warn_short_time_functions(const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT,
                               const double* DT, const std::int32_t* NKORP, std::int32_t NPER, bool STEPPING,
                               const std::int32_t* NZAD, const double* ZADVR, std::int32_t NUMZAD,
                               const std::int32_t* NGPSIL, std::int32_t NUMST, bool FLUXES, std::int32_t IOUT,
                               double T_BEFORE = 0.0, double T_OFFSET = 0.0);

// INDOUT = 1: no element loop of a run applies the lumped outlet model; the
// warning says so.
void warn_outlet_model(std::int32_t INDOUT, std::int32_t IOUT);

// A printing interval NPRINT (BASIC-DATA-1) that no step number of the run
// reaches: the step numbers run through the periods (NKORP(NPER) steps
// each, a negative count lowering the numbers after it), a step is printed
// when its number is a multiple of NPRINT (every step for NPRINT = 0), and
// the result files are written at printed steps only. Warned of at input
// (console and listing) when the run has steps but none is printed. A
// continued run's step numbers go on from the BEFORE steps of its restart
// file, and so do the numbers the test counts.
void warn_print_interval(std::int32_t NPRINT, const std::int32_t* NKORP, std::int32_t NPER, std::int32_t IOUT,
                         std::int32_t before = 0);

// NSTAC = 2 (BDF2, TIMSCH.ISCHEM = 2) is built for the coupled loops of
// METOD = 1 on fixed meshes and with convection relative to the mesh
// velocity (IALE = 0, 1); with METOD = 2 or 4, or IALE = 2, it is a deck
// error at NSTAC of BASIC1 naming what takes it.
void refuse_second_order_elsewhere(const fio::CardImage& BASIC1, std::int32_t METOD, std::int32_t IALE);

}  // namespace golt
