// The helpers the runs under mpirun share (defined in mpi_runs_test.cpp):
// mpirun itself, golt's own answers in this process, the probe's, and the
// comparison of their fields.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace golt::mpi_test {

// The environment of every process under mpirun (root allowed; in the
// sanitizer build no leak checker), and mpirun with it (oversubscribed,
// unbound); MPI_LEAK_ENV the same with the leak checker and the
// suppressions of the libraries' own leaks.
extern const std::string MPI_ENV;
extern const std::string MPI_LEAK_ENV;
extern const std::string MPIRUN;

std::string answers_to(const std::string& deck);
// The console answers of a deck for the next run in DIR.
void write_answers(const std::filesystem::path& dir, const std::string& deck);
// PROGRAM on NP processes in DIR; killed after `limit` seconds (137).
test::RunResult mpirun(const std::filesystem::path& dir, int np, const std::string& program, int limit = 100);
test::RunResult run_alone(const std::filesystem::path& dir, const std::string& program);
std::string read_or_empty(const std::filesystem::path& p);

// The node records of the deck solved by golt's bridge in this process (the
// run ends with STATUS); its console and listing where asked for.
std::vector<double> sequential_records(const std::string& deck_text, int status = 0, std::string* console = nullptr,
                                       std::string* listing = nullptr);
std::vector<double> read_records(const std::filesystem::path& file);
// The node records of the deck under mpirun on NP processes through the
// probe; with `krylov` on the Krylov route; killed after `limit` seconds;
// its console and listing where asked for.
std::vector<double> parallel_records(const std::string& deck_text, int np, std::string* console = nullptr,
                                     bool krylov = false, int limit = 100, std::string* listing = nullptr);
// Each field of A and B agrees to `share` of its largest magnitude (the
// pressure besides to `pressure_noise` times the largest velocity); returns
// the largest disagreement as a share of its field's scale.
double expect_same_fields(const std::vector<double>& a, const std::vector<double>& b, const std::string& what,
                          double share = 1e-10, double pressure_noise = 0.0);
std::string example(const std::string& name);
// Field `value` in columns a..b (1-based) of the deck's `index`-th card that
// is not a comment.
std::string with_field(const std::string& deck, int index, int a, int b, int value);
// The sparse rows of the table of accepted combinations of one form and
// group against golt's answers (mpi_runs_test.cpp says which rows).
double expect_table_rows_as_golt(bool penalty, bool in_plane, bool krylov = false, double krylov_share = 1e-10);

}  // namespace golt::mpi_test
