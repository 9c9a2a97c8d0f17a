# The program the runner tests start: it reports the arguments and input it was given.
add_executable(platform_arg_probe ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/helper/arg_probe.cpp)
add_dependencies(${target} platform_arg_probe)
target_compile_definitions(${target} PRIVATE
  MORV_ARG_PROBE="$<TARGET_FILE:platform_arg_probe>"
  MORV_ARG_PROBE_DIR="$<TARGET_FILE_DIR:platform_arg_probe>")
