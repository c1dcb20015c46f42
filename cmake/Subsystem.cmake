# One static library per subsystem folder, linking exactly the subsystems it
# uses. A source that includes a header of a subsystem missing from USES fails
# the configure step, so a layering mistake cannot slip in unnoticed.
#
#   rd_subsystem(<folder> [USES <folder>...] [QT <component>...] [LIBS <target>...]
#                [SOURCES <file>...])
#
# Without SOURCES every .cpp and .h of the folder but main.cpp (the program's
# entry) belongs to it. The library is
# rd_<folder>. Static libraries may use each other in a ring (the windows and
# the run's Program do); the linker resolves it.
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
  set_target_properties(rd_${name} PROPERTIES LINK_INTERFACE_MULTIPLICITY 3)
  rd_check_includes(${name} SOURCES ${sources} USES ${arg_USES})
endfunction()

# Fails the configure step when one of the sources includes a header of a
# subsystem other than <name> and those listed in USES.
function(rd_check_includes name)
  cmake_parse_arguments(arg "" "" "USES;SOURCES" ${ARGN})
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
