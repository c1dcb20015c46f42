# One static library per subsystem folder, linking exactly the subsystems it
# uses. The subsystems stand in layers (RD_LAYERS, lowest first; the layers
# docs/architecture.md draws): a subsystem uses only subsystems of lower
# layers, never one of its own layer or above, so the includes form no ring.
# A source that includes a header of a subsystem missing from USES, a USES of
# a subsystem that is not below, or a subsystem missing from the layers fails
# the configure step, so a layering mistake cannot slip in unnoticed.
#
#   rd_subsystem(<folder> [USES <folder>...] [QT <component>...] [LIBS <target>...]
#                [SOURCES <file>...])
#
# Without SOURCES every .cpp and .h of the folder but main.cpp (the program's
# entry) belongs to it. The library is
# rd_<folder>.
if(NOT DEFINED RD_LAYERS)
  set(RD_LAYERS
      "platform screens"                  # the operating system's seams; monitors and scales
      "store"                             # the data folder and its files
      "forms integration follow"          # window toolkit; command line, tray, settings; chat window
      "send"                              # the send sequence
      "run"                               # what the windows of one run share
      "panel autotalk editor library find" # the windows, which never include each other
      "exchange"                          # CSV export and import, in and beside the running copy
      "team"                              # the team folder
      "app")                              # the program: builds the windows, answers their calls
endif()

# The layer of a subsystem (0 the lowest) in <out>, or -1 when it has none.
function(rd_layer name out)
  set(rank 0)
  foreach(layer IN LISTS RD_LAYERS)
    string(REPLACE " " ";" members "${layer}")
    if(name IN_LIST members)
      set(${out} ${rank} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${out} -1 PARENT_SCOPE)
endfunction()

function(rd_subsystem name)
  cmake_parse_arguments(arg "" "" "USES;QT;LIBS;SOURCES" ${ARGN})
  set(sources ${arg_SOURCES})
  if(NOT sources)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  endif()
  add_library(rd_${name} STATIC ${sources})
  target_include_directories(rd_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  foreach(component IN LISTS arg_QT)
    target_link_libraries(rd_${name} PUBLIC Qt6::${component})
  endforeach()
  foreach(use IN LISTS arg_USES)
    target_link_libraries(rd_${name} PUBLIC rd_${use})
  endforeach()
  if(arg_LIBS)
    target_link_libraries(rd_${name} PUBLIC ${arg_LIBS})
  endif()
  rd_check_includes(${name} SOURCES ${sources} USES ${arg_USES})
endfunction()

# Fails the configure step when <name> or one of its USES stands in no layer,
# when a USES is not in a lower layer than <name>, or when one of the sources
# includes a header of a subsystem other than <name> and those listed in USES.
function(rd_check_includes name)
  cmake_parse_arguments(arg "" "" "USES;SOURCES" ${ARGN})
  rd_layer(${name} own)
  if(own EQUAL -1)
    message(FATAL_ERROR "${name}/ stands in no layer: add it to RD_LAYERS (cmake/Subsystem.cmake)")
  endif()
  set(upward "")
  foreach(use IN LISTS arg_USES)
    rd_layer(${use} theirs)
    if(theirs EQUAL -1 OR NOT theirs LESS own)
      string(APPEND upward " ${use}")
    endif()
  endforeach()
  if(upward)
    message(FATAL_ERROR "${name}/ uses subsystems that are not in a lower layer:${upward}")
  endif()
  set(wrong "")
  foreach(src IN LISTS arg_SOURCES)
    # Both spellings: "panel/bl.h" and <panel/bl.h> (the project's root is on
    # the include path, so the second reaches the same header).
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([a-z0-9_]+)/.*" "\\1" used "${line}")
      # <sys/stat.h> and the like are the system's, not a folder of ours.
      if(line MATCHES "<" AND NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${used})
        continue()
      endif()
      if(NOT used STREQUAL name AND NOT used IN_LIST arg_USES)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        string(APPEND wrong "\n  ${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
  if(wrong)
    message(FATAL_ERROR "${name}/ includes headers of subsystems it does not list in USES:"
                        "${wrong}")
  endif()
endfunction()
