# The external handler the tests hand the buffer to: it swaps every pair of bytes of its file.
add_executable(editors_swap_pairs ${CMAKE_CURRENT_SOURCE_DIR}/editors/tools/swap_pairs.cpp)
add_dependencies(${target} editors_swap_pairs)
target_compile_definitions(${target} PRIVATE
  SWAP_PAIRS_PROGRAM="$<TARGET_FILE:editors_swap_pairs>")
