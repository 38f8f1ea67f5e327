// The one way golt-gmsh refuses its input: a message that names the file and
// the line or group at fault. main() prints it and ends with status 2 before
// any deck is written.
#pragma once
#include <stdexcept>
#include <string>

namespace golt::gmshdeck {

struct InputError : std::runtime_error {
  explicit InputError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace golt::gmshdeck
