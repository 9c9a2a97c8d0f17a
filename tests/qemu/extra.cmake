# The job tests read MORV's JSON report back with the library that writes it.
target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
# The raw register loop the guest runs beside MORV to measure it (tests/qemu/probe): one small
# statically linked program, copied into the guest's file system with the static morv. Under the
# sanitizers there is none (no static sanitizer runtime, and the guest test does not run there).
if(NOT MORV_SANITIZE)
  add_executable(qemu_register_loop ${CMAKE_CURRENT_SOURCE_DIR}/qemu/probe/register_loop.cpp)
  target_link_options(qemu_register_loop PRIVATE -static)
  add_dependencies(${target} qemu_register_loop)
  target_compile_definitions(${target} PRIVATE
    MORV_QEMU_REGISTER_LOOP="$<TARGET_FILE:qemu_register_loop>")
endif()
