# System libraries a program loads at their first use instead of at its
# start (see loader/on_demand_library.h).
#
#   talvera_load_on_demand(TARGET FORWARDER LIBRARY [MACRO])
#
# TARGET gets the headers of LIBRARY (an imported target or a library file)
# but not the library; FORWARDER, one of TARGET's sources, defines the
# functions used and learns the file name to load as MACRO (default
# TALVERA_ON_DEMAND_SONAME): the library's own SONAME, so it is always the
# version the headers are of. The package then depends on the Debian
# package holding the library.
function(talvera_load_on_demand target forwarder library)
  set(macro TALVERA_ON_DEMAND_SONAME)
  if(ARGC GREATER 3)
    set(macro ${ARGV3})
  endif()
  set(file ${library})
  if(TARGET ${library})
    get_target_property(file ${library} IMPORTED_LOCATION)
    if(NOT file)
      get_target_property(file ${library} IMPORTED_LOCATION_RELEASE)
    endif()
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${library},INTERFACE_INCLUDE_DIRECTORIES>)
  endif()
  get_filename_component(file "${file}" REALPATH)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dump}")
  if(failed OR NOT found)
    message(FATAL_ERROR "Kein SONAME in ${file} (${library})")
  endif()
  target_link_libraries(${target} PRIVATE talvera_loader)
  set_property(SOURCE ${forwarder} APPEND PROPERTY COMPILE_DEFINITIONS ${macro}="${CMAKE_MATCH_1}")
  set_property(GLOBAL APPEND PROPERTY TALVERA_ON_DEMAND_FILES "${file}")
endfunction()
