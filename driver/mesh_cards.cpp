// Mesh, material and load cards: nodes, the element group, elements,
// materials, boundary counts with the outlet model, prescribed values,
// initial values, time functions and surface tractions, each with its echo.
//
// The node cards number the equations as they come: after a card's forced
// codes, each of the six degrees of freedom of its node whose code is 0 takes
// the next equation number and every other one none, so the numbering follows
// the card order of the deck.
#include "driver/mesh_cards.hpp"

#include <algorithm>
#include <array>
#include <compare>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "driver/control_cards.hpp"
#include "driver/equation_numbering.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "elements/element_topology.hpp"

namespace golt {

namespace {

using fio::In;

// Both bounds are allowed values. The readers use the checked number as an array index soon
// afterwards, so a call has to stand before the first such use; swapping the two would index with
// whatever the card held.
void require(const fio::CardImage& card, std::string_view card_name, std::string_view field,
             std::int64_t value, std::int64_t lo, std::int64_t hi) {
  check_range(card, card_name, field, value, lo, hi);
}

// Indexed by node position minus 1, with 21 entries to match the largest node count an element row
// can have. The element and the traction readers take their field names from here, so an entry
// moved would put the wrong field in both kinds of message.
const char* const NODE_FIELDS[] = {"NODE 1", "NODE 2", "NODE 3", "NODE 4", "NODE 5", "NODE 6",
                                   "NODE 7", "NODE 8", "NODE 9", "NODE 10", "NODE 11", "NODE 12",
                                   "NODE 13", "NODE 14", "NODE 15", "NODE 16", "NODE 17", "NODE 18",
                                   "NODE 19", "NODE 20", "NODE 21"};

// A second card of node N (LINE_OF: the deck line of each node's card so
// far) is refused naming the first.
void check_node_given_once(const fio::CardImage& card, std::int32_t N, std::int32_t NP,
                           const std::vector<long>& line_of) {
  // A line of 0 marks a node whose card has not come yet. N indexes the vector here, so the caller
  // checks it against 1..NP first.
  if (line_of[static_cast<std::size_t>(N)] == 0) return;
  std::int32_t missing = 0;   // the lowest node without a card so far
  // The search has to find a node: the card in hand is at most the NP-th, and node N already has
  // one, so fewer than NP nodes are covered. With NP = 4 and cards for nodes 1, 2 and 2 again, the
  // loop passes 1 and 2 and stops with missing = 3.
  for (std::int32_t n = 1; n <= NP && missing == 0; ++n)
    if (line_of[static_cast<std::size_t>(n)] == 0) missing = n;
  fio::deck_error(card, "NODE-CARD", "N",
                  "node " + std::to_string(N) + " already has its card at deck line " +
                      std::to_string(line_of[static_cast<std::size_t>(N)]) + "; each node 1.." + std::to_string(NP) +
                      " needs exactly one card (the lowest node without one so far is " + std::to_string(missing) +
                      ")");
}

// Whether a card reads as the card that follows each count's cards: the
// GROUP-CARD (NETIP 2 or 3, NET 1 or more), the DENSITY-CARD (its two
// fields, INDAMI 0 or 1, nothing past them), the INITIAL-VALUE-CARD (five
// reals, nothing past them), the STOP-CARD.
bool reads_as_group_card(const fio::CardImage& card) {
  // A trial read: a field that does not read or a value out of range comes back as text, and empty
  // text means the card fits. The values go into locals, so asking the question changes nothing in
  // the run, and the text itself is dropped.
  return fio::read_or_message([&] {
           std::int32_t netip = 0, net = 0;
           fio::read_fixed(card, "GROUP-CARD", "(I5,I10)", {In(netip, "NETIP"), In(net, "NET")});
           check_range(card, "GROUP-CARD", "NETIP", netip, 2, 3);
           check_min(card, "GROUP-CARD", "NET", net, 1);
         }).empty();
}
// The argument is the number of columns skipped: 15 looks from column 16 on. A card shorter than
// that has nothing past it and counts as blank, while a tab does not count as a blank.
bool blank_past(const fio::CardImage& card, std::size_t column) {
  return card.text.find_first_not_of(' ', column) == std::string::npos;
}
// The two fields fill 10 + 5 = 15 columns, hence the blank test from there. It runs before the
// trial read because the fixed format alone would ignore what stands further right, and a card of
// node numbers could then pass.
bool reads_as_density_card(const fio::CardImage& card) {
  return blank_past(card, 15) && fio::read_or_message([&] {
                                   double dens = 0;
                                   std::int32_t indami = 0;
                                   fio::read_fixed(card, "DENSITY-CARD", "(F10.2,I5)",
                                                   {In(dens, "DENS"), In(indami, "INDAMI")});
                                   check_range(card, "DENSITY-CARD", "INDAMI", indami, 0, 1);
                                 }).empty();
}
// Five fields of 10 columns make the 50. The values have no range to fail, so a card of another
// kind can also pass; RDZAD therefore combines this test with begins_as_prescribed_value before it
// blames the count.
bool reads_as_initial_value_card(const fio::CardImage& card) {
  return blank_past(card, 50) && fio::read_or_message([&] {
                                   double v[5];
                                   fio::read_fixed(card, "INITIAL-VALUE-CARD", "(5F10.3)",
                                                   {In(v[0], "Uo"), In(v[1], "Vo"), In(v[2], "Wo"), In(v[3], "P"),
                                                    In(v[4], "T")});
                                 }).empty();
}

// Whether the first three values of a free-layout card are those of a
// PRESCRIBED-VALUE-CARD: a node 1..NP, a degree of freedom 1..6, a time
// function of 1 or more, each an integer.
bool begins_as_prescribed_value(const fio::CardImage& card, std::int32_t NP) {
  // The three leading values are picked out by hand instead of through read_free, so a card whose
  // fourth value is broken is still recognised. RDZAD relies on that to report the real trouble on
  // such a card, and RDINIT uses it as a first sieve.
  const std::string_view t(card.text);
  std::size_t p = 0;
  std::int32_t v[3] = {};
  for (int j = 0; j < 3; ++j) {
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    // One comma may separate two values, with blanks or tabs on either side, and none may stand
    // before the first. "12, 3 1 0.5" gives 12, 3 and 1. In "12,,3" the second comma is left where
    // a value should begin, which makes the value empty and the answer no.
    if (j > 0 && p < t.size() && t[p] == ',') ++p;
    while (p < t.size() && (t[p] == ' ' || t[p] == '\t')) ++p;
    // A value runs to the next blank, tab, comma or slash. An empty one, or one that is no integer
    // such as 0.5, ends the test at once, so v is judged below only when all three entries are
    // filled.
    const std::size_t b = p;
    while (p < t.size() && t[p] != ' ' && t[p] != '\t' && t[p] != ',' && t[p] != '/') ++p;
    if (p == b || !fio::parse_int_field(t.substr(b, p - b), v[j])) return false;
  }
  // The time function has no upper limit here because the number of functions is not known to this
  // test; check_prescribed_functions compares it with NTABFT.
  return v[0] >= 1 && v[0] <= NP && v[1] >= 1 && v[1] <= 6 && v[2] >= 1;
}

// Element card I (I > 1) did not read (PROBLEM) where the card reads as
// the continuation card of a plane 9-node element (five node numbers
// 1..NP in fields 1-5 of 13I5, nothing past them) in a group of NP2DMX = 4:
// the element cards hold more node numbers than NP2DMX allows.
void refuse_continuation_as_element(const fio::CardImage& card, std::int32_t I, std::int32_t NETIP,
                                    std::int32_t NP2DMX, std::int32_t NP, long previous_line,
                                    const std::string& PROBLEM) {
  // Returning without a message means this explanation does not fit, and the caller goes on to its
  // general refusal. The first element is left out because the message has to name the card of
  // element I - 1. Five fields of 5 columns give the 25.
  if (I <= 1 || NETIP != 2 || NP2DMX != 4 || !blank_past(card, 25)) return;
  // The first card of an element is laid out in fields of 10 columns and the continuation in
  // fields of 5, so the same text gives different numbers in the two layouts. Asking that all five
  // lie in 1..NP keeps an arbitrary bad card from being explained this way.
  const bool nodes = fio::read_or_message([&] {
                       std::int32_t g[5] = {};
                       fio::read_fixed(card, "ELEMENT-CARD (continuation)", "(5I5)",
                                       {In(g[0], "NODE 5"), In(g[1], "NODE 6"), In(g[2], "NODE 7"),
                                        In(g[3], "NODE 8"), In(g[4], "NODE 9")});
                       for (std::int32_t n : g) check_range(card, "ELEMENT-CARD", "NODE", n, 1, NP);
                     }).empty();
  if (!nodes) return;
  // The earlier message is quoted inside the new one, so its leading part up to the card name is
  // cut off. The text searched for has 16 characters, which is the number skipped; if it is not
  // there, the whole message is quoted.
  std::string why = PROBLEM;
  if (const std::size_t at = why.find(", ELEMENT-CARD, "); at != std::string::npos) why = why.substr(at + 16);
  fio::deck_error(card, "ELEMENT-CARD", "ELEMENT",
                  "the card after the card of element " + std::to_string(I - 1) + " (deck line " +
                      std::to_string(previous_line) +
                      ") holds five node numbers in columns 1-25, the continuation card of a 9-node element "
                      "(nodes 5-9): the element cards hold more node numbers than NP2DMX = 4 on the "
                      "GROUP-MATERIAL-CARD allows; set NP2DMX = 9 (as an element card: " +
                      why + ")");
}

// The hint for a continuation card (of a plane group of NP2DMX = 9) that
// did not read, where it reads as the first card of another element (an
// element number 1..NET not given yet, four corners 1..NP, a material,
// nothing past them): the element cards hold four node numbers, fewer than
// NP2DMX allows. Empty otherwise.
std::string element_card_as_continuation(const fio::CardImage& card, std::int32_t E, std::int32_t NET,
                                         std::int32_t NP, const std::vector<char>& given) {
  // Six fields of 10 columns give the blank test at 60: the element, four corners and a material.
  // The result is a piece of text for the end of the caller's own message, or nothing, so the
  // function refuses nothing itself.
  std::int32_t f[6] = {};
  const bool element = blank_past(card, 60) && fio::read_or_message([&] {
                         fio::read_fixed(card, "ELEMENT-CARD", "(6I10)",
                                         {In(f[0], "ELEMENT"), In(f[1], "FIELD 2"), In(f[2], "FIELD 3"),
                                          In(f[3], "FIELD 4"), In(f[4], "FIELD 5"), In(f[5], "FIELD 6")});
                         check_range(card, "ELEMENT-CARD", "ELEMENT", f[0], 1, NET);
                         // Only the four corners are tested against NP. The sixth field, the
                         // material, merely has to read as an integer.
                         for (int k = 1; k <= 4; ++k) check_range(card, "ELEMENT-CARD", "NODE", f[k], 1, NP);
                       }).empty();
  // The order of these tests matters: f[0] is known to lie in 1..NET only when the trial read
  // succeeded, and given is indexed with it. An element that already has its card, or the one
  // being read, cannot be the next first card, so no hint is given for it.
  if (!element || f[0] == E || given[static_cast<std::size_t>(f[0])]) return {};
  return "; the card reads as the card of element " + std::to_string(f[0]) + " with four corner nodes, so the element "
         "cards hold fewer node numbers than NP2DMX = 9 on the GROUP-MATERIAL-CARD says (a 4-node element has no "
         "continuation card): set NP2DMX = 4";
}

}  // namespace

// ---- nodes ------------------------------------------------------------------

// The node number and the coordinates of a NODE-CARD may not be left unset
// by a slash or a null (they would read as 0); a code left so is 0, free.
constexpr std::uint32_t NODE_CARD_NEEDED = 1u << 0 | 1u << 6 | 1u << 7 | 1u << 8;

// Values are stored under the node number N on the card, not under the card's place, so the cards
// may come in any order, though the equations follow the order of the cards. NP cards with numbers
// in 1..NP and none given twice leave no node without a card when the loop ends.
void read_node_cards(std::int32_t IUNIT, std::int32_t NP, IView2 ID, RView2 CORD, IView2 IDKOD,
                     std::int32_t& NEQF, std::int32_t IPENAL, std::int32_t INDFL, std::int32_t IOUT,
                     std::int32_t ISRPS, std::vector<long>* LINES) {
  static constexpr std::string_view CARD = "NODE-CARD";
  // The count runs through all the cards: number_node_equations continues from the value the card
  // before left, and the caller receives the final one.
  NEQF = 0;
  // Deck line of each node's card: a node without one would keep
  // coordinates 0 and no equations, and a second card would number the node
  // again; either gives a silently wrong problem.
  std::vector<long> line_of(static_cast<std::size_t>(NP) + 1, 0);
  fio::CardImage card;
  long previous_line = 0;
  for (std::int32_t c = 1; c <= NP; ++c) {
    // Taken before RDCARD overwrites the card, so that a refusal of card c can name the deck line
    // of card c - 1.
    previous_line = card.line;
    RDCARD(card, IUNIT, CARD);
    std::int32_t N = 0, code[5] = {};
    double X = 0, Y = 0, Z = 0;
    // Reading and both checks share one trial, so each kind of failure reaches
    // refuse_counted_card, which is also told whether the card looks like a GROUP-CARD, the sign
    // that NP asks for more cards than there are. The range test comes first because
    // check_node_given_once indexes with N.
    const std::string problem = fio::read_or_message([&] {
      fio::read_free(card, CARD,
                     {In(N, "N"), In(code[0], "CODE 1"), In(code[1], "CODE 2"), In(code[2], "CODE 3"),
                      In(code[3], "CODE 4"), In(code[4], "CODE 5"), In(X, "X"), In(Y, "Y"), In(Z, "Z")},
                     NODE_CARD_NEEDED, true);
      require(card, CARD, "N", N, 1, NP);
      check_node_given_once(card, N, NP, line_of);
    });
    if (!problem.empty())
      refuse_counted_card({CARD, "node cards", "NP", "BASIC-DATA-1", "a GROUP-CARD", NP}, card, c, previous_line,
                          reads_as_group_card(card), problem);
    // N is used as an index from here on, which holds only because a card with a problem does not
    // get past the refusal above.
    line_of[N] = card.line;
    // At this point ID holds codes, 0 for free and anything else for fixed. They turn into
    // equation numbers only at the end of the loop body, so the forced codes have to be set in
    // between.
    for (int k = 1; k <= 5; ++k) ID(k, N) = code[k - 1];
    CORD(1, N) = X;
    CORD(2, N) = Y;
    CORD(3, N) = Z;
    // Forced codes: the potential is never solved for; the penalty method has
    // no pressure unknowns; a flow-only run no temperatures; a heat-only run
    // neither velocities nor pressure.
    ID(6, N) = 1;
    // Codes 0 0 1 0 0 in a flow-only penalty run (IPENAL = 1, INDFL = 1) become 0 0 1 1 1 1. If
    // ten equations exist already, the node's two velocities take 11 and 12 and its other entries
    // none.
    if (IPENAL == 1) ID(4, N) = 1;
    if (INDFL == 1) ID(5, N) = 1;
    else if (INDFL == 2)
      for (int k = 1; k <= 4; ++k) ID(k, N) = 1;
    // The copy has to come after the forced codes and before the numbering, which replaces the
    // codes in ID. IDKOD is what check_prescribed_codes and number_range read later: taken too
    // early it would call a suppressed pressure free, taken too late it would hold equation
    // numbers.
    for (int k = 1; k <= 6; ++k) IDKOD(k, N) = ID(k, N);
    number_node_equations(ID.p, N, NEQF);
  }
  // Indexed by node number, with entry 0 unused. A caller that has no use for the deck lines
  // passes null.
  if (LINES) *LINES = line_of;
  if (ISRPS == 1) {
    fio::write_fmt(IOUT, "(" + fmt_heading("D A T A   F O R   N O D A L   P O I N T   D A T A", 49) +
                             "///6X,'NUM. OF NODE,   NUM. OF EQUATIONS,  COORD. OF NODES'/)");
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT, "(" + fmt_heading("P O D A C I    O    C V O R O V I M A", 37) +
                             "///6X,'REDNI BROJEVI,   BROJEVI JEDNACINA,   KOORDINATE CVOROVA'/)");
  }
  // The listing goes by node number, not by deck order, and is written after the numbering, so its
  // five integer columns after the node show equation numbers and not the codes of the card. The
  // sixth degree of freedom is left out, being fixed at every node.
  for (std::int32_t N = 1; N <= NP; ++N) {
    fio::write_fmt(IOUT, "(I10,5I5,1X,1PE13.5,1X,1PE13.5,1X,1PE13.5)",
                   {N, ID(1, N), ID(2, N), ID(3, N), ID(4, N), ID(5, N), CORD(1, N), CORD(2, N),
                    CORD(3, N)});
  }
}

// ---- element group ----------------------------------------------------------

// The values of the WALL-MOTION-CARDs, card by card in the order of their
// fields, to full precision: the listing is where a user finds the motion
// the run takes (the graphics file holds datasets only).
static void echo_wall_motion_cards(std::int32_t IOUT, std::int32_t ISRPS) {
  const WALMOT_t& W = WALMOT;
  // Any language switch other than 0 or 1 prints nothing, as with the headings of the other
  // readers.
  if (ISRPS != 0 && ISRPS != 1) return;
  // Only motions 1-5 have cards to echo. Motion 11 and a group without motion leave the listing as
  // it is.
  if (W.MODMOT < 1 || W.MODMOT > 5) return;
  const std::string heading = ISRPS == 1 ? "W A L L   M O T I O N   D A T A" : "P O D A C I   O   K R E T A N J U   Z I D A";
  const std::string card = ISRPS == 1 ? "WALL-MOTION-CARD" : "KARTICA KRETANJA ZIDA";
  fio::write_fmt(IOUT, "(" + fmt_heading(heading, static_cast<int>(heading.size())) +
                           "//11X,'MODMOT =',I5)",
                 {W.MODMOT});
  // One record for both kinds of field, so that a card can be written as a single list in field
  // order; is_integer tells which of the two numbers counts, and the other stays 0.
  struct Value {
    const char* name;
    double real;
    std::int32_t integer;
    bool is_integer;
  };
  auto R = [](const char* n, double v) { return Value{n, v, 0, false}; };
  auto I = [](const char* n, std::int32_t v) { return Value{n, 0.0, v, true}; };
  auto write_card = [&](int number, std::initializer_list<Value> values) {
    fio::write_fmt(IOUT, "(/11X," + fmt_text(card + " " + std::to_string(number)) + ")");
    for (const Value& v : values) {
      // The name is padded to 8 characters so that the equal signs line up: TPERM gets three
      // blanks, VOLBAS two. A name longer than 8 must not be added, since the difference is
      // unsigned and would wrap to a huge length.
      const std::string label = fmt_text(std::string(v.name) + std::string(8 - std::string_view(v.name).size(), ' ') + "=");
      // Both formats are 13 columns wide, which keeps integers and reals in one column. The 1P
      // puts one digit before the decimal point of a real.
      if (v.is_integer) fio::write_fmt(IOUT, "(16X," + label + ",I13)", {v.integer});
      else fio::write_fmt(IOUT, "(16X," + label + ",1P,D13.5)", {v.real});
    }
  };
  // Motion 3 has three cards of its own and the others share a layout of two. These lists repeat
  // the field order of the formats in RDGRUP, so a field added or moved there has to be changed
  // here as well.
  if (W.MODMOT == 3) {
    write_card(1, {R("TPERM", W.TPERM), I("WMP26", W.WMP26), R("VOLBAS", W.VOLBAS), R("WMP25", W.WMP25),
                   R("WMP10", W.WMP10)});
    write_card(2, {R("WMP01", W.WMP01), R("WMP02", W.WMP02), R("WMP03", W.WMP03), I("NODACR", W.NODACR),
                   I("WMP09", W.WMP09), R("WMP11", W.WMP11), R("WMP12", W.WMP12), R("WMP13", W.WMP13)});
    write_card(3, {R("WMP04", W.WMP04), R("WMP05", W.WMP05), R("WMP06", W.WMP06), R("WMP07", W.WMP07)});
  } else {
    write_card(1, {R("TPERM", W.TPERM), R("VOLCHG", W.VOLCHG), R("WMP14", W.WMP14), R("DMOT", W.DMOT),
                   R("WMP16", W.WMP16), R("WMP17", W.WMP17), R("WMP18", W.WMP18), I("WMP31", W.WMP31)});
    write_card(2, {I("NODLIN", W.NODLIN), I("WMP28", W.WMP28), R("WMP19", W.WMP19), R("WMP20", W.WMP20),
                   R("WMP21", W.WMP21), I("WMP26", W.WMP26), R("VOLBAS", W.VOLBAS), R("WMP25", W.WMP25),
                   I("WMP29", W.WMP29), I("WMP30", W.WMP30)});
  }
  fio::write_fmt(IOUT, "(//)");
}

// Reads the group's cards in deck order: GROUP-CARD, the motion cards its MODMOT calls for, then
// the GROUP-MATERIAL-CARD. The echo is written before the values are checked, so a refused value
// can also be seen on the listing. The two card pointers hand copies to a caller that wants to
// report on these cards later.
void RDGRUP(std::int32_t IUNIT, std::int32_t& NETIP, std::int32_t& NET, std::int32_t& INDAX,
            std::int32_t& NP2DMX, double& PENALT, std::int32_t IOUT, std::int32_t ISRPS,
            fio::CardImage* CARD_READ, std::int32_t NP, fio::CardImage* MATERIAL_CARD_READ) {
  static constexpr std::string_view CARD = "GROUP-CARD";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  // One NODE-CARD more than NP counts is read here: its nine free values
  // are no GROUP-CARD, whatever its columns would read as.
  if (NP > 0) {
    std::int32_t n = 0, c[5] = {};
    double x = 0, y = 0, z = 0;
    // The trial read fills throwaway variables, so neither the arguments nor the motion record is
    // touched if the card turns out to be a proper GROUP-CARD. A caller that passes NP = 0
    // switches the test off.
    const bool node_card = fio::read_or_message([&] {
                             fio::read_free(card, "NODE-CARD",
                                            {In(n, "N"), In(c[0], "1"), In(c[1], "2"), In(c[2], "3"), In(c[3], "4"),
                                             In(c[4], "5"), In(x, "X"), In(y, "Y"), In(z, "Z")},
                                            NODE_CARD_NEEDED, true);
                             check_min(card, "NODE-CARD", "N", n, 1);
                           }).empty();
    if (node_card)
      fio::deck_error(card.line, CARD,
                      "the card reads as a NODE-CARD (node " + std::to_string(n) +
                          ", its five codes and three coordinates), one more than NP = " + std::to_string(NP) +
                          " on BASIC-DATA-1 asks for: set NP to the number of NODE-CARDs the deck holds, or "
                          "remove this card");
  }
  std::int32_t unused = 0;
  // The motion selector goes straight into the shared WALMOT record, where the rest of this
  // function and the echo find it. The format describes nine fields, but only the first five are
  // taken.
  fio::read_fixed(card, CARD, "(I5,I10,7I5)",
                  {In(NETIP, "NETIP"), In(NET, "NET"), In(INDAX, "INDAX"), In(WALMOT.MODMOT, "MODMOT"),
                   In(unused, "FIELD 5")});
  // The variable card is reused for the motion cards, while the checks on NETIP, NET, INDAX and
  // MODMOT come after them. They report on this copy; with card itself they would point at the
  // wrong deck line.
  const fio::CardImage group_card = card;
  if (CARD_READ) *CARD_READ = card;

  WALMOT_t& W = WALMOT;
  // MODMOT decides how many cards are consumed: three for motion 3, two for 1, 2, 4 and 5, none
  // for other values. The next card is taken as the GROUP-MATERIAL-CARD whatever it holds, so a
  // wrong count here would shift the reading of the whole rest of the deck.
  if (W.MODMOT == 3) {
    static constexpr std::string_view WC = "WALL-MOTION-CARD";
    RDCARD(card, IUNIT, WC);
    fio::read_fixed(card, WC, "(F10.3,I5,2F10.7,E10.3)",
                    {In(W.TPERM, "TPERM"), In(W.WMP26, "WMP26"), In(W.VOLBAS, "VOLBAS"),
                     In(W.WMP25, "WMP25"), In(W.WMP10, "WMP10")});
    RDCARD(card, IUNIT, WC);
    fio::read_fixed(card, WC, "(3F10.3,2I5,3F10.3)",
                    {In(W.WMP01, "WMP01"), In(W.WMP02, "WMP02"), In(W.WMP03, "WMP03"),
                     In(W.NODACR, "NODACR"), In(W.WMP09, "WMP09"), In(W.WMP11, "WMP11"),
                     In(W.WMP12, "WMP12"), In(W.WMP13, "WMP13")});
    RDCARD(card, IUNIT, WC);
    fio::read_fixed(card, WC, "(4F10.3)",
                    {In(W.WMP04, "WMP04"), In(W.WMP05, "WMP05"), In(W.WMP06, "WMP06"),
                     In(W.WMP07, "WMP07")});
  } else if (W.MODMOT == 1 || W.MODMOT == 2 || W.MODMOT == 4 || W.MODMOT == 5) {
    static constexpr std::string_view WC = "WALL-MOTION-CARD";
    RDCARD(card, IUNIT, WC);
    fio::read_fixed(card, WC, "(F10.3,6F10.7,I5)",
                    {In(W.TPERM, "TPERM"), In(W.VOLCHG, "VOLCHG"), In(W.WMP14, "WMP14"),
                     In(W.DMOT, "DMOT"), In(W.WMP16, "WMP16"), In(W.WMP17, "WMP17"),
                     In(W.WMP18, "WMP18"), In(W.WMP31, "WMP31")});
    // The second card fills WMP26, VOLBAS and WMP25, which motion 3 takes from its first card. The
    // members are the same in both layouts, so code that reads them need not know which card they
    // came from.
    RDCARD(card, IUNIT, WC);
    fio::read_fixed(card, WC, "(2I5,2F10.7,F10.3,I5,2F10.7,2I5)",
                    {In(W.NODLIN, "NODLIN"), In(W.WMP28, "WMP28"), In(W.WMP19, "WMP19"),
                     In(W.WMP20, "WMP20"), In(W.WMP21, "WMP21"), In(W.WMP26, "WMP26"),
                     In(W.VOLBAS, "VOLBAS"), In(W.WMP25, "WMP25"), In(W.WMP29, "WMP29"),
                     In(W.WMP30, "WMP30")});
  }

  if (ISRPS == 1) {
    fio::write_fmt(
        IOUT,
        "(///" + fmt_heading("B A S I C   D A T A   F O R    E L E M E N T S", 53) +
            "///11X,'ELEMENT TYPE ................................... NETIP =',I5"
            "/16X,'EQ.2; ISOPARAM. 2D ELEMENT IN PLANE X-Y'/16X,'EQ.3; ISOPARAM. 3D ELEMENT IN XYZ SPACE'"
            "//11X,'NUMBER OF ELEMENTS ............................... NET =',I5"
            "//11X,'INDICATOR FOR AXISYMMETRIC ELEMENTS ............ INDAX =',I5"
            "/16X,'EQ.0; 2D IN PLANE X-Y OR 3D IN XYZ SPACE'/16X,'EQ.1; AXISYMMETRIC IN PLANE XY'///)",
        {NETIP, NET, INDAX});
  } else if (ISRPS == 0) {
    fio::write_fmt(
        IOUT,
        "(///" + fmt_heading("O S N O V N I   P O D A C I   O   E L E M E N T I M A", 53) +
            "///11X,'TIP KONACNOG ELEMENTA .......................... NETIP =',I5"
            "/16X,'EQ.2; IZOPARAM. 2D ELEMENT U RAVNI X-Y'/16X,'EQ.3; IZOPARAM. 3D ELEMENT U PROSTORU'"
            "//11X,'BROJ KONACNIH ELEMENATA .......................... NET =',I5"
            "/11X,'INDIKATOR ZA OSNOSIMETRICNE ELEMENTE ........... INDAX =',I5"
            "/16X,'EQ.0; 2D ELEMENT U RAVNI X-Y ILI 3D ELEMENT U XYZ PROSTORU'"
            "//16X,'EQ.1; 2D OSNOSIMETRICNI ELEMENT U XY RAVNI'///)",
        {NETIP, NET, INDAX});
  }
  echo_wall_motion_cards(IOUT, ISRPS);
  // From here the group's values are checked, after the motion cards were read and everything was
  // echoed. The value of MODMOT is tested last, by which time it has already decided which cards
  // were read.
  if (NETIP != 2 && NETIP != 3)
    fio::deck_error(group_card, CARD, "NETIP",
                    "value " + std::to_string(NETIP) + " is neither 2 (plane) nor 3 (spatial)");
  check_min(group_card, CARD, "NET", NET, 1);
  if (INDAX != 0 && INDAX != 1)
    fio::deck_error(group_card, CARD, "INDAX", "value " + std::to_string(INDAX) + " is neither 0 nor 1");
  if (INDAX == 1 && NETIP != 2)
    fio::deck_error(group_card, CARD, "INDAX", "axisymmetric elements (1) need a plane group (NETIP = 2)");
  // The explicit-implicit step has no radius in its terms: it would solve
  // the plane problem and end normally.
  if (INDAX == 1 && ANCTRL.METOD == 2)
    fio::deck_error(group_card, CARD, "INDAX",
                    "value 1 (axisymmetric elements): the explicit-implicit method (METOD = 2 on BASIC-DATA-2) "
                    "has no axisymmetric terms and would solve the plane problem: set METOD = 1 (its coupled "
                    "iterations solve the axisymmetric problem), or INDAX = 0 for a plane problem");
  // The motions: 1-5 with their WALL-MOTION-CARDs (the spatial chamber for
  // any of them), and the plane compression cycle 11, which takes no cards.
  const std::int32_t M = W.MODMOT;
  if (!(M >= 0 && M <= 5) && !(M == 11 && NETIP == 2))
    fio::deck_error(group_card, CARD, "MODMOT",
                    "value " + std::to_string(M) + " names no wall motion: 0 is none, 1-5 the built-in motions" +
                        (NETIP == 2 ? ", 11 the compression cycle" : " (11 is a plane motion only)"));

  static constexpr std::string_view MC = "GROUP-MATERIAL-CARD";
  RDCARD(card, IUNIT, MC);
  std::int32_t count = 0, NMAT2D = 0;
  // These are the caller's variables and may hold anything on entry, so both start from 0, the
  // value the default below looks for.
  NP2DMX = 0;
  PENALT = 0.0;
  fio::read_fixed(card, MC, "(3I5,D10.3)",
                  {In(count, "NMAT2D"), In(NMAT2D, "NMAT2D"), In(NP2DMX, "NP2DMX"), In(PENALT, "PENALT")});
  if (MATERIAL_CARD_READ) *MATERIAL_CARD_READ = card;
  // A deck with one material gets material number 1 whatever the card says.
  if (MATPRP.NMATT == 1) NMAT2D = 1;
  // A zero node count stands for 4, in spatial groups too, where it selects the 4-node kind. It is
  // set before the echo and the checks below, so both see 4 and not 0.
  if (NP2DMX == 0) NP2DMX = 4;

  if (ISRPS == 1) {
    fio::write_fmt(
        IOUT,
        "(" + fmt_heading("I N P U T   D A T A   F O R   E L E M E N T S", 45) +
            "///11X,'TOTAL NUMBER OF MATERIAL ...................... NMAT2D =',I5"
            "/16X,'EQ.0; NMAT2D.EQ.1'"
            "//11X,'NUMBER OF MATERIAL ............................ NMAT2D =',I5"
            "/16X,'EQ.0; NMAT2D.EQ.1'"
            "//11X,'MAXIMUM NUMBER OF NODES PER ELEMENT ........... NP2DMX =',I5"
            "/16X,'EQ.0; NP2DMX.EQ.4'/16X,'EQ.4; FOUR NODES PER 2D ELEMENT'"
            "/16X,'EQ.9; NINE NODES PER 2D ELEMENT'/16X,'EQ.8; EIGHT NODES PER 3D ELEMENT'"
            "/16X,'EQ.21; TWENTY-ONE NODES PER 3D ELEMENT'"
            "//11X,'PENALTY FACTOR ................................ PENALT =',D10.3"
            "/16X,'EQ.0; SET BY DEFAULT TO 10^9 '///)",
        {NMAT2D, NMAT2D, NP2DMX, PENALT});
  } else if (ISRPS == 0) {
    fio::write_fmt(
        IOUT,
        "(" + fmt_heading("U L A Z N I  P O D A C I  Z A   E L E M E N T E", 47) +
            "///11X,'UKUPAN BROJ RAZLICITIH MATERIJALA ............. NMAT2D =',I5"
            "/16X,'EQ.0; NMAT2D.EQ.1'"
            "//11X,'MATERIJAL BROJ ................................ NMAT2D =',I5"
            "/16X,'EQ.0; NMAT2D.EQ.1'"
            "//11X,'MAKSIMALAN BROJ CVOROVA PO ELEMENTU ........... NP2DMX =',I5"
            "/16X,'EQ.0; POSTAJE \"4\" (ZA 4 CVORA)'/16X,'EQ.4; CETVOROCVORNI 2D ELEMENT'"
            "/16X,'EQ.9; DEVETOCVORNI 2D ELEMENT'"
            "//11X,'PENALTI FAKTOR ................................. PENALT =',D10.3"
            "/16X,'EQ.0; POSTAJE 10^9'///)",
        {NMAT2D, NMAT2D, NP2DMX, PENALT});
  }
  if (NETIP == 2 && NP2DMX != 4 && NP2DMX != 9)
    fio::deck_error(card, MC, "NP2DMX",
                    "plane elements have 4 or 9 nodes, not " + std::to_string(NP2DMX));
  // These are the node counts for which the switch in RDELEM knows how many words a first card
  // holds. A new element kind needs an entry in both places, and its field count has to fit the
  // cards.
  if (NETIP == 3 && NP2DMX != 4 && NP2DMX != 5 && NP2DMX != 6 && NP2DMX != 8 && NP2DMX != 10 &&
      NP2DMX != 11 && NP2DMX != 21)
    fio::deck_error(card, MC, "NP2DMX",
                    "spatial elements have 4, 5, 6, 8, 10, 11 or 21 nodes, not " + std::to_string(NP2DMX));
}

// ---- elements ---------------------------------------------------------------

void RDELEM(IView2 NEL, std::int32_t NET, std::int32_t NETIP, std::int32_t NP2DMX,
            std::int32_t IUNIT, std::int32_t IOUT, std::int32_t ISRPS, std::int32_t NP,
            std::vector<long>* LINES, CellTable CELLS) {
  static constexpr std::string_view CARD = "ELEMENT-CARD";
  static constexpr std::string_view CONT = "ELEMENT-CARD (continuation)";
  // A row of NEL holds the nodes in words 1..NP2DMX and has one word more, the last, for the
  // material. A 4-node element has its material in word 5, a 9-node one in word 10.
  const std::int32_t row_words = NP2DMX + 1;
  // Marked by element number, which lets the cards come in any order while a repeated number is
  // caught. As with the nodes, NET cards without a repeat leave no element out.
  std::vector<char> given(static_cast<std::size_t>(NET) + 1, 0);
  if (LINES) LINES->assign(static_cast<std::size_t>(NET) + 1, 0);
  std::int32_t f[13];
  long previous_line = 0;   // the last card of the element before
  for (std::int32_t I = 1; I <= NET; ++I) {
    fio::CardImage card;
    RDCARD(card, IUNIT, CARD);
    // Cleared for each card so that nothing of the element before is left over; the test for
    // values past the last field takes any nonzero entry as something the user wrote.
    for (auto& v : f) v = 0;
    // All 13 fields are read whatever the element kind, so that a value in a field the kind does
    // not use is seen and can be refused below. The range test stands before the test for a
    // repeat, which indexes with the element number.
    const std::string problem = fio::read_or_message([&] {
      fio::read_fixed(card, CARD, "(13I10)",
                      {In(f[0], "ELEMENT"), In(f[1], "FIELD 2"), In(f[2], "FIELD 3"), In(f[3], "FIELD 4"),
                       In(f[4], "FIELD 5"), In(f[5], "FIELD 6"), In(f[6], "FIELD 7"), In(f[7], "FIELD 8"),
                       In(f[8], "FIELD 9"), In(f[9], "FIELD 10"), In(f[10], "FIELD 11"),
                       In(f[11], "FIELD 12"), In(f[12], "FIELD 13")});
      require(card, CARD, "ELEMENT", f[0], 1, NET);
      if (given[static_cast<std::size_t>(f[0])])
        fio::deck_error(card, CARD, "ELEMENT", "element " + std::to_string(f[0]) + " is given twice");
    });
    // Two explanations are tried in turn. The first, a 9-node deck read with NP2DMX = 4, returns
    // if it does not fit; the second is the general refusal, which names NET as the likely cause
    // when the card reads as a DENSITY-CARD.
    if (!problem.empty()) {
      refuse_continuation_as_element(card, I, NETIP, NP2DMX, NP, previous_line, problem);
      refuse_counted_card({CARD, "element cards", "NET", "GROUP-CARD", "a DENSITY-CARD", NET}, card, I,
                          previous_line, reads_as_density_card(card), problem);
    }
    previous_line = card.line;
    const std::int32_t E = f[0];
    given[static_cast<std::size_t>(E)] = 1;
    if (LINES) (*LINES)[static_cast<std::size_t>(E)] = card.line;
    // A continuation card overwrites card, but an error in a corner node or in the material has to
    // name the first card, so that one is kept.
    const fio::CardImage first = card;

    // Words taken from the first card, and from a continuation card.
    int first_words = 0;
    bool continuation = false;
    if (NETIP == 2) {
      // A 4-node card gives its four nodes and the material in one run of five words. A 9-node
      // card gives only the corners here: the material follows them in field 6, and copying it as
      // word 5 would put it in the place of the fifth node.
      first_words = NP2DMX > 4 ? 4 : 5;
      continuation = NP2DMX > 4;
    } else {
      // For 4, 5 and 8 nodes the words are the nodes and the material. The 6, 10 and 11-node kinds
      // take just their nodes, and the 21-node kind takes its eight corners here and the other 13
      // nodes from the continuation card.
      switch (NP2DMX) {
        case 4: first_words = 5; break;
        case 5: case 6: first_words = 6; break;
        case 8: first_words = 9; break;
        case 10: first_words = 10; break;
        case 11: first_words = 11; break;
        case 21: first_words = 8; continuation = true; break;
        default: first_words = 0; break;
      }
    }
    // Fields after the last one the kind takes (the words of the first card,
    // and the material after them where a continuation card follows) must be
    // blank: a deck of 11-node cells read with NP2DMX = 10 would otherwise
    // lose every centroid node unseen.
    const int last_field = first_words == 0 ? NP2DMX + 1 : first_words + 1 + (continuation ? 1 : 0);
    // The count last_field includes the element number, and f is 0-based, so f[last_field] is the
    // first field that must be empty. For a plane 9-node element it is 4 + 1 + 1 = 6 (the element,
    // four corners, the material), and the loop starts at field 7. For 10-node cells it is 11.
    for (int k = last_field; k < 13; ++k)
      if (f[k] != 0)
        fio::deck_error(card, CARD, "FIELD " + std::to_string(k + 1),
                        "value " + std::to_string(f[k]) + ": an element card of " + std::to_string(NP2DMX) +
                            " nodes (NP2DMX of the GROUP-MATERIAL-CARD) takes fields 1-" +
                            std::to_string(last_field) + " only");
    // f[0] is the element number, so field w of the array is word w of the row without any shift.
    for (int w = 1; w <= first_words; ++w) NEL(w, E) = f[w];
    if (continuation) {
      RDCARD(card, IUNIT, CONT);
      // The element now ends on its continuation card, so a refusal of the next element's card
      // names this line as the one before it.
      previous_line = card.line;
      std::int32_t g[13] = {};
      if (NETIP == 2) {
        // Fields of 5 columns, unlike the 10 of the first card and of the spatial continuation.
        // All 13 are read though only five carry nodes, which is how a value too many is noticed.
        fio::read_fixed(card, CONT, "(13I5)",
                        {In(g[0], "NODE 5"), In(g[1], "NODE 6"), In(g[2], "NODE 7"), In(g[3], "NODE 8"),
                         In(g[4], "NODE 9"), In(g[5], "FIELD 6"), In(g[6], "FIELD 7"), In(g[7], "FIELD 8"),
                         In(g[8], "FIELD 9"), In(g[9], "FIELD 10"), In(g[10], "FIELD 11"),
                         In(g[11], "FIELD 12"), In(g[12], "FIELD 13")});
        // As on the first card: a value past node 9 belongs to no field.
        for (int k = 5; k < 13; ++k)
          if (g[k] != 0)
            fio::deck_error(card, CONT, "FIELD " + std::to_string(k + 1),
                            "value " + std::to_string(g[k]) +
                                ": the continuation card of a 9-node element takes nodes 5-9 in fields "
                                "1-5 (columns 1-25) only" +
                                element_card_as_continuation(card, E, NET, NP, given));
        for (int w = 5; w <= 9; ++w) NEL(w, E) = g[w - 5];
        // The material stands after the corner nodes on the first card; it
        // belongs in the row's last word, which no continuation field fills.
        NEL(row_words, E) = f[5];
      } else {
        fio::read_fixed(card, CONT, "(13I10)",
                        {In(g[0], "NODE 9"), In(g[1], "NODE 10"), In(g[2], "NODE 11"), In(g[3], "NODE 12"),
                         In(g[4], "NODE 13"), In(g[5], "NODE 14"), In(g[6], "NODE 15"),
                         In(g[7], "NODE 16"), In(g[8], "NODE 17"), In(g[9], "NODE 18"),
                         In(g[10], "NODE 19"), In(g[11], "NODE 20"), In(g[12], "NODE 21")});
        // Nodes 9-21 fill all 13 fields of this card, so there is no field left over to test as on
        // the plane card.
        for (int w = 9; w <= 21; ++w) NEL(w, E) = g[w - 9];
        // As in the plane rows: the material after the corners (field 10).
        NEL(row_words, E) = f[9];
      }
    }
    // Node numbers of the element, card by card.
    if (CELLS != CellTable::Other) {
      // 6- and 8-node spatial tables: the rows the loop of the run can take
      // (tetrahedron rows with zero words in the cell loops).
      int word = 0;
      // On a bad row the variable word comes back as the 1-based position of the offending entry.
      // A position up to NP2DMX is a node and picks its field name; the one after it is the
      // material. When there is a message, word must be at least 1, since it indexes NODE_FIELDS
      // after subtracting 1.
      const std::string why = cell_row_error(&NEL(1, E), NP2DMX, CELLS, NP, MATPRP.NMATT, word);
      if (!why.empty())
        fio::deck_error(first, CARD, word <= NP2DMX ? NODE_FIELDS[word - 1] : "MATERIAL (FIELD 10)",
                        "element " + std::to_string(E) + ": " + why);
    } else {
      for (int w = 1; w <= NP2DMX; ++w) {
        // Words 1-4 of a plane and 1-8 of a 21-node element came from the first card, later ones
        // from the continuation; the kinds without a continuation card have everything on the
        // first. Choosing the source this way makes the message point at the card that holds the
        // bad number. Zero is refused here, unlike in the tables that cell_row_error judges.
        const bool on_first = w <= (continuation ? (NETIP == 2 ? 4 : 8) : NP2DMX);
        const fio::CardImage& src = on_first ? first : card;
        require(src, on_first ? CARD : CONT, NODE_FIELDS[w - 1], NEL(w, E), 1, NP);
      }
    }
    // A plane element's material indexes the material table.
    if (NETIP == 2) require(first, CARD, "MATERIAL (FIELD 6)", NEL(row_words, E), 1, MATPRP.NMATT);
  }

  if (ISRPS == 1) {
    fio::write_fmt(IOUT, "(" + fmt_heading("D A T A   F O R   E L E M E N T S", 49) +
                             "///6X,'ELEMENT NUMBER, NUMBER OF NODES PER ELEMENT'/)");
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT, "(" + fmt_heading("P O D A C I    O    E L E M E N T I M A", 39) +
                             "///6X,'REDNI BROJEVI ELEMENATA,   NUMERICIJA CVOROVA PO ELEMENTU'/)");
  }
  // The length of a spatial row depends on NP2DMX, so its values are gathered in a list that is
  // reused from row to row; the extra place is for the element number.
  std::vector<fio::Item> items;
  items.reserve(static_cast<std::size_t>(NP2DMX) + 1);
  for (std::int32_t I = 1; I <= NET; ++I) {
    if (NETIP == 2) {
      // Plane rows are listed as they stand in the deck, the corners on one line and nodes 5-9 on
      // a second. The material word is not printed.
      fio::write_fmt(IOUT, "(13I5)", {I, NEL(1, I), NEL(2, I), NEL(3, I), NEL(4, I)});
      if (NP2DMX > 4)
        fio::write_fmt(IOUT, "(13I5)", {NEL(5, I), NEL(6, I), NEL(7, I), NEL(8, I), NEL(9, I)});
    } else {
      items.clear();
      items.emplace_back(I);
      for (int w = 1; w <= NP2DMX; ++w) items.emplace_back(NEL(w, I));
      fio::write_fmt(IOUT, "(13I10)", items);
    }
  }
}

// ---- materials --------------------------------------------------------------

void read_material_cards(std::int32_t IUNIT, std::int32_t NMATT, std::int32_t INDFL,
                         LastMaterial& last, std::int32_t IOUT, std::int32_t ISRPS, std::int32_t NETIP,
                         bool spatial_law, bool flow_equations, std::vector<MaterialCards>* CARDS,
                         std::int32_t NET) {
  // Material values below 0 turn their terms round (a negative viscosity
  // drives the flow backwards), so none is taken.
  auto not_negative = [](const fio::CardImage& c, std::string_view card_name, std::string_view field,
                         double value, const char* what) {
    // Zero passes. Where zero is not acceptable either, as for the viscosity of a flow run, the
    // block tests it separately with a message of its own.
    if (value < 0.0)
      fio::deck_error(c, card_name, field,
                      "value " + real_text(value) + " is negative: " + what + " cannot be below 0");
  };
  // Keeps the first material's DENSITY-CARD, because a later block whose INDAMI differs is refused
  // with the deck line of that first card.
  fio::CardImage density;
  // One empty entry per material. An entry is filled only at the end of its block, so a block that
  // fails part-way leaves no half-filled record.
  if (CARDS) CARDS->assign(static_cast<std::size_t>(NMATT > 0 ? NMATT : 0), MaterialCards{});
  long block_line = 0;   // the DENSITY-CARD of the block being read
  // Reads one block, m counting from 1: density, then conduction and specific heat if the run
  // solves heat, then the fluid card. Values go to slot m - 1 of the shared MATPRP tables and also
  // into last, which every block overwrites, so after the loop it holds the final material.
  auto read_block = [&](std::int32_t m) {
    MaterialCards here;
    fio::CardImage card;
    RDCARD(card, IUNIT, "DENSITY-CARD");
    here.density = card.line;
    block_line = card.line;
    // One element card more than NET counts (a first card of 13I10, or the
    // continuation of a 9-node element, 13I5): node numbers past the two
    // fields of a DENSITY-CARD.
    if (m == 1 && NET > 0 && !blank_past(card, 15)) {
      // Tries the card in one element layout. It must read as integers over all 13 fields, have
      // nothing beyond them, and hold numbers of 1 or more in the first `least` fields. The test
      // is made for the first material only, since that is the card right after the elements.
      auto element_fields = [&](std::string_view format, int width, int least) {
        std::int32_t v[13] = {};
        const std::string problem = fio::read_or_message([&] {
          fio::read_fixed(card, "ELEMENT-CARD", format,
                          {In(v[0], "1"), In(v[1], "2"), In(v[2], "3"), In(v[3], "4"), In(v[4], "5"), In(v[5], "6"),
                           In(v[6], "7"), In(v[7], "8"), In(v[8], "9"), In(v[9], "10"), In(v[10], "11"),
                           In(v[11], "12"), In(v[12], "13")});
        });
        // The 13 fields end at column 130 in the wide layout and at column 65 in the narrow one.
        if (!problem.empty() || !blank_past(card, static_cast<std::size_t>(13 * width))) return false;
        for (int k = 0; k < least; ++k)
          if (v[k] < 1) return false;
        return true;
      };
      // Five positive numbers fit both cases: an element number with four nodes in the wide
      // layout, or nodes 5-9 in the narrow one. An ordinary DENSITY-CARD does not come this far
      // unless something stands past its column 15.
      if (element_fields("(13I10)", 10, 5) || element_fields("(13I5)", 5, 5))
        fio::deck_error(card.line, "DENSITY-CARD",
                        "the card holds the node numbers of an ELEMENT-CARD, one more than NET = " +
                            std::to_string(NET) +
                            " on the GROUP-CARD asks for (or the continuation card of one): set NET to the number "
                            "of elements the deck holds, or remove the card");
    }
    double dens = 0;
    std::int32_t indami = 0;
    fio::read_fixed(card, "DENSITY-CARD", "(F10.2,I5)", {In(dens, "DENS"), In(indami, "INDAMI")});
    // One viscosity law governs the whole group (the control word keeps the
    // last material's switch), and only the plane loops apply it so far.
    if (indami != 0 && indami != 1)
      fio::deck_error(card, "DENSITY-CARD", "INDAMI", "value " + std::to_string(indami) + " is neither 0 nor 1");
    // The value compared is that of the block before. As each earlier block had to pass this same
    // test, it is also the value of material 1, which is what the message says.
    if (m > 1 && indami != last.INDAMI)
      fio::deck_error(card, "DENSITY-CARD", "INDAMI",
                      "value " + std::to_string(indami) + " differs from the " + std::to_string(last.INDAMI) +
                          " of material 1 (deck line " + std::to_string(density.line) +
                          "): one viscosity law serves every material");
    if (indami == 1 && NETIP != 2 && !spatial_law)
      fio::deck_error(card, "DENSITY-CARD", "INDAMI",
                      "the shear-thinning law (1) is available for plane elements (NETIP = 2) only, "
                      "and for 8-node hexahedra in the penalty form (METOD = 1)");
    if (m == 1) density = card;
    // Checked before anything is stored, so a negative density does not reach the shared table.
    not_negative(card, "DENSITY-CARD", "DENS", dens, "a density");
    MATPRP.DENS[m - 1] = dens;
    last.DENS = dens;
    last.INDAMI = indami;
    if (ISRPS == 1) {
      fio::write_fmt(IOUT,
                     "(" + fmt_heading("D A T A   F O R   M A T E R I A L   C O N S T A N T S", 53) +
                         "///11X,'DENSITY OF FLUID ........................... DENS = ',F10.2"
                         "//11X,'INDICATOR FOR NON-NEWTONIAN FLUID ........ INDAMI = ',I5"
                         "/16X,'EQ.0; DYNAMIC VISCOSITY IS CONSTANTS'"
                         "/16X,'EQ.1; GENERALIZED CASSON RELATION IS USED'///)",
                     {dens, indami});
    } else if (ISRPS == 0) {
      fio::write_fmt(
          IOUT,
          "(" + fmt_heading("P O D A C I   O   M A T E R I J A L N I M   K O N S T A N T A M A", 65) +
              "///11X,'GUSTINA FLUIDA IZNOSI....................... DENS = ',F10.2"
              "//11X,'INDIKATOR ZA KORISCENJE NE-NJUTNOVOG FLUIDA..INDAMI = ',I5"
              "//16X,'EQ.0; DINAMICKA VISKOZNOST JE KONSTANTNA'"
              "/16X,'EQ.1; KORISTI SE GENERALISANA CASSON-OVA RELACIJA'///)",
          {dens, indami});
    }

    // The two heat cards are read only when temperatures are solved, with flow (0) or alone (2).
    // In a flow-only deck they must be absent: the card after the density would be taken as the
    // FLUID-CARD whatever it is.
    if (INDFL == 0 || INDFL == 2) {
      double value = 0, unused = 0;
      RDCARD(card, IUNIT, "CONDUCTION-CARD");
      fio::read_fixed(card, "CONDUCTION-CARD", "(2F10.2)", {In(value, "CONDUC"), In(unused, "FIELD 2")});
      not_negative(card, "CONDUCTION-CARD", "CONDUC", value, "a conductivity");
      here.conduction = card.line;
      MATPRP.CONDUC[m - 1] = value;
      last.CONDUC = value;
      if (ISRPS == 1)
        fio::write_fmt(IOUT, "(11X,'CONDUCTION COEFFICIENT ................... CONDUC= ',D13.5//)", {value});
      else if (ISRPS == 0)
        fio::write_fmt(IOUT, "(11X,'KOEFICIJENT KONDUKCIJE ................... CONDUC= ',D13.5//)", {value});

      // Reset so that the conductivity just read cannot pass for a specific heat.
      value = 0;
      unused = 0;
      RDCARD(card, IUNIT, "SPECIFIC-HEAT-CARD");
      fio::read_fixed(card, "SPECIFIC-HEAT-CARD", "(2F10.2)", {In(value, "SPECH"), In(unused, "FIELD 2")});
      not_negative(card, "SPECIFIC-HEAT-CARD", "SPECH", value, "a specific heat");
      here.specific_heat = card.line;
      MATPRP.SPECH[m - 1] = value;
      last.SPECH = value;
      if (ISRPS == 1)
        fio::write_fmt(IOUT, "(11X,'SPEC. HEAT AT CONST. PRESSURE ............ SPECH = ',F10.2//)", {value});
      else if (ISRPS == 0)
        fio::write_fmt(IOUT, "(11X,'SPEC. TOPLOTA PRI KONST. PRITISKU ........ SPECH = ',F10.2//)", {value});
    }

    // Read for every run, a heat-only one included. There flow_equations is the caller's means of
    // letting a zero viscosity through, since both refusals of zero below ask for it.
    RDCARD(card, IUNIT, "FLUID-CARD");
    double gx = 0, gy = 0, gz = 0, ami = 0, beta = 0, teta0 = 0;
    fio::read_fixed(card, "FLUID-CARD", "(6D10.2)",
                    {In(gx, "GX"), In(gy, "GY"), In(gz, "GZ"), In(ami, "AMI"), In(beta, "BETA"),
                     In(teta0, "TETA0")});
    not_negative(card, "FLUID-CARD", "AMI", ami, "a viscosity");
    // Without viscosity (and no shear-thinning law) the momentum equations
    // of a fluid at rest have no terms: the system is singular.
    if (ami == 0.0 && last.INDAMI == 0 && flow_equations)
      fio::deck_error(card, "FLUID-CARD", "AMI",
                      "value 0: the deck solves flow (it has free velocities), and a fluid without "
                      "viscosity gives a singular system; give the dynamic viscosity");
    // The shear-thinning law keeps the viscosity it is given wherever the
    // shear rate is below 1E-8, the material's AMI at an element's first
    // point: a fluid at rest (the first iteration from a zero start) would
    // have none there.
    if (ami == 0.0 && last.INDAMI == 1 && flow_equations)
      fio::deck_error(card, "FLUID-CARD", "AMI",
                      "value 0 of material " + std::to_string(m) +
                          ": the shear-thinning law (INDAMI = 1 on the DENSITY-CARD, deck line " +
                          std::to_string(here.density) +
                          ") takes AMI as the viscosity wherever the shear rate is below 1E-8, as in a fluid "
                          "at rest (the first iteration from a zero start), so with AMI = 0 the system there is "
                          "singular; give AMI the viscosity of the fluid at rest (the law sets the viscosity "
                          "from the shear rate everywhere else)");
    MATPRP.AMIMAT[m - 1] = ami;
    // From here the block has passed its checks, and its record is completed with the gravity
    // components and the thermal terms, which have no place in MATPRP as the density and viscosity
    // do.
    here.fluid = card.line;
    here.GX = gx;
    here.GY = gy;
    here.GZ = gz;
    here.BETA = beta;
    here.TETA0 = teta0;
    if (CARDS) (*CARDS)[static_cast<std::size_t>(m - 1)] = here;
    last.GX = gx;
    last.GY = gy;
    last.GZ = gz;
    last.AMI = ami;
    last.BETA = beta;
    last.TETA0 = teta0;
    if (ISRPS == 1) {
      fio::write_fmt(IOUT,
                     "(11X,'GRAVITY ACCELERATION IN X DIRECTION ......... GX =',D10.2"
                     "//11X,'GRAVITY ACCELERATION IN Y DIRECTION ......... GY =',D10.2"
                     "//11X,'GRAVITY ACCELERATION IN Z DIRECTION ......... GZ =',D10.2"
                     "//11X,'DYNAMIC VISCOSITY .......................... AMI =',D10.2"
                     "//11X,'COEFFICIENT OF THERMAL EXPANSION .......... BETA =',D10.2"
                     "//11X,'REFERENCE TEMPERATURE .................... TETA0 =',D10.2///)",
                     {gx, gy, gz, ami, beta, teta0});
    } else if (ISRPS == 0) {
      fio::write_fmt(IOUT,
                     "(11X,'UBRZANJE ZEMLJINE TEZE U PRAVCU OSE X ....... GX =',D10.2"
                     "//11X,'UBRZANJE ZEMLJINE TEZE U PRAVCU OSE Y ....... GY =',D10.2"
                     "//11X,'UBRZANJE ZEMLJINE TEZE U PRAVCU OSE Z ....... GZ =',D10.2"
                     "//11X,'DINAMICKA VISKOZNOST ....................... AMI =',D10.2"
                     "//11X,'KOEFICIJENT TERMICKE EKSPANZIJE ........... BETA =',D10.2"
                     "//11X,'REFERENTNA TEMPERATURA ................... TETA0 =',D10.2///)",
                     {gx, gy, gz, ami, beta, teta0});
    }
  };
  // A block after the first that does not read may be the cards after the
  // materials read as one: name the count that asks for it, as the other
  // counted cards do.
  for (std::int32_t m = 1; m <= NMATT; ++m) {
    // The first block is read without a trial, so its errors go out as they are. At least one
    // block is expected, and a failure there says nothing about NMATT being too large.
    if (m == 1) {
      read_block(m);
      continue;
    }
    // Cleared so that a failure before this block's DENSITY-CARD has been read does not quote the
    // line of the block before; the note leaves the line out when it is 0.
    block_line = 0;
    const std::string problem = fio::read_or_message([&] { read_block(m); });
    if (problem.empty()) continue;
    fio::deck_error_message(problem + material_count_note(NMATT, m, block_line, true));
  }
}

std::string material_count_note(std::int32_t NMATT, std::int32_t BLOCK, long BLOCK_LINE, bool IN_BLOCK) {
  const std::string count = " (NMATT = " + std::to_string(NMATT) + " on BASIC-DATA-1 asks for " +
                            std::to_string(NMATT) + " material blocks, and ";
  const std::string from =
      BLOCK_LINE > 0 ? ", which begins at deck line " + std::to_string(BLOCK_LINE) : std::string();
  return count +
         (IN_BLOCK ? "this card is read as one of block " + std::to_string(BLOCK) + from
                   : "the cards before this one were read as them, block " + std::to_string(BLOCK) + from) +
         ": if the deck holds fewer blocks, set NMATT to their number, or add the missing blocks)";
}

// ---- boundary counts, prescribed values, initial values ---------------------

void read_boundary_counts(std::int32_t IUNIT, std::int32_t& NUMZAD, std::int32_t& NUMST,
                          std::int32_t IOUT, std::int32_t ISRPS, fio::CardImage* CARD_READ) {
  static constexpr std::string_view CARD = "BOUNDARY-COUNT-CARD";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  if (CARD_READ) *CARD_READ = card;
  // The two counts go to the caller, but the outlet switch and its three constants go straight
  // into the shared OUTLET record.
  fio::read_fixed(card, CARD, "(I5,I10,I5,3F10.3)",
                  {In(NUMZAD, "NUMZAD"), In(NUMST, "NUMST"), In(OUTLET.INDOUT, "INDOUT"),
                   In(OUTLET.COUT1, "COUT1"), In(OUTLET.COUT2, "COUT2"), In(OUTLET.COUT3, "COUT3")});
  if (ISRPS == 1) {
    fio::write_fmt(IOUT,
                   "(" + fmt_heading("D A T A   F O R   P R E S C R I B E D   V A L U E S", 51) +
                       "///11X,'GLOBAL NUM. OF PRESC. VALUES AT NODES ...... NUMZAD = ',I5"
                       "//11X,'GLOBAL NUMBER OF BOUNDARY SURFACES ON WHICH'"
                       "/11X,'SURFACE TRACTION ARE CALCULATED ............. NUMST = ',I5//)",
                   {NUMZAD, NUMST});
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT,
                   "(" + fmt_heading("P O D A C I   O   Z A D A T I M   V R E D N O S T I M A", 55) +
                       "///11X,'UKUPAN BROJ ZADATIH VREDNOSTI .............. NUMZAD = ',I5"
                       "//11X,'BROJ GRANICNIH POVRSINA ZA RACUNANJE'"
                       "/11X,'POVRSINSKIH SILA ............................ NUMST = ',I5//)",
                   {NUMZAD, NUMST});
  }
  // A count of 0 is allowed and means that no card of the kind follows: RDZAD then reads none, and
  // read_traction_cards returns at once.
  check_min(card, CARD, "NUMZAD", NUMZAD, 0);
  check_min(card, CARD, "NUMST", NUMST, 0);
  check_switch(card, CARD, "INDOUT", OUTLET.INDOUT, 0, 2,
               "1 the lumped outlet model, 2 a block of outlets after the SURFACE-TRACTION-CARDs, 0 none");
}

void RDZAD(IView2 NZAD, double* ZADVR, std::int32_t NUMZAD, std::int32_t IUNIT, std::int32_t IOUT,
           std::int32_t ISRPS, std::int32_t NP, std::vector<long>& LINES) {
  static constexpr std::string_view CARD = "PRESCRIBED-VALUE-CARD";
  // A negative count is taken as 0, since the conversion to an unsigned size would otherwise ask
  // for an enormous vector.
  LINES.assign(static_cast<std::size_t>(NUMZAD > 0 ? NUMZAD : 0), 0);
  for (std::int32_t i = 1; i <= NUMZAD; ++i) {
    fio::CardImage card;
    RDCARD(card, IUNIT, CARD);
    std::int32_t node = 0, dof = 0, tf = 0;
    double value = 0;
    // The four low bits of 0xF mark all four values as needed, in the manner of NODE_CARD_NEEDED.
    // Only a card that fails to read counts as a possible sign of a wrong NUMZAD here; values that
    // read but lie out of range are judged separately further down.
    const std::string problem = fio::read_or_message([&] {
      fio::read_free(card, CARD, {In(node, "NODE"), In(dof, "DOF"), In(tf, "TIME FUNCTION"), In(value, "VALUE")},
                     0xFu);
    });
    // A card that begins as one of these (a node, a degree of freedom and a
    // time function in range) is one, whatever its columns would read as.
    if (!problem.empty())
      refuse_counted_card({CARD, "prescribed-value cards", "NUMZAD", "BOUNDARY-COUNT-CARD", "an INITIAL-VALUE-CARD",
                           NUMZAD},
                          card, i, i > 1 ? LINES[static_cast<std::size_t>(i - 2)] : 0,
                          reads_as_initial_value_card(card) && !begins_as_prescribed_value(card, NP), problem);
    // The card reads as its four values: a node or a degree of freedom out
    // of range is its own fault, named at its field.
    const std::string range = fio::read_or_message([&] {
      require(card, CARD, "NODE", node, 1, NP);
      check_switch(card, CARD, "DOF", dof, 1, 6,
                   "the degrees of freedom: 1-3 the velocities u, v, w, 4 the pressure, 5 the temperature");
      check_min(card, CARD, "TIME FUNCTION", tf, 1);
    });
    if (!range.empty())
      fio::deck_error_message(range + (reads_as_initial_value_card(card)
                                           ? " (if this card is meant as the INITIAL-VALUE-CARD, NUMZAD = " +
                                                 std::to_string(NUMZAD) +
                                                 " on the BOUNDARY-COUNT-CARD asks for more PRESCRIBED-VALUE-CARDs "
                                                 "than the deck holds)"
                                           : std::string()));
    // NZAD, ZADVR and LINES share the card index i, and the check functions below rely on it to
    // lead from a value back to its deck line. None of the three may be sorted or thinned out
    // alone.
    NZAD(1, i) = node;
    NZAD(2, i) = dof;
    NZAD(3, i) = tf;
    ZADVR[i - 1] = value;
    LINES[static_cast<std::size_t>(i - 1)] = card.line;
  }
  if (ISRPS == 1)
    fio::write_fmt(IOUT, "(6X,'NUM. NODE, IND. ABOUT QUANTITIES, TIME FUNC. NUM., VALUE'/)");
  else if (ISRPS == 0)
    fio::write_fmt(IOUT, "(//6X,'BROJ CVORA, IND. PROMENLJIVE, VREMEN. FUNK., ZAD. VREDNOST'/)");
  for (std::int32_t i = 1; i <= NUMZAD; ++i)
    fio::write_fmt(IOUT, "(I20,2I10,F10.3)", {NZAD(1, i), NZAD(2, i), NZAD(3, i), ZADVR[i - 1]});
}

// Needs node and degree of freedom already inside their ranges, as RDZAD leaves them, since both
// are used as indices without a test.
void check_prescribed_codes(IView2 NZAD, std::int32_t NUMZAD, IView2 IDKOD, const std::vector<long>& LINES) {
  static constexpr const char* NAMES[6] = {"the x velocity", "the y velocity", "the z velocity",
                                           "the pressure", "the temperature", "the potential"};
  for (std::int32_t i = 1; i <= NUMZAD; ++i) {
    const std::int32_t node = NZAD(1, i), dof = NZAD(2, i);
    // The codes looked at are those after the forced ones, so a prescribed pressure in a penalty
    // run passes even if its node card says 0: read_node_cards has set that code to 1.
    if (IDKOD(dof, node) != 0) continue;
    fio::deck_error(LINES[static_cast<std::size_t>(i - 1)], "PRESCRIBED-VALUE-CARD",
                    "field DOF: node " + std::to_string(node) + ", degree of freedom " + std::to_string(dof) +
                        " (" + NAMES[dof - 1] + ") has code " + std::to_string(IDKOD(dof, node)) +
                        " (free) on its NODE-CARD, and a prescribed value acts on a fixed degree of "
                        "freedom only (it would be dropped): set code " + std::to_string(dof) +
                        " = 1 on the node's card, or remove this card");
  }
}

// Finds clashing cards by sorting card numbers, not the cards themselves, so NZAD and ZADVR keep
// their deck order. After the sort, cards for the same degree of freedom are neighbours, and one
// pass over adjacent pairs is enough.
void check_prescribed_twice(IView2 NZAD, const double* ZADVR, std::int32_t NUMZAD, const std::vector<long>& LINES) {
  static constexpr const char* NAMES[6] = {"the x velocity", "the y velocity", "the z velocity",
                                           "the pressure", "the temperature", "the potential"};
  // The cards by node and degree of freedom, in deck order within each.
  std::vector<std::int32_t> order(static_cast<std::size_t>(std::max(NUMZAD, 0)));
  // The entries are card numbers from 1, as NZAD expects them; ZADVR and LINES are 0-based and
  // need the subtraction of 1 seen below.
  for (std::int32_t i = 0; i < NUMZAD; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  // The sort has to be stable: among equal pairs the earlier card stays in front, so b is the
  // later card, at which the error is raised, and a the one it refers back to.
  std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
    return std::pair(NZAD(1, a), NZAD(2, a)) < std::pair(NZAD(1, b), NZAD(2, b));
  });
  // Starting at 1 makes the loop do nothing for an empty list or a single card.
  for (std::size_t j = 1; j < order.size(); ++j) {
    const std::int32_t a = order[j - 1], b = order[j];
    if (NZAD(1, a) != NZAD(1, b) || NZAD(2, a) != NZAD(2, b)) continue;
    const double va = ZADVR[a - 1], vb = ZADVR[b - 1];
    // A plain repeat does no harm and passes: the same value with the same time function, or 0 on
    // both cards, as 0 times any function is 0. Thus 2.5 with function 1 twice passes, 2.5 with
    // functions 1 and 2 is refused, and 0 with functions 1 and 2 passes.
    if (va == vb && (NZAD(3, a) == NZAD(3, b) || va == 0.0)) continue;
    const std::int32_t dof = NZAD(2, b);
    fio::deck_error(LINES[static_cast<std::size_t>(b - 1)], "PRESCRIBED-VALUE-CARD",
                    "field VALUE: node " + std::to_string(NZAD(1, b)) + ", degree of freedom " + std::to_string(dof) +
                        " (" + NAMES[dof - 1] + ") is prescribed " + real_text(vb) + " (time function " +
                        std::to_string(NZAD(3, b)) + ") here and " + real_text(va) + " (time function " +
                        std::to_string(NZAD(3, a)) + ") on the PRESCRIBED-VALUE-CARD of deck line " +
                        std::to_string(LINES[static_cast<std::size_t>(a - 1)]) +
                        ": a degree of freedom takes one value, and the step would keep this card's alone; "
                        "give it one card, with the value meant");
  }
}

void check_prescribed_temperatures(IView2 NZAD, std::int32_t NUMZAD, std::int32_t INDFL,
                                   const std::vector<long>& LINES) {
  // This has to be a check of its own: in a flow-only run the temperature code is forced to 1, so
  // check_prescribed_codes takes such a card as valid.
  if (INDFL != 1) return;
  for (std::int32_t i = 1; i <= NUMZAD; ++i)
    if (NZAD(2, i) == 5)
      fio::deck_error(LINES[static_cast<std::size_t>(i - 1)], "PRESCRIBED-VALUE-CARD",
                      "field DOF: node " + std::to_string(NZAD(1, i)) +
                          ", degree of freedom 5 (the temperature): the deck solves flow only (INDFL = 1 on "
                          "BASIC-DATA-1), which has no temperatures, and the value would be kept on a degree "
                          "of freedom without an equation; remove this card, or set INDFL = 0 to solve heat "
                          "with the flow");
}

void check_prescribed_functions(IView2 NZAD, std::int32_t NUMZAD, std::int32_t NTABFT,
                                const std::vector<long>& LINES) {
  // Can run only once the TIME-FUNCTION-SIZE-CARD has been read, as NTABFT comes from there. RDZAD
  // could test no more than the lower bound.
  for (std::int32_t i = 1; i <= NUMZAD; ++i) {
    const std::int32_t tf = NZAD(3, i);
    if (tf < 1 || tf > NTABFT)
      fio::deck_error(LINES[static_cast<std::size_t>(i - 1)], "PRESCRIBED-VALUE-CARD",
                      "field TIME FUNCTION: value " + std::to_string(tf) + " is outside 1.." +
                          std::to_string(NTABFT) + " (NTABFT of the TIME-FUNCTION-SIZE-CARD)");
  }
}

void check_empty_time_functions(const std::int32_t* ITFMAX, std::int32_t NTABFT,
                                const std::vector<long>& FUNCTION_LINES, IView2 NZAD, std::int32_t NUMZAD,
                                const std::vector<long>& ZAD_LINES, const std::int32_t* NGPSIL,
                                std::int32_t NUMST, const std::vector<long>& ST_LINES, bool RECORD_FUNCTIONS) {
  // The range test comes first because kf indexes ITFMAX. A number outside 1..NTABFT is not called
  // empty; for prescribed values check_prescribed_functions refuses it.
  auto empty = [&](std::int32_t kf) { return kf >= 1 && kf <= NTABFT && ITFMAX[kf - 1] < 1; };
  auto refuse = [&](long line, std::string_view card, std::string_view field, std::int32_t kf,
                    const std::string& what) {
    const long at = kf - 1 < static_cast<std::int32_t>(FUNCTION_LINES.size())
                        ? FUNCTION_LINES[static_cast<std::size_t>(kf - 1)]
                        : 0;
    fio::deck_error(line, card,
                    "field " + std::string(field) + ": value " + std::to_string(kf) + ": time function " +
                        std::to_string(kf) + " has no points (IMAX = 0 on its TIME-FUNCTION-CARD" +
                        (at > 0 ? ", deck line " + std::to_string(at) : std::string()) + "), so " + what +
                        " would be taken as 0 at every step; give the function its TIME-POINT-CARDs (t f(t), "
                        "at least two: a constant load is (0, 1) and (1E6, 1)), or refer to a function that "
                        "has points");
  };
  for (std::int32_t i = 1; i <= NUMZAD; ++i)
    if (empty(NZAD(3, i)))
      refuse(ZAD_LINES[static_cast<std::size_t>(i - 1)], "PRESCRIBED-VALUE-CARD", "TIME FUNCTION", NZAD(3, i),
             "the value of node " + std::to_string(NZAD(1, i)) + ", degree of freedom " +
                 std::to_string(NZAD(2, i)) + ",");
  // Only when the caller sets the flag is word 4 of a side record a time function number.
  // Otherwise the word has another use, and testing it here could refuse a valid deck.
  if (!RECORD_FUNCTIONS) return;
  for (std::int32_t i = 0; i < NUMST; ++i) {
    // NGPSIL is walked as a plain array of eight words per record, so word 4 of the record with
    // 0-based index i stands at 8i + 3: for the third record, 8 * 2 + 3 = 19. The index is formed
    // in 64 bits so that the product cannot overflow for large counts.
    const std::int32_t kf = NGPSIL[8 * static_cast<std::int64_t>(i) + 3];
    if (empty(kf))
      refuse(i < static_cast<std::int32_t>(ST_LINES.size()) ? ST_LINES[static_cast<std::size_t>(i)] : 0,
             "SURFACE-TRACTION-CARD", "FIELD 4", kf, "the heat flux into the side of the record");
  }
}

void RDINIT(std::int32_t IUNIT, double& UO, double& VO, double& WO, double& T, std::int32_t IOUT,
            std::int32_t ISRPS, std::int32_t NP, std::int32_t NUMZAD) {
  static constexpr std::string_view CARD = "INITIAL-VALUE-CARD";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  // One PRESCRIBED-VALUE-CARD more than NUMZAD counts: its four free values
  // would read in these columns as start values nobody meant.
  if (NP > 0 && begins_as_prescribed_value(card, NP)) {
    std::int32_t node = 0, dof = 0, tf = 0;
    double value = 0;
    // The sieve before this looked at three integers only. The full read also asks for the fourth
    // value, so a card holding just three integers is still taken as an INITIAL-VALUE-CARD.
    const bool prescribed = fio::read_or_message([&] {
                              fio::read_free(card, "PRESCRIBED-VALUE-CARD",
                                             {In(node, "NODE"), In(dof, "DOF"), In(tf, "TIME FUNCTION"),
                                              In(value, "VALUE")},
                                             0xFu);
                            }).empty();
    if (prescribed)
      fio::deck_error(card.line, CARD,
                      "the card reads as a PRESCRIBED-VALUE-CARD (node " + std::to_string(node) +
                          ", degree of freedom " + std::to_string(dof) + ", time function " + std::to_string(tf) +
                          ", value " + real_text(value) + "), one more than NUMZAD = " + std::to_string(NUMZAD) +
                          " on the BOUNDARY-COUNT-CARD asks for: set NUMZAD to the number of PRESCRIBED-VALUE-CARDs "
                          "the deck holds, or remove this card");
  }
  double P = 0;
  // The caller's four variables are cleared before the read, so nothing they held on entry can
  // pass for a start value.
  UO = VO = WO = T = 0;
  fio::read_fixed(card, CARD, "(5F10.3)", {In(UO, "Uo"), In(VO, "Vo"), In(WO, "Wo"), In(P, "P"), In(T, "T")});
  if (ISRPS == 1) {
    fio::write_fmt(IOUT,
                   "(///" + fmt_heading("D A T A   A B O U T   I N I T I A L   V A L U E S", 49) +
                       "///11X,'INITIAL FLUID VELOCITY Uo ................. Uo = ',F10.3"
                       "//11X,'INITIAL FLUID VELOCITY Vo ................. Vo = ',F10.3"
                       "//11X,'INITIAL FLUID VELOCITY Wo ................. Wo = ',F10.3"
                       "//11X,'INITIAL PRESSURE ........................... P = ',F10.3"
                       "//11X,'INITIAL TEMPERATURE ........................ T = ',F10.3///)",
                   {UO, VO, WO, P, T});
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT,
                   "(" + fmt_heading("P O D A C I   O   P O C E T N I M   V R E D N O S T I M A", 58) +
                       "///11X,'POCETNA BRZINA U PRAVCU OSE X ................U= ',F10.3"
                       "//11X,'POCETNA BRZINA U PRAVCU OSE Y ................V= ',F10.3"
                       "//11X,'POCETNA BRZINA U PRAVCU OSE Z ................W= ',F10.3"
                       "//11X,'POCETNI PRITISAK .............................P= ',F10.3"
                       "//11X,'POCETNA TEMPERATURA ..........................T= ',F10.3///)",
                   {UO, VO, WO, P, T});
  }
}

// ---- time functions ---------------------------------------------------------

void RDTFSZ(std::int32_t IUNIT, std::int32_t& NTABFT, std::int32_t& MAXTFT, std::int32_t IOUT,
            std::int32_t ISRPS, fio::CardImage* CARD_READ) {
  static constexpr std::string_view CARD = "TIME-FUNCTION-SIZE-CARD";
  fio::CardImage card;
  RDCARD(card, IUNIT, CARD);
  // Handed over before the values are read or checked, so the caller can report against this card
  // later, for instance when other cards ask for more functions than it announces.
  if (CARD_READ) *CARD_READ = card;
  NTABFT = MAXTFT = 0;
  fio::read_fixed(card, CARD, "(15I5)", {In(NTABFT, "NTABFT"), In(MAXTFT, "MAXTFT")});
  if (ISRPS == 1) {
    fio::write_fmt(IOUT,
                   "(" + fmt_heading("D A T A   A B O U T   T I M E   F U N C T I O N S", 49) +
                       "///11X,'NUMBER OF DIFFERENT TIME FUNCTIONS .......... NTABFT =',I5"
                       "//11X,'MAX. NUM. OF POINTS FOR TIME FUNCTIONS ...... MAXTFT =',I5//)",
                   {NTABFT, MAXTFT});
  } else if (ISRPS == 0) {
    fio::write_fmt(IOUT,
                   "(" + fmt_heading("P O D A C I   O   V R E M E N S K I M   F U N K C I J A M A", 59) +
                       "///11X,'UKUPAN BROJ VREMENSKIH FUNKCIJA ............. NTABFT =',I5"
                       "/11X,'MAKSIM. BR. TACAKA ZA VREM. FUNK. ........... MAXTFT =',I5//)",
                   {NTABFT, MAXTFT});
  }
  // Both sizes may be 0. With NTABFT = 0 RDTFUN reads no card, and with MAXTFT = 0 it accepts only
  // functions without points.
  check_min(card, CARD, "NTABFT", NTABFT, 0);
  check_min(card, CARD, "MAXTFT", MAXTFT, 0);
}

void RDTFUN(RView3 TABF, std::int32_t* ITFMAX, std::int32_t NTABFT, std::int32_t IUNIT,
            std::int32_t IOUT, std::int32_t ISRPS, std::vector<long>* LINES) {
  static constexpr std::string_view CARD = "TIME-FUNCTION-CARD";
  static constexpr std::string_view POINT = "TIME-POINT-CARD";
  // The limit on the points is taken from the table's own third extent and not from a separate
  // argument, so the check of IMAX below is also what keeps j inside TABF.
  const std::int64_t MAXTFT = TABF.n3;
  if (LINES) LINES->assign(static_cast<std::size_t>(std::max(NTABFT, 0)), 0);
  for (std::int32_t n = 1; n <= NTABFT; ++n) {
    fio::CardImage card;
    RDCARD(card, IUNIT, CARD);
    std::int32_t IFSC = 0, IMAX = 0;
    fio::read_fixed(card, CARD, "(2I5)", {In(IFSC, "IFSC"), In(IMAX, "IMAX")});
    if (ISRPS == 1) {
      fio::write_fmt(IOUT,
                     "(//11X,'FUNCTION SEQUENCE NUMBER ........................ IFSC =',I5"
                     "/16X,'TOTAL NUMBER OF PAIRS ARGUMENT-FUNCTION ......... IMAX =',I5//)",
                     {IFSC, IMAX});
    } else if (ISRPS == 0) {
      fio::write_fmt(IOUT,
                     "(//11X,'REDNI BROJ VREMENSKE FUNKCIJE ................... IFSC =',I5"
                     "/16X,'MAKSIM. BR. TACAKA ZA DATU VREM. FUNK. .......... IMAX =',I5//)",
                     {IFSC, IMAX});
    }
    // IFSC is checked before its first use as an index, and after the echo, so a refused number is
    // still on the listing. IMAX may be 0: such a function is accepted here and is refused by
    // check_empty_time_functions only where something refers to it.
    require(card, CARD, "IFSC", IFSC, 1, NTABFT);
    require(card, CARD, "IMAX", IMAX, 0, MAXTFT);
    // Stored under the function's own number IFSC and not under the card's place n, so the
    // functions may stand in any order in the deck.
    ITFMAX[IFSC - 1] = IMAX;
    if (LINES) (*LINES)[static_cast<std::size_t>(IFSC - 1)] = card.line;
    long previous_line = 0;
    for (std::int32_t j = 1; j <= IMAX; ++j) {
      RDCARD(card, IUNIT, POINT);
      double t = 0, ft = 0;
      fio::read_fixed(card, POINT, "(2D10.3)", {In(t, "t"), In(ft, "f(t)")});
      // The point is stored first and then compared with the one before. The comparison is written
      // as "not greater", so an equal time, or a time that is not a number, is refused as well:
      // with times 0, 1, 1 the third point stops the run.
      TABF(1, IFSC, j) = t;
      TABF(2, IFSC, j) = ft;
      if (ISRPS == 1) {
        fio::write_fmt(IOUT,
                       "(//11X,'ARGUMENT (TIME) ............................ t =',D10.3"
                       "/16X,'FUNCTION ................................ f(t) =',D10.3//)",
                       {t, ft});
      } else if (ISRPS == 0) {
        fio::write_fmt(IOUT,
                       "(//11X,'VREME (ARGUMENT).................................t =',D10.3"
                       "/16X,'VREDNOST VREMENSKE FUNKCIJE...................f(t) =',D10.3//)",
                       {t, ft});
      }
      // The interpolation searches the points in order for the interval
      // holding the time: points out of order would give any value at all.
      if (j > 1 && !(t > TABF(1, IFSC, j - 1)))
        fio::deck_error(card, POINT, "t",
                        "time " + real_text(t) + " of point " + std::to_string(j) + " of time function " +
                            std::to_string(IFSC) + " is not above the time " +
                            real_text(TABF(1, IFSC, j - 1)) + " of the point before (deck line " +
                            std::to_string(previous_line) + "): the times must increase");
      // Kept for the next point's message, which names the line of the point it has to exceed. It
      // starts at 0 for each function, and the first point is not compared.
      previous_line = card.line;
    }
  }
}

// ---- surface tractions ------------------------------------------------------

void read_traction_cards(IView2 NGPSIL, std::int32_t NUMST, std::int32_t NETIP, std::int32_t NET,
                         std::int32_t NP, std::int32_t IUNIT, std::int32_t IOUT, std::int32_t ISRPS,
                         const FaceIndex* FACES, std::vector<long>* LINES) {
  // Without a face index the size is 0 and both flags below are false. The records are then
  // checked only for their number ranges, and the search for shared faces has nothing to do.
  const std::int32_t NDIM = FACES ? FACES->NDIM() : 0;
  const bool tetrahedra = NETIP == 3 && FACES && (NDIM == 4 || NDIM == 5 || NDIM == 10 || NDIM == 11);
  const bool quadrilaterals = NETIP == 2 && FACES && (NDIM == 4 || NDIM == 9);
  static constexpr std::string_view CARD = "SURFACE-TRACTION-CARD";
  // Leaves before any heading is written, and LINES keeps what the caller had in it.
  if (NUMST == 0) return;
  // The loaded faces of tetrahedra and sides of quadrilaterals (their face
  // index key; record) and their lines.
  std::vector<std::pair<std::array<std::int32_t, 4>, std::int32_t>> loaded;
  std::vector<long> lines(static_cast<std::size_t>(NUMST), 0);
  for (std::int32_t i = 1; i <= NUMST; ++i) {
    fio::CardImage card;
    RDCARD(card, IUNIT, CARD);
    // Noted before the card is interpreted, because the refusal of the next card names this line,
    // and so does the check for shared faces after the loop.
    lines[static_cast<std::size_t>(i - 1)] = card.line;
    std::int32_t f[8] = {};
    // Only the element number is tested inside the trial. If the card does not read, or names no
    // element, it may be the card after the tractions, so the refusal is told whether it begins
    // with STOP; bad node numbers are reported as such afterwards.
    const std::string problem = fio::read_or_message([&] {
      fio::read_fixed(card, CARD, "(8I10)",
                      {In(f[0], "ELEMENT"), In(f[1], "NODE 1"), In(f[2], "NODE 2"), In(f[3], "FIELD 4"),
                       In(f[4], "FIELD 5"), In(f[5], "FIELD 6"), In(f[6], "FIELD 7"), In(f[7], "FIELD 8")});
      require(card, CARD, "ELEMENT", f[0], 1, NET);
    });
    if (!problem.empty()) {
      const std::string head = card.text.substr(0, 4);
      refuse_counted_card({CARD, "surface-traction cards", "NUMST", "BOUNDARY-COUNT-CARD", "the STOP-CARD", NUMST},
                          card, i, i > 1 ? lines[static_cast<std::size_t>(i - 2)] : 0,
                          head == "STOP" || head == "stop" || head == "Stop", problem);
    }
    // Plane: the two corners of a side. Spatial: the corners of a face, the
    // fourth 0 for a triangular face (a tetrahedron's).
    const int nodes = NETIP == 2 ? 2 : 3;
    for (int k = 1; k <= nodes; ++k) require(card, CARD, NODE_FIELDS[k - 1], f[k], 1, NP);
    // A spatial record may leave its fourth node 0, meaning a triangular face; a plane record has
    // no such field, its field 4 being something else.
    if (NETIP == 3) require(card, CARD, NODE_FIELDS[3], f[4], 0, NP);
    if (tetrahedra) {
      if (NDIM == 11)
        fio::deck_error(card, CARD, "ELEMENT",
                        "11-node tetrahedra have no face integral and take no surface tractions; use "
                        "10-node cells for a loaded face");
      // The element's nodes as a 0-based array, corners first. The element number was checked
      // above, so the row exists.
      const std::int32_t* row = FACES->row(f[0]);
      // Counts how many of the three given nodes are corners of the element; the break keeps one
      // given node from counting twice. The count alone is not enough: for corners 4 7 9 12 the
      // nodes 4 4 9 also give 3, and only the distinctness test refuses them. Three different
      // corners of a tetrahedron always form a face.
      int matched = 0;
      for (int k = 1; k <= 3; ++k)
        for (int c = 0; c < 4; ++c)
          if (row[c] == f[k]) {
            ++matched;
            break;
          }
      const bool distinct = f[1] != f[2] && f[1] != f[3] && f[2] != f[3];
      if (f[4] != 0 || matched != 3 || !distinct)
        fio::deck_error(card, CARD, f[4] != 0 ? NODE_FIELDS[3] : NODE_FIELDS[0],
                        "nodes " + std::to_string(f[1]) + " " + std::to_string(f[2]) + " " +
                            std::to_string(f[3]) + (f[4] != 0 ? " " + std::to_string(f[4]) : "") +
                            " are not the three corners of one face of element " + std::to_string(f[0]) +
                            " (corners " + std::to_string(row[0]) + " " + std::to_string(row[1]) + " " +
                            std::to_string(row[2]) + " " + std::to_string(row[3]) +
                            "; node 4 is 0 for a triangular face)");
      loaded.push_back({FaceIndex::key_of(f + 1, 3), i});
    } else if (quadrilaterals) {
      // A record that names no side of its element is the loops' to refuse;
      // a side of it is looked up in the other elements below.
      const std::int32_t* row = FACES->row(f[0]);
      // A side joins two corners that follow each other round the element, in either direction,
      // with the remainder closing the ring. For corners 3 8 12 5 both "5 3" and "3 5" are sides,
      // while "3 12" is a diagonal and is not.
      bool side = false;
      for (int c = 0; c < 4; ++c)
        side = side || (row[c] == f[1] && row[(c + 1) % 4] == f[2]) || (row[c] == f[2] && row[(c + 1) % 4] == f[1]);
      if (side) loaded.push_back({FaceIndex::key_of(f + 1, 2), i});
    }
    // A plane record has five words: a value past them would be dropped.
    if (NETIP == 2)
      for (int k = 5; k < 8; ++k)
        if (f[k] != 0)
          fio::deck_error(card, CARD, "FIELD " + std::to_string(k + 1),
                          "value " + std::to_string(f[k]) + ": a plane record takes fields 1-5 only (the element, "
                          "the two corners of its side, and fields 4 and 5 as the loop of the run reads them), so "
                          "it would not be used; leave fields 6-8 blank");
    // The number of words a record stores, the element included: five for a plane side, eight for
    // a spatial face. Words 6-8 of a plane record are not written here.
    const int words = NETIP == 2 ? 5 : (NETIP == 3 ? 8 : 0);
    for (int k = 1; k <= words; ++k) NGPSIL(k, i) = f[k - 1];
  }
  // A traction loads the boundary: a face (a side) that a second element
  // shares is inside the fluid, and a load there would act as a force in the
  // flow. Of several such records the one named is that of the lowest
  // element sharing a loaded face, of its faces the first by their corner
  // words (1-2-3, 1-2-4, 1-3-4, 2-3-4 of a tetrahedron; a quadrilateral's
  // sides in turn), then the first record of the face.
  static constexpr int TET_FACE_ORDER[4] = {2, 1, 0, 3};   // by local face of the index
  // The defaulted comparison goes through the members in the order they are declared, element
  // first, then face order, then record. Rearranging them would change which of several faulty
  // records is named. It also supplies the equality that the test after the search uses.
  struct Shared {
    std::int32_t element, order;
    std::size_t at;   // in loaded, which is in record order
    auto operator<=>(const Shared&) const = default;
  };
  // An element number of NET + 1 is above every real one, so the first shared face found replaces
  // it in the minimum, and an unchanged value means that nothing was found.
  const Shared none{NET + 1, 0, 0};
  Shared named = none;
  // With records on elements 9 and 12 whose faces also belong to elements 4 and 7, the minimum
  // ends at element 4, so the record on element 9 is named even if it comes later in the deck.
  // FACES is used here without a null test because loaded is filled only when an index was given.
  for (std::size_t at = 0; at < loaded.size(); ++at) {
    const std::int32_t r = loaded[at].second;
    const FaceHolder* h = nullptr;
    // The face index returns every element that has this face. The record's own element is among
    // them and is skipped in the loop, so a face on the boundary leaves the minimum untouched.
    const std::size_t count = FACES->holders_of(loaded[at].first, h);
    for (std::size_t k = 0; k < count; ++k)
      if (h[k].element != NGPSIL(1, r))
        named = std::min(named, Shared{h[k].element, quadrilaterals ? h[k].face : TET_FACE_ORDER[h[k].face], at});
  }
  if (named != none) {
    // The position in loaded leads back to the key, from which the nodes are listed, and to the
    // record number r, from which come the element and the deck line.
    const auto& [key, r] = loaded[named.at];
    const char* what = quadrilaterals ? "side" : "face";
    // The key's leading zeros stand for the corners a side lacks.
    std::string nodes;
    for (const std::int32_t c : key)
      if (c != 0) nodes += (nodes.empty() ? "" : " ") + std::to_string(c);
    fio::deck_error(lines[static_cast<std::size_t>(r - 1)], CARD,
                    std::string("the ") + what + " of nodes " + nodes + " of element " +
                        std::to_string(NGPSIL(1, r)) + " is shared by element " + std::to_string(named.element) +
                        ": it is not on the boundary, and an inner " + what + " takes no surface traction");
  }
  // Handed over after the checks, one entry per record in deck order, as
  // check_empty_time_functions expects.
  if (LINES) *LINES = lines;
  if (NETIP != 2 && NETIP != 3) return;
  const bool plane = NETIP == 2;
  if (ISRPS == 1) {
    fio::write_fmt(
        IOUT, "(" + fmt_heading("D A T A   A B O U T   B O U N D A R Y   C O N D I T I O N S", 59) + "//" +
                  fmt_heading("S U R F A C E   T R A C T I O N S", 33) + "//11X," +
                  fmt_text(plane ? "ELEM., NODE1, NODE2,IND. FOR SURFACE TRACTION DIRECTION"
                                 : "ELEM., N1, N2,N3,N4,IND. FOR SURFACE TRACTION DIRECTION") +
                  "/16X,'EQ.0; NO SURFACE TRACTION IN PRESCRIBED DIRECTION'"
                  "/16X,'EQ.1; SURFACE TRACTION IN PRESCRIBED DIRECTION'///)");
  } else if (ISRPS == 0) {
    fio::write_fmt(
        IOUT, "(" + fmt_heading("P O D A C I   O   G R A N I C N I M   U S L O V I M A", 53) + "//" +
                  fmt_heading("P O V R S I N S K E   S I L E", 20) + "//11X," +
                  fmt_text(plane ? "ELEMENT,CVOR1,CVOR2,IND, PRAVCA DELOVANJA POVRSINSKE SILE"
                                 : "ELEMENT,CV,CV2,CV3,CV4,IND. FOR SURFACE TRACTION DIRECTION") +
                  "//16X,'EQ.0; NE POSTOJI POVRSINSKA SILA U DATOM PRAVCU'"
                  "/16X,'EQ.1; POSTOJI POVRSINSKA SILA U DATOM PRAVCU'///)");
  }
  // The listing is made from the stored records, not from the cards, and shows as many words as
  // were stored: five for a plane side, eight for a spatial face.
  for (std::int32_t i = 1; i <= NUMST; ++i) {
    if (plane)
      fio::write_fmt(IOUT, "(I20,7I5)", {NGPSIL(1, i), NGPSIL(2, i), NGPSIL(3, i), NGPSIL(4, i), NGPSIL(5, i)});
    else
      fio::write_fmt(IOUT, "(I20,7I5)",
                     {NGPSIL(1, i), NGPSIL(2, i), NGPSIL(3, i), NGPSIL(4, i), NGPSIL(5, i), NGPSIL(6, i),
                      NGPSIL(7, i), NGPSIL(8, i)});
  }
}

}  // namespace golt
