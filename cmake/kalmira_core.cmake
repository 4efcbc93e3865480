# The core without Qt, one static library per layer, each linking only the
# layers below it:
#   encoding       the code page of the program's texts
#   x87            extended arithmetic, its primitives, its error classes
#   platform       what differs between Linux and Windows
#   common         what a run shares: its context, messages, threads
#   numbertext     number texts
#   distributions  the single terms and the sums as they are defined
#   kernels        the fast sums (or, with KALMIRA_PLAIN_SUMS, the plain ones)
#   accurate       the accurate evaluator
#   input          the fields' key filters and checks
#   run            the calculation run and the fields
#   questions      intervals, upper tails, quantiles and tables
#   chart          a chart as data and as SVG, and its sources in the questions
#   form           the toolkit-free description of the window
# An include from a higher layer fails the build (cmake/check_layers.cmake),
# and a call into one fails to link. kalmira_core is all of them.
# Included by the project itself and by the fuzzing project, which builds the
# same sources with clang.
get_filename_component(KALMIRA_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

option(KALMIRA_PLAIN_SUMS "Link the cumulative functions as their plain loops instead of the kernels" OFF)

set(KALMIRA_LAYERS encoding x87 platform common numbertext distributions kernels accurate input run questions chart form)

find_package(Threads REQUIRED)

function(kalmira_layer name)
  list(TRANSFORM ARGN PREPEND "${KALMIRA_SOURCE_DIR}/")
  add_library(kalmira_${name} STATIC ${ARGN})
  target_include_directories(kalmira_${name} PUBLIC ${KALMIRA_SOURCE_DIR})
endfunction()

kalmira_layer(encoding encoding/codepage.cpp)

kalmira_layer(x87 x87/errors.cpp x87/fpu_setting.cpp x87/primitives.cpp)
target_link_libraries(kalmira_x87 PUBLIC kalmira_encoding)

# What differs between Linux and Windows lives in platform/, one file each.
if(WIN32)
  kalmira_layer(platform platform/windows.cpp)
else()
  kalmira_layer(platform platform/posix.cpp)
endif()

kalmira_layer(common
  common/run_context.cpp
  common/meldung.cpp
  common/run_control.cpp
  common/thread_start.cpp
  common/helper_threads.cpp
)
target_link_libraries(kalmira_common PUBLIC kalmira_x87 Threads::Threads)

kalmira_layer(numbertext
  encoding/codepage.cpp
  numbertext/decimal_separator.cpp
  numbertext/decimal_exponent.cpp
  numbertext/power_of_ten.cpp
  numbertext/scan.cpp
  numbertext/convert.cpp
  numbertext/format.cpp
)
target_link_libraries(kalmira_numbertext PUBLIC kalmira_common)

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
target_link_libraries(kalmira_distributions PUBLIC kalmira_numbertext)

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
target_link_libraries(kalmira_sums PUBLIC kalmira_distributions)

kalmira_layer(accurate accurate/accurate_discrete.cpp)
target_link_libraries(kalmira_accurate PUBLIC kalmira_sums)

kalmira_layer(input input/UZahlenEditfeldCheck.cpp)
target_link_libraries(kalmira_input PUBLIC kalmira_numbertext)

kalmira_layer(run
  run/fields.cpp
  run/calculation_run.cpp
  run/decided_results.cpp
  run/error_box_text.cpp
  run/window_calls.cpp
)
target_link_libraries(kalmira_run PUBLIC kalmira_accurate kalmira_input)

kalmira_layer(questions
  questions/wide_math.cpp
  questions/discrete_ranges.cpp
  questions/continuous_ranges.cpp
  questions/questions.cpp
)
target_link_libraries(kalmira_questions PUBLIC kalmira_run)

kalmira_layer(chart chart/axis_ticks.cpp chart/chart.cpp chart/svg_writer.cpp chart/file_output.cpp)
target_link_libraries(kalmira_chart PUBLIC kalmira_questions)
# The chart of the six distributions, answered by the questions.
add_library(kalmira_question_chart STATIC ${KALMIRA_SOURCE_DIR}/chart/question_sources.cpp)
target_link_libraries(kalmira_question_chart PUBLIC kalmira_chart)

kalmira_layer(form form/main_form.cpp form/window_placement.cpp form/field_texts.cpp form/main_menu.cpp)
target_compile_definitions(kalmira_form PRIVATE KALMIRA_VERSION="${PROJECT_VERSION}")
target_link_libraries(kalmira_form PUBLIC kalmira_question_chart)

add_library(kalmira_core INTERFACE)
target_link_libraries(kalmira_core INTERFACE kalmira_form kalmira_platform)

# The include check runs with every build, before the core is compiled.
add_custom_target(kalmira_layer_check ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${KALMIRA_SOURCE_DIR} "-DLAYERS=${KALMIRA_LAYERS}"
          -P ${KALMIRA_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking that no layer includes a layer above it"
  VERBATIM)
foreach(layer encoding x87 platform common numbertext distributions sums accurate input run questions chart form)
  add_dependencies(kalmira_${layer} kalmira_layer_check)
endforeach()
