# The job-mode tests run the program itself as a child process.
add_dependencies(${target} morv)
