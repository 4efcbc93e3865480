# The core library without Qt: number texts, distributions, input checks and
# the calculation run. Included by the project itself and by the fuzzing
# project, which builds the same sources with clang.
get_filename_component(KALMIRA_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# What differs between Linux and Windows lives in platform/, one file each.
if(WIN32)
  set(KALMIRA_PLATFORM_SOURCE ${KALMIRA_SOURCE_DIR}/platform/windows.cpp)
else()
  set(KALMIRA_PLATFORM_SOURCE ${KALMIRA_SOURCE_DIR}/platform/posix.cpp)
endif()

add_library(kalmira_core STATIC
  ${KALMIRA_PLATFORM_SOURCE}
  ${KALMIRA_SOURCE_DIR}/numbertext/errors.cpp
  ${KALMIRA_SOURCE_DIR}/x87/fpu_setting.cpp
  ${KALMIRA_SOURCE_DIR}/numbertext/codepage.cpp
  ${KALMIRA_SOURCE_DIR}/numbertext/decimal_separator.cpp
  ${KALMIRA_SOURCE_DIR}/numbertext/decimal_exponent.cpp
  ${KALMIRA_SOURCE_DIR}/numbertext/power_of_ten.cpp
  ${KALMIRA_SOURCE_DIR}/numbertext/scan.cpp
  ${KALMIRA_SOURCE_DIR}/numbertext/convert.cpp
  ${KALMIRA_SOURCE_DIR}/numbertext/format.cpp
  ${KALMIRA_SOURCE_DIR}/common/meldung.cpp
  ${KALMIRA_SOURCE_DIR}/common/run_control.cpp
  ${KALMIRA_SOURCE_DIR}/common/thread_start.cpp
  ${KALMIRA_SOURCE_DIR}/x87/primitives.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/accurate_functions.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/accurate_discrete.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/parameter_domains.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/binomial_term.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/term_engine.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/helper_threads.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/binomial_sum.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/vector_steps.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/hypergeometric_sum.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/poisson_sum.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/geometric_sum.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/UKombinatorikTools.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/hypergeometric_refusals.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/UDiskrVerteilungen.cpp
  ${KALMIRA_SOURCE_DIR}/distributions/UStetigeVerteilungen.cpp
  ${KALMIRA_SOURCE_DIR}/run/fields.cpp
  ${KALMIRA_SOURCE_DIR}/form/main_form.cpp
  ${KALMIRA_SOURCE_DIR}/form/window_placement.cpp
  ${KALMIRA_SOURCE_DIR}/run/calculation_run.cpp
  ${KALMIRA_SOURCE_DIR}/run/decided_results.cpp
  ${KALMIRA_SOURCE_DIR}/run/error_box_text.cpp
  ${KALMIRA_SOURCE_DIR}/run/window_calls.cpp
  ${KALMIRA_SOURCE_DIR}/input/UZahlenEditfeldCheck.cpp
)
target_include_directories(kalmira_core PUBLIC ${KALMIRA_SOURCE_DIR})
find_package(Threads REQUIRED)
target_link_libraries(kalmira_core PUBLIC Threads::Threads)
