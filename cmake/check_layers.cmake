cmake_policy(SET CMP0057 NEW)
# Fails when a file of a core layer includes a header of a layer that the
# layer table (KALMIRA_LAYER_TABLE in cmake/kalmira_core.cmake) does not list
# for it, or when the table lists a layer that none of its files includes
# (unless marked * there: used by a call alone). TABLE_FILE holds the table
# (TABLE) and each library's sources (SOURCES, "library=path" each);
# SOURCE_DIR is the tree.
include("${TABLE_FILE}")

# The rows: each library's folder and what it may use.
set(libraries "")
foreach(row IN LISTS TABLE)
  string(REGEX REPLACE " +" ";" fields "${row}")
  list(POP_FRONT fields library folder)
  list(APPEND libraries ${library})
  set(folder_${library} ${folder})
  set(uses_${library} "")
  set(callOnly_${library} "")
  foreach(used IN LISTS fields)
    if(used MATCHES "^(.*)\\*$")
      list(APPEND callOnly_${library} ${CMAKE_MATCH_1})
      set(used ${CMAKE_MATCH_1})
    endif()
    list(APPEND uses_${library} ${used})
  endforeach()
endforeach()

# Which library each file belongs to: a source to the library that compiles
# it; a header to the library that compiles the source of its name, else to
# the first library of its folder (so a source the build leaves out, the
# kernels with the plain loops, still counts).
foreach(entry IN LISTS SOURCES)
  string(REGEX REPLACE "=.*" "" library "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
  set(owner_${path} ${library})
  string(REGEX REPLACE "\\.cpp$" ".h" header "${path}")
  if(NOT DEFINED owner_${header})
    set(owner_${header} ${library})
  endif()
endforeach()
set(folders "")
foreach(library IN LISTS libraries)
  set(folder ${folder_${library}})
  if(folder IN_LIST folders)
    continue()
  endif()
  list(APPEND folders ${folder})
  file(GLOB files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(path IN LISTS files)
    if(NOT DEFINED owner_${path})
      set(owner_${path} ${library})
    endif()
  endforeach()
endforeach()

set(violations "")
foreach(folder IN LISTS folders)
  file(GLOB files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(path IN LISTS files)
    set(library ${owner_${path}})
    file(STRINGS "${SOURCE_DIR}/${path}" includes REGEX "^#include \"[a-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
      if(DEFINED owner_${included})
        set(target ${owner_${included}})
      else()
        string(REGEX REPLACE "/.*" "" target "${included}")  # not a core layer
      endif()
      if(target STREQUAL library)
        continue()
      endif()
      if(target IN_LIST uses_${library})
        list(APPEND needed_${library} ${target})
      else()
        string(APPEND violations "  ${path} (kalmira_${library}): ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

set(unneeded "")
foreach(library IN LISTS libraries)
  foreach(used IN LISTS uses_${library})
    if(NOT used IN_LIST needed_${library} AND NOT used IN_LIST callOnly_${library})
      string(APPEND unneeded "  kalmira_${library} lists ${used}, which none of its files includes\n")
    endif()
  endforeach()
endforeach()

if(violations OR unneeded)
  message(FATAL_ERROR "The includes do not follow the layer table (cmake/kalmira_core.cmake):\n"
                      "${violations}${unneeded}")
endif()
