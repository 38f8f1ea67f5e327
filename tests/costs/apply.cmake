# Read by ctest (every test of this directory is defined by then): the cost
# of each test listed in GOLT_TEST_COSTS, one "SECONDS NAME" a line.
file(STRINGS "${GOLT_TEST_COSTS}" golt_cost_lines REGEX "^[0-9.]+ ")
foreach(golt_cost_line IN LISTS golt_cost_lines)
  string(REGEX MATCH "^([0-9.]+) (.+)$" golt_cost_match "${golt_cost_line}")
  set_tests_properties("${CMAKE_MATCH_2}" PROPERTIES COST "${CMAKE_MATCH_1}")
endforeach()
