# Flags shared by every target of the project.
add_library(pelora_flags INTERFACE)
target_compile_features(pelora_flags INTERFACE cxx_std_20)
target_compile_options(pelora_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
# CI turns every warning into an error, so none is left behind.
option(PELORA_WERROR "treat compiler warnings as errors" OFF)
if(PELORA_WERROR)
  target_compile_options(pelora_flags INTERFACE -Werror)
endif()
target_compile_definitions(pelora_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS)

# pelora_add_test(NAME [CORE] SOURCES sources... LIBS libs...)
# One test executable per subsystem, run headless by ctest. CORE: the suite needs no
# window and links no widgets (a QCoreApplication main).
function(pelora_add_test name)
  cmake_parse_arguments(T "CORE" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_CORE)
    target_link_libraries(${name} PRIVATE pelora_flags pelora_testsupport_core ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE pelora_flags pelora_testsupport ${T_LIBS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELORA_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
      TIMEOUT 900)
endfunction()
