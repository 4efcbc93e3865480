# The core without Qt, one static library per layer. KALMIRA_LAYER_TABLE is
# the one place that says which layer may use which: each library links
# exactly the layers listed for it, and cmake/check_layers.cmake fails the
# build on an include of a layer not listed (and on a listed layer that no
# include needs). kalmira_core is all of them. Included by the project itself
# and by the fuzzing project, which builds the same sources with clang.
get_filename_component(KALMIRA_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

option(KALMIRA_PLAIN_SUMS "Link the cumulative functions as their plain loops instead of the kernels" OFF)

# From the bottom up: the library (kalmira_<name>), its folder, and the
# layers its files may include. A layer marked * is used by a call alone:
# the cumulative functions are declared with their definitions
# (distributions/UDiskrVerteilungen.h) and linked from kalmira_sums, the
# kernels or the plain loops.
#   library         folder         may use
set(KALMIRA_LAYER_TABLE
  "encoding        encoding"
  "x87             x87            encoding"
  "platform        platform"
  "common          common         encoding x87"
  "numbertext      numbertext     common x87"
  "distributions   distributions  common encoding numbertext x87"
  "sums            kernels        common distributions x87"
  "bounded         bounded        common x87"
  "accurate        accurate       bounded x87"
  "input           input          common numbertext x87"
  "run             run            accurate common distributions encoding numbertext bounded sums* x87"
  "questions       questions      accurate common encoding numbertext run bounded x87"
  "chart           chart          common encoding numbertext platform x87"
  "question_chart  chart          chart encoding numbertext questions x87"
  "tasks           tasks          bounded common encoding numbertext questions x87"
  "form            form           encoding input run"
  "companion_form  companion_form chart common encoding input numbertext question_chart questions run tasks x87"
)
#   encoding       the code page of the program's texts
#   x87            extended arithmetic, its primitives, its error classes
#   platform       what differs between Linux and Windows
#   common         what a run shares: its context, messages, threads
#   numbertext     number texts
#   distributions  the single terms and the sums as they are defined
#   sums           the fast sums (or, with KALMIRA_PLAIN_SUMS, the plain ones)
#   bounded        the wide arithmetic and the functions with proven bounds
#   accurate       the accurate evaluator of the discrete terms and sums
#   input          the fields' key filters and checks
#   run            the calculation run and the fields
#   questions      intervals, upper tails, quantiles and tables
#   chart          a chart as data and as SVG
#   question_chart the chart's sources in the questions
#   tasks          the school's tasks: test, smallest n, sigma ranges,
#                  confidence intervals, the normal approximation
#   form           the toolkit-free description of the window
#   companion_form what "Tabelle und Diagramm" decides, and its work

# One row of the table: the library's folder and what it may use (the
# marks removed, as the links need them).
function(kalmira_layer_row name folderVar usesVar)
  foreach(row IN LISTS KALMIRA_LAYER_TABLE)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(POP_FRONT fields library folder)
    if(library STREQUAL name)
      list(TRANSFORM fields REPLACE "\\*$" "")
      set(${folderVar} ${folder} PARENT_SCOPE)
      set(${usesVar} ${fields} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "kalmira_${name} is not in KALMIRA_LAYER_TABLE")
endfunction()

find_package(Threads REQUIRED)

# A library of the table, from its sources, linking what the table lists.
function(kalmira_layer name)
  kalmira_layer_row(${name} folder uses)
  foreach(source IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY KALMIRA_LAYER_SOURCES "${name}=${source}")
  endforeach()
  list(TRANSFORM ARGN PREPEND "${KALMIRA_SOURCE_DIR}/")
  add_library(kalmira_${name} STATIC ${ARGN})
  target_include_directories(kalmira_${name} PUBLIC ${KALMIRA_SOURCE_DIR})
  list(TRANSFORM uses PREPEND kalmira_)
  target_link_libraries(kalmira_${name} PUBLIC ${uses})
endfunction()

kalmira_layer(encoding encoding/codepage.cpp)

kalmira_layer(x87 x87/errors.cpp x87/fpu_setting.cpp x87/primitives.cpp)

# What differs between Linux and Windows lives in platform/, one file each
# per system and subject.
if(WIN32)
  kalmira_layer(platform platform/windows.cpp platform/file_replace_windows.cpp)
else()
  kalmira_layer(platform platform/posix.cpp platform/file_replace_posix.cpp)
endif()

kalmira_layer(common
  common/run_context.cpp
  common/meldung.cpp
  common/run_control.cpp
  common/thread_start.cpp
  common/helper_threads.cpp
  common/system_error_text.cpp
)
# Threads are started here (thread_start).
target_link_libraries(kalmira_common PUBLIC Threads::Threads)

kalmira_layer(numbertext
  numbertext/decimal_separator.cpp
  numbertext/decimal_exponent.cpp
  numbertext/power_of_ten.cpp
  numbertext/scan.cpp
  numbertext/convert.cpp
  numbertext/format.cpp
)

kalmira_layer(distributions
  distributions/accurate_functions.cpp
  distributions/parameter_domains.cpp
  distributions/binomial_term.cpp
  distributions/UKombinatorikTools.cpp
  distributions/hypergeometric_refusals.cpp
  distributions/UDiskrVerteilungen.cpp
  distributions/UStetigeVerteilungen.cpp
  distributions/plain_sums.cpp
)

# The program's BinomVertSumme and its siblings: the kernels, or the plain
# loops they must equal.
if(KALMIRA_PLAIN_SUMS)
  kalmira_layer(sums distributions/summe_by_definition.cpp)
else()
  kalmira_layer(sums
    kernels/term_engine.cpp
    kernels/vector_steps.cpp
    kernels/binomial_kernel.cpp
    kernels/hypergeometric_kernel.cpp
    kernels/poisson_kernel.cpp
    kernels/geometric_kernel.cpp
    kernels/summe_by_kernels.cpp
  )
endif()

kalmira_layer(bounded
  bounded/wide.cpp
  bounded/logarithms.cpp
  bounded/exponentials.cpp
  bounded/error_function.cpp
  bounded/natural.cpp
)

kalmira_layer(accurate accurate/accurate_discrete.cpp accurate/fast_stage.cpp accurate/exact_discrete.cpp)

kalmira_layer(input input/UZahlenEditfeldCheck.cpp)

kalmira_layer(run
  run/fields.cpp
  run/calculation_run.cpp
  run/decided_results.cpp
  run/loop_work.cpp
  run/accurate_text.cpp
  run/error_box_text.cpp
  run/window_calls.cpp
  run/run_life_cycle.cpp
)

kalmira_layer(questions
  questions/discrete_ranges.cpp
  questions/continuous_ranges.cpp
  questions/questions.cpp
)

kalmira_layer(chart chart/axis_ticks.cpp chart/chart.cpp chart/svg_writer.cpp chart/file_output.cpp)
# The chart of the six distributions, answered by the questions.
kalmira_layer(question_chart chart/question_sources.cpp chart/table_file.cpp)

kalmira_layer(tasks
  tasks/task_lines.cpp
  tasks/decided.cpp
  tasks/moments.cpp
  tasks/exact_decimal.cpp
  tasks/significance_test.cpp
  tasks/smallest_n.cpp
  tasks/sigma_ranges.cpp
  tasks/confidence_interval.cpp
  tasks/normal_approximation.cpp
  tasks/task_choice.cpp
)

kalmira_layer(form form/main_form.cpp form/window_placement.cpp form/field_texts.cpp form/main_menu.cpp
  form/companion_placement.cpp)
target_compile_definitions(kalmira_form PRIVATE KALMIRA_VERSION="${PROJECT_VERSION}")

kalmira_layer(companion_form
  companion_form/companion_work.cpp
  companion_form/companion_session.cpp
  companion_form/companion_form.cpp
)

add_library(kalmira_core INTERFACE)
set(layers "")
foreach(row IN LISTS KALMIRA_LAYER_TABLE)
  string(REGEX MATCH "^[a-z0-9_]+" library "${row}")
  list(APPEND layers ${library})
endforeach()
list(TRANSFORM layers PREPEND kalmira_ OUTPUT_VARIABLE libraries)
target_link_libraries(kalmira_core INTERFACE ${libraries})

# The include check runs with every build, before the core is compiled. It
# reads the table and each library's sources from a file written here.
get_property(sources GLOBAL PROPERTY KALMIRA_LAYER_SOURCES)
set(tableFile "${CMAKE_CURRENT_BINARY_DIR}/kalmira_layer_table.cmake")
set(table "set(TABLE \"${KALMIRA_LAYER_TABLE}\")\nset(SOURCES \"${sources}\")\n")
file(CONFIGURE OUTPUT "${tableFile}" CONTENT "${table}")
add_custom_target(kalmira_layer_check ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${KALMIRA_SOURCE_DIR} -DTABLE_FILE=${tableFile}
          -P ${KALMIRA_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that every include follows the layer table"
  VERBATIM)
foreach(layer IN LISTS layers)
  add_dependencies(kalmira_${layer} kalmira_layer_check)
endforeach()
