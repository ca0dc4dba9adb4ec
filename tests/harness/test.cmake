# The stand-in is loaded at run time from the bin folder, never linked.
add_dependencies(${target} veloapi)
