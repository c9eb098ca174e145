# Warnings are errors on our own code only; outside headers come in as system headers.
function(quorindal_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
endfunction()

# Test code is compiled at -O1: it builds in half the time of -O2, and what the tests time
# (the App library) keeps its own optimisation.
function(quorindal_test_code target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" OR CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()
