# zx_check_headers(TARGET HEADER...): each public header compiles on its
# own. One generated source per header, holding nothing but its include,
# compiled in the object library TARGET_headers with TARGET's usage
# requirements. Nothing links it; building it is the check, so it is
# compiled without the sanitizers and debug information.
function(zx_check_headers target)
  set(sources)
  foreach(header ${ARGN})
    get_filename_component(name ${header} NAME_WE)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/header_check/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${name}.h\"\n")
    list(APPEND sources ${source})
  endforeach()
  if(sources)
    add_library(${target}_headers OBJECT ${sources})
    target_link_libraries(${target}_headers PRIVATE ${target})
    target_compile_options(${target}_headers PRIVATE -fno-sanitize=all -g0)
  endif()
endfunction()
