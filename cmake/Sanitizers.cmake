# QUORINDAL_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/build.sh does it into build-asan when QUORINDAL_SANITIZE=1 is set), with Qt's
# assertions on, so that rules written as Q_ASSERT (an SSH call on its I/O thread) are checked
# while the whole suite runs.
option(QUORINDAL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUORINDAL_SANITIZE)
  # Every undefined behaviour stops the test, except a null reference, which only reports:
  # Qt's queued call of a signal with a QPrivateSignal argument binds that argument to null
  # (qobjectdefs_impl.h), and a report can be suppressed only when it may recover.
  # scripts/test.sh passes tests/ubsan-suppressions.txt with halt_on_error=1, so a null
  # reference anywhere else still ends the test.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=null
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(QT_FORCE_ASSERTS)
  # g++ 12 sees uninitialised reads that are not there in sanitized code (std::optional moves
  # in coroutines): the warning stays on, only not as an error.
  add_compile_options(-Wno-error=maybe-uninitialized)
endif()
