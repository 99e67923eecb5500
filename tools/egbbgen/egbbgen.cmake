# The bitbase generator: its own library (board, solver, table files) and program, kept out
# of the engine. It shares the engine's indexing and canonical codes.
set(EGBBGEN_DIR ${CMAKE_SOURCE_DIR}/tools/egbbgen)
add_library(egbbsolve STATIC
  ${EGBBGEN_DIR}/board.cpp ${EGBBGEN_DIR}/material.cpp ${EGBBGEN_DIR}/solver.cpp
  ${EGBBGEN_DIR}/table_file.cpp ${EGBBGEN_DIR}/stored_form.cpp ${EGBBGEN_DIR}/check.cpp)
target_include_directories(egbbsolve PUBLIC ${EGBBGEN_DIR})
target_link_libraries(egbbsolve PUBLIC ovracore)
target_compile_options(egbbsolve PRIVATE $<$<CONFIG:Release>:-O3>)

add_executable(egbbgen ${EGBBGEN_DIR}/main.cpp ${EGBBGEN_DIR}/plan.cpp)
target_link_libraries(egbbgen PRIVATE egbbsolve)

# The 3- and 4-man tables beside the program, in egbb/ (EGBBPATH=./egbb/). They are solved
# again when a source of the generator or of the indexing and codes it uses changes, or when
# a file is missing. A sanitizer build may name a generator built without sanitizers
# (-DOVRA_EGBB_GENERATOR=<path>) to save the minutes a sanitized one would take.
set(OVRA_EGBB_GENERATOR "" CACHE FILEPATH "egbbgen program that writes the build's tables")
if(OVRA_EGBB_GENERATOR)
  set(EGBB_GENERATOR ${OVRA_EGBB_GENERATOR})
else()
  set(EGBB_GENERATOR $<TARGET_FILE:egbbgen>)
endif()
file(GLOB EGBBGEN_SOURCES CONFIGURE_DEPENDS ${EGBBGEN_DIR}/*.cpp ${EGBBGEN_DIR}/*.h)
set(EGBB_TABLE_FILES)
foreach(material kqk krk kbk knk kpk
                 kqqk kqrk kqbk kqnk kqpk krrk krbk krnk krpk kbbk kbnk kbpk knnk knpk kppk
                 kqkq kqkr kqkb kqkn kqkp krkr krkb krkn krkp kbkb kbkn kbkp knkn knkp kpkp)
  list(APPEND EGBB_TABLE_FILES ${CMAKE_BINARY_DIR}/egbb/${material}.w.cmp
                               ${CMAKE_BINARY_DIR}/egbb/${material}.b.cmp)
endforeach()
add_custom_command(
  OUTPUT ${EGBB_TABLE_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/egbb
  COMMAND ${EGBB_GENERATOR} --fresh ${CMAKE_BINARY_DIR}/egbb 3 4
  DEPENDS ${EGBBGEN_SOURCES}
          ${CMAKE_SOURCE_DIR}/src/egbb/indexing.cpp ${CMAKE_SOURCE_DIR}/src/egbb/indexing.h
          ${CMAKE_SOURCE_DIR}/src/egbb/huffman.cpp ${CMAKE_SOURCE_DIR}/src/egbb/huffman.h
  COMMENT "Solving the 3- and 4-man bitbases into egbb/"
  VERBATIM)
add_custom_target(egbb_tables ALL DEPENDS ${EGBB_TABLE_FILES})
add_dependencies(egbb_tables egbbgen)
