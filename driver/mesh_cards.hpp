// Mesh, material and load cards of the input deck: the node cards with their
// constraint codes and coordinates, the one element group (GROUP-CARD, the
// wall-motion cards, GROUP-MATERIAL-CARD) and its element table, the
// materials, the counts of prescribed values and surface tractions with the
// lumped outlet model, the prescribed values, the initial values, the time
// functions and the surface tractions. Each card is echoed to the listing in
// the language of ISRPS; the arrays filled are segments of the work array,
// handed in as 1-based views.
//
// Every number that later indexes a table (node, element, material, degree of
// freedom, time function) is checked against its range when it is read; a
// card outside stops the run with the deck line, the card and the field named.
#pragma once
#include <cstdint>
#include <vector>

#include "base/platform/cards.hpp"
#include "base/work_array.hpp"
#include "elements/spatial/cell_rows.hpp"

namespace golt {

// NODE-CARDs (free layout: N, five codes, X, Y, Z). Fills CORD(3,NP) and the
// codes, applies the forced codes, copies them to IDKOD(6,NP) and numbers the
// node's equations card by card into ID(6,NP) and NEQF. Then the node table.
// LINES, when given, receives the deck line of each node's card, indexed by
// the node number (entry 0 unused).
void read_node_cards(std::int32_t IUNIT, std::int32_t NP, IView2 ID, RView2 CORD, IView2 IDKOD,
                     std::int32_t& NEQF, std::int32_t IPENAL, std::int32_t INDFL, std::int32_t IOUT,
                     std::int32_t ISRPS, std::vector<long>* LINES = nullptr);

// GROUP-CARD, the WALL-MOTION-CARDs (into WALMOT) and GROUP-MATERIAL-CARD.
// The count cards' readers hand their card back in CARD_READ when it is
// given, for the checks that need the rest of the deck (the memory of the
// tables a count sizes); RDGRUP the GROUP-MATERIAL-CARD in MATERIAL_CARD_READ
// (its PENALT, the form).
void RDGRUP(std::int32_t IUNIT, std::int32_t& NETIP, std::int32_t& NET, std::int32_t& INDAX,
            std::int32_t& NP2DMX, double& PENALT, std::int32_t IOUT, std::int32_t ISRPS,
            fio::CardImage* CARD_READ = nullptr, std::int32_t NP = 0,
            fio::CardImage* MATERIAL_CARD_READ = nullptr);

// ELEMENT-CARDs into NEL(NP2DMX+1, NET); NP bounds the node numbers, and the
// material of a plane element (its last row word) is checked against NMATT;
// 21-node spatial rows take their material from field 10 of the first card.
// LINES, when given, receives the deck line of each element's (first) card,
// indexed by the element number (entry 0 unused). CELLS, for 6- and 8-node
// spatial tables, says which rows the run's loop takes (cell_rows.hpp).
void RDELEM(IView2 NEL, std::int32_t NET, std::int32_t NETIP, std::int32_t NP2DMX,
            std::int32_t IUNIT, std::int32_t IOUT, std::int32_t ISRPS, std::int32_t NP,
            std::vector<long>* LINES = nullptr, CellTable CELLS = CellTable::Other);

// The values of the last material read, for the control blocks.
struct LastMaterial {
  double DENS = 0, CONDUC = 0, SPECH = 0, GX = 0, GY = 0, GZ = 0, AMI = 0, BETA = 0, TETA0 = 0;
  std::int32_t INDAMI = 0;
};
// The deck lines of one material's cards (0: the card is not in the deck)
// and the FLUID-CARD values that have no table of their own (the loops take
// the last material's).
struct MaterialCards {
  long density = 0, conduction = 0, specific_heat = 0, fluid = 0;
  double GX = 0, GY = 0, GZ = 0, BETA = 0, TETA0 = 0;
};
// DENSITY-CARD, CONDUCTION-CARD and SPECIFIC-HEAT-CARD (when INDFL is 0 or
// 2), FLUID-CARD for each of the NMATT materials (record MATPRP). INDAMI is
// 0 or 1, the same for every material, and 1 only in a plane group (NETIP)
// or where the spatial loop of the run has the law (`spatial_law`: the
// hexahedron loop). CARDS, when given, receives each material's cards.
void read_material_cards(std::int32_t IUNIT, std::int32_t NMATT, std::int32_t INDFL,
                         LastMaterial& last, std::int32_t IOUT, std::int32_t ISRPS,
                         std::int32_t NETIP = 2, bool spatial_law = false,
                         bool flow_equations = false, std::vector<MaterialCards>* CARDS = nullptr,
                         std::int32_t NET = 0);

// The note added to a refusal where NMATT may ask for more material blocks
// than the deck holds: IN_BLOCK, the card was read as one of block BLOCK
// (its DENSITY-CARD at deck line BLOCK_LINE, 0 unknown); else the card
// follows the blocks, the last of them BLOCK.
std::string material_count_note(std::int32_t NMATT, std::int32_t BLOCK, long BLOCK_LINE, bool IN_BLOCK);

// BOUNDARY-COUNT-CARD: NUMZAD, NUMST and the outlet model (record OUTLET).
void read_boundary_counts(std::int32_t IUNIT, std::int32_t& NUMZAD, std::int32_t& NUMST,
                          std::int32_t IOUT, std::int32_t ISRPS, fio::CardImage* CARD_READ = nullptr);

// PRESCRIBED-VALUE-CARDs (free layout: node, degree of freedom, time
// function, value) into NZAD(3,NUMZAD) and ZADVR. The deck line of each card
// goes to LINES, so that the time-function numbers can be checked once
// NTABFT is known (check_prescribed_functions).
void RDZAD(IView2 NZAD, double* ZADVR, std::int32_t NUMZAD, std::int32_t IUNIT, std::int32_t IOUT,
           std::int32_t ISRPS, std::int32_t NP, std::vector<long>& LINES);
// A prescribed value acts on a fixed degree of freedom only (code not 0 in
// IDKOD, the codes after the forced ones): one on a free degree of freedom
// would be dropped, so it is refused at its card.
void check_prescribed_codes(IView2 NZAD, std::int32_t NUMZAD, IView2 IDKOD, const std::vector<long>& LINES);
void check_prescribed_functions(IView2 NZAD, std::int32_t NUMZAD, std::int32_t NTABFT,
                                const std::vector<long>& LINES);
// One degree of freedom on two PRESCRIBED-VALUE-CARDs that ask for different
// values at some time (another value, or another time function for a value
// not 0) is refused at the later card, naming both: the step would take the
// later card's alone. A repeat that asks for the same (the same value and
// time function, or 0 on both) is taken without a word.
void check_prescribed_twice(IView2 NZAD, const double* ZADVR, std::int32_t NUMZAD, const std::vector<long>& LINES);
// A flow-only deck (INDFL = 1) has no temperatures: its forced code 5 counts
// as fixed, but a prescribed temperature there would be kept on a degree of
// freedom without an equation, so it is refused at its card.
void check_prescribed_temperatures(IView2 NZAD, std::int32_t NUMZAD, std::int32_t INDFL,
                                   const std::vector<long>& LINES);

// INITIAL-VALUE-CARD: returns Uo, Vo, Wo, T (P is only echoed).
// With NP given, a card that reads as one more PRESCRIBED-VALUE-CARD (of
// the NUMZAD counted) is refused: NUMZAD is too small.
void RDINIT(std::int32_t IUNIT, double& UO, double& VO, double& WO, double& T, std::int32_t IOUT,
            std::int32_t ISRPS, std::int32_t NP = 0, std::int32_t NUMZAD = 0);
// TIME-FUNCTION-SIZE-CARD.
void RDTFSZ(std::int32_t IUNIT, std::int32_t& NTABFT, std::int32_t& MAXTFT, std::int32_t IOUT,
            std::int32_t ISRPS, fio::CardImage* CARD_READ = nullptr);
// The NTABFT time functions into TABF(2,NTABFT,MAXTFT) and ITFMAX(NTABFT).
void RDTFUN(RView3 TABF, std::int32_t* ITFMAX, std::int32_t NTABFT, std::int32_t IUNIT,
            std::int32_t IOUT, std::int32_t ISRPS, std::vector<long>* LINES = nullptr);
// A time function without points (IMAX = 0) that a PRESCRIBED-VALUE-CARD
// (NZAD(3, NUMZAD), their lines ZAD_LINES) or, where RECORD_FUNCTIONS, a
// plane record (word 4 of NGPSIL(8, NUMST), the heat flux of ELEM2D; lines
// ST_LINES) refers to: its value would be 0 at every step. Refused at the
// first card that refers to it; FUNCTION_LINES are the lines of the
// TIME-FUNCTION-CARDs by function. An empty function nothing refers to is
// left alone.
void check_empty_time_functions(const std::int32_t* ITFMAX, std::int32_t NTABFT,
                                const std::vector<long>& FUNCTION_LINES, IView2 NZAD, std::int32_t NUMZAD,
                                const std::vector<long>& ZAD_LINES, const std::int32_t* NGPSIL,
                                std::int32_t NUMST, const std::vector<long>& ST_LINES, bool RECORD_FUNCTIONS);

class FaceIndex;

// SURFACE-TRACTION-CARDs into NGPSIL(8,NUMST); elements checked against NET,
// nodes against NP. With the face index of the element table (FACES) of a
// tetrahedral group (4, 5, 10 or 11 nodes per element) every record must
// name three corners of one face of its element (a record on no face would
// load nothing), and 11-node cells, which have no face integral, take none;
// there and in a group of quadrilaterals a record on a face (a side) that
// a second element holds is refused, since it is not on the boundary.
// LINES, when given, receives the deck line of each record.
void read_traction_cards(IView2 NGPSIL, std::int32_t NUMST, std::int32_t NETIP, std::int32_t NET,
                         std::int32_t NP, std::int32_t IUNIT, std::int32_t IOUT, std::int32_t ISRPS,
                         const FaceIndex* FACES = nullptr, std::vector<long>* LINES = nullptr);

}  // namespace golt
