# A unity build compiles each target's sources in batches, so that Qt's and the libraries'
# headers are parsed once per batch instead of once per file: a clean build takes far less time
# (CI builds this way), while a change recompiles its whole batch (hence off for everyday work).
# The files of a batch share one translation unit: file-local names must differ across a
# target's files.
option(QUORINDAL_UNITY "Compile each target's sources in batches (a faster clean build)" OFF)
set(QUORINDAL_UNITY_BATCH_SIZE 32 CACHE STRING "Sources per batch of the unity build")
# The option alone decides, whatever CMAKE_UNITY_BUILD a build folder was configured with.
set(CMAKE_UNITY_BUILD ${QUORINDAL_UNITY})
if(QUORINDAL_UNITY)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${QUORINDAL_UNITY_BATCH_SIZE})
  # A coroutine frame holding a file-local type counts, inside a batch, as a class of an included
  # file; the per-file build still reports the real case (a header's class using a file-local type).
  add_compile_options(-Wno-subobject-linkage)
endif()

# A file-scope `using namespace` of one file would reach the files after it in its batch, where
# two texts namespaces' equal names (`hosts_texts::name`, `groups_texts::name`) then clash: such a
# file is compiled alone. The directives every test shares (quorindal, std literals) stay.
function(quorindal_unity_alone_when_using_namespace sources)
  if(NOT QUORINDAL_UNITY)
    return()
  endif()
  foreach(source ${sources})
    if(source MATCHES "\\.cpp$")
      file(STRINGS "${source}" directives REGEX "^using namespace ")
      list(FILTER directives EXCLUDE REGEX "^using namespace (std::[a-z_:]+|quorindal|quorindal::test);")
      if(directives)
        set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()
