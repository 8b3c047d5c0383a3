# The libraries of framework/, grid/ and report/ and the link check of each.
#
# kez_library(<name> SOURCES <file>... [REGISTERS <file>...] [USES <library>...] [LIBS <external>...]
#             [PRIVATE_LIBS <external>...])
#   <name>            what programs and higher libraries link (an interface target): the two archives below.
#   <name>_units      the units of SOURCES, a plain static library: a program takes the units it calls (none
#                     when every unit registers something).
#   <name>_registry   the units of REGISTERS, linked whole: units that nothing calls but that register something at
#                     start-up (classes for layouts, published properties, picture formats, the implementations a
#                     higher folder hands a lower one). A plain link would leave them out, and with them what they
#                     register. Whatever else such a unit holds comes along.
#   USES              the libraries of this project below it that it may use (its folder's table), LIBS the
#                     system's libraries its headers need too, PRIVATE_LIBS those only its units need.
#   link_check_<name> a program of every object of the library, linked against USES, LIBS and PRIVATE_LIBS only:
#                     a symbol that only a higher library defines (a call upward, a member defined upward) fails
#                     its link, in the default build. Nothing runs it.
# The paths of SOURCES and REGISTERS are relative to the calling folder's list; kez_library_targets(<name> <var>)
# gives the archives (for options of their compiles).

# The program text every link check links beside the objects it checks (compiled once).
add_library(kez_link_check_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/LinkCheckMain.cpp)
add_custom_target(check_links ALL)

function(kez_library name)
  cmake_parse_arguments(L "" "" "SOURCES;REGISTERS;USES;LIBS;PRIVATE_LIBS" ${ARGN})
  list(TRANSFORM L_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM L_REGISTERS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_library(${name} INTERFACE)
  set(archives)
  set(below ${L_USES} ${L_LIBS})
  if(L_SOURCES)
    add_library(${name}_units STATIC ${L_SOURCES})
    target_link_libraries(${name}_units PUBLIC ${below} PRIVATE ${L_PRIVATE_LIBS})
    list(APPEND archives ${name}_units)
    set(below ${name}_units)
  endif()
  if(L_REGISTERS)
    add_library(${name}_registry STATIC ${L_REGISTERS})
    target_link_libraries(${name}_registry PUBLIC ${below} PRIVATE ${L_PRIVATE_LIBS})
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_registry>")
    list(APPEND archives ${name}_registry)
  endif()
  target_link_libraries(${name} INTERFACE ${below})
  set_property(GLOBAL PROPERTY KEZ_LIBRARY_TARGETS_${name} ${archives})
  set(objects)
  foreach(a ${archives})
    kez_pch(${a})
    # Nothing compiles before the include check has passed.
    add_dependencies(${a} check_layers)
    list(APPEND objects $<TARGET_OBJECTS:${a}>)
  endforeach()

  add_executable(link_check_${name} $<TARGET_OBJECTS:kez_link_check_main> ${objects})
  target_link_libraries(link_check_${name} PRIVATE ${L_USES} ${L_LIBS} ${L_PRIVATE_LIBS})
  # Only the link matters: no debug information to copy.
  target_link_options(link_check_${name} PRIVATE -Wl,--strip-all)
  add_dependencies(check_links link_check_${name})
endfunction()

function(kez_library_targets name var)
  get_property(t GLOBAL PROPERTY KEZ_LIBRARY_TARGETS_${name})
  set(${var} ${t} PARENT_SCOPE)
endfunction()
