// PRNODE. Each table is a five-record heading (empty line, title, empty
// line, column headings, "No." marks) followed by the entries (node number
// and current value) four to a line. The heading texts are written exactly
// as they stand, trailing blanks included.
#include "output/nodal_tables.hpp"

#include <string>
#include <vector>

#include "base/platform/format.hpp"

namespace golt {

namespace {

// Entry kind - 1 belongs to kind 1 to 6. The order must stay that of the six values in a GNODE
// node record, because PRNODE uses one counter for both the heading and the value.
const char* const TITLE_EN[6] = {
    "    N O D A L    V E L O C I T I E S   I N   D I R E C T I O N   X 1 ",
    "    N O D A L    V E L O C I T I E S   I N   D I R E C T I O N   X 2 ",
    "    N O D A L    V E L O C I T I E S   I N   D I R E C T I O N   X 3 ",
    "                    N O D A L    P R E S S U R E S",
    "                  N O D A L    T E M P E R A T U R E S",
    "                  N O D A L    E L E C.  P O T E N.",
};
// Same indexing as the titles; a kind moved in one table has to move in all four.
const char* const COLUMNS_EN[6] = {
    " NODE  VELOCITY    NODE  VELOCITY    NODE  VELOCITY    NODE VELOCITY   ",
    " NODE  VELOCITY    NODE  VELOCITY    NODE  VELOCITY    NODE VELOCITY   ",
    " NODE  VELOCITY    NODE  VELOCITY    NODE  VELOCITY    NODE VELOCITY   ",
    " NODE  PRESSURE    NODE  PRESSURE    NODE  PRESSURE    NODE PRESSURE   ",
    " NODE  TEMPERATURE NODE  TEMPERATURE NODE  TEMPERATURE NODE TEMPERATURE",
    " NODE  ELECT.POTEN. NODE  ELEC. POTEN. NODE  ELEC. POTEN. NODE   ELEC. POTEN.",
};
const char* const TITLE_SR[6] = {
    "    C V O R N E    B R Z I N E    U    X 1    P R A V C U            ",
    "    C V O R N E    B R Z I N E    U    X 2    P R A V C U            ",
    "    C V O R N E    B R Z I N E    U    X 3    P R A V C U            ",
    "                  C V O R N I    P R I T I S C I  ",
    "                  C V O R N E    T E M P E R A T U R E",
    "                  C V O R N E    E L E K T R.   P O T.",
};
const char* const COLUMNS_SR[6] = {
    " CVOR   BRZINA     CVOR   BRZINA     CVOR   BRZINA     CVOR  BRZINA    ",
    " CVOR   BRZINA     CVOR   BRZINA     CVOR   BRZINA     CVOR  BRZINA    ",
    " CVOR   BRZINA     CVOR   BRZINA     CVOR   BRZINA     CVOR  BRZINA    ",
    " CVOR  PRITISAK    CVOR  PRITISAK    CVOR  PRITISAK    CVOR  PRITISAK  ",
    " CVOR  TEMPERATURA CVOR  TEMPERATURA CVOR  TEMPERATURA CVOR TEMPERATURA",
    " CVOR  ELEKTRIKA CVOR  ELEKTRIKA CVOR  ELEKTRIKA CVOR ELEKTRIKA  ",
};
// Marks start 18 columns apart (3 characters and 15 blanks), the width of one printed entry in
// either format of PRNODE.
const std::string NUMBERS_EN = "  No." + std::string(15, ' ') + "No." + std::string(15, ' ') +
                               "No." + std::string(15, ' ') + "No.";
// The same 18-column pitch, here as 4 characters and 14 blanks.
const std::string NUMBERS_SR = " BROJ" + std::string(14, ' ') + "BROJ" + std::string(14, ' ') +
                               "BROJ" + std::string(14, ' ') + "BROJ";

}  // namespace

// kind must be 1 to 6, as it is not checked before indexing. An isrps other than 1 selects the SR
// texts.
const char* prnode_title(int kind, int isrps) {
  return isrps == 1 ? TITLE_EN[kind - 1] : TITLE_SR[kind - 1];
}
const char* prnode_columns(int kind, int isrps) {
  return isrps == 1 ? COLUMNS_EN[kind - 1] : COLUMNS_SR[kind - 1];
}

// Prints six tables in turn, whatever the problem solves for. With NP below 1 the headings still
// appear, without entries.
void PRNODE(const double* GNODE, std::int32_t IIZLAZ, std::int32_t /*IDPRIT*/, std::int32_t ISRPS,
            std::int32_t NP, const double* /*SHEAR*/, std::int32_t IFORM) {
  // Both entry forms are 18 columns wide (5+3+10 and 5+13), so the headings fit either one.
  const char* entry = IFORM == 1 ? "(4(I5,3X,F10.3))" : "(4(I5,D13.5))";
  std::vector<fio::Item> line;
  line.reserve(8);
  for (int k = 1; k <= 6; ++k) {
    // Another ISRPS value drops the headings but still prints the entries.
    if (ISRPS == 1 || ISRPS == 0) {
      fio::write_fmt(IIZLAZ, "(/,A,/,/,A,/,A)",
                     {prnode_title(k, ISRPS), prnode_columns(k, ISRPS),
                      ISRPS == 1 ? NUMBERS_EN : NUMBERS_SR});
    }
    // With NP = 6 this gives one line for nodes 1 to 4 and a short one for 5 and 6.
    for (std::int64_t n = 1; n <= NP; n += 4) {
      line.clear();
      for (std::int64_t m = n; m < n + 4 && m <= NP; ++m) {
        line.emplace_back(static_cast<long long>(m));
        // A node has 12 words, six pairs of previous and current value; the leading 1 picks the
        // current one. Node 2 in table 4 reads word 1 + 2 * (3 + 6) = 19.
        line.emplace_back(GNODE[1 + 2 * ((k - 1) + 6 * (m - 1))]);
      }
      fio::write_fmt(IIZLAZ, entry, line);
    }
  }
}

}  // namespace golt
