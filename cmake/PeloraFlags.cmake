# Flags shared by every target of the project.
add_library(pelora_flags INTERFACE)
target_compile_features(pelora_flags INTERFACE cxx_std_20)
target_compile_options(pelora_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(pelora_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS)

# pelora_add_test(NAME sources... LIBS libs...)
# One test executable per subsystem, run headless by ctest.
function(pelora_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pelora_flags pelora_testsupport ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
      TIMEOUT 900)
endfunction()
