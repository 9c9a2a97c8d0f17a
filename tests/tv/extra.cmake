# The small framework program that the tmux tests drive.
add_executable(tv_demo ${CMAKE_CURRENT_SOURCE_DIR}/tv/demo/tv_demo.cpp)
target_link_libraries(tv_demo PRIVATE morv_tv)
add_dependencies(${target} tv_demo)
target_compile_definitions(${target} PRIVATE TV_DEMO_BINARY="$<TARGET_FILE:tv_demo>")
