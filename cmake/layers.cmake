# morv_layer(<target> <folder> [EXCLUDE <file>...] [DEPENDS <target>...])
#
# One static library from every .cpp directly in <folder>, so that adding a file needs no change
# here. The include root is src/, as every #include "<folder>/<file>.h" expects; which folder may
# include which is checked by the include-direction test (tests/layers), and the DEPENDS list is
# the same direction at link time.
function(morv_layer name folder)
  cmake_parse_arguments(LAYER "" "" "EXCLUDE;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  if(NOT sources)
    set(stub ${CMAKE_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// this layer holds no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${LAYER_DEPENDS})
endfunction()
