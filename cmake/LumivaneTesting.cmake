include(GoogleTest)

# lumivane_register_cases(TARGET NAME name [TIMEOUT s] [CASES filter] ENVIRONMENT ...)
# Registers each test case of the GoogleTest executable TARGET as a CTest test
# of its own, named "<name>.<Suite>.<Case>" and labelled <name>, so `ctest -j`
# spreads the slow cases and a failure names its case. TIMEOUT (300 s by
# default) bounds each case; CASES, a GoogleTest filter ("Suite.*:Other.*"),
# registers only the cases it matches; ENVIRONMENT is the whole environment
# it adds (in the sanitizer build, with the leak suppressions).
# One executable may be registered under several names.
function(lumivane_register_cases TARGET)
  cmake_parse_arguments(C "" "NAME;TIMEOUT;CASES" "ENVIRONMENT" ${ARGN})
  if(NOT C_CASES)
    set(C_CASES "*")
  endif()
  if(NOT C_TIMEOUT)
    set(C_TIMEOUT 300)
  endif()
  if(LUMIVANE_SANITIZE)
    # Qt's libraries have no frame pointers: only the full unwinder records
    # a leak's whole stack, which the suppressions need to name its library.
    list(APPEND C_ENVIRONMENT
      ASAN_OPTIONS=fast_unwind_on_malloc=0
      LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/LeakSanitizer.supp:print_suppressions=0)
  endif()

  # The cases are listed once the executable is built; the entry points
  # start no application object (and no X server) to list them.
  gtest_discover_tests(${TARGET}
    TEST_PREFIX "${C_NAME}."
    TEST_FILTER "${C_CASES}"
    TEST_LIST ${C_NAME}_CASES
    DISCOVERY_TIMEOUT 120)

  # The environment is a list, which the discovery's PROPERTIES would split,
  # so it is set on the listed cases by a file CTest reads after the list.
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${C_NAME}_properties.cmake)
  file(CONFIGURE OUTPUT ${properties_file} CONTENT [=[
if(@C_NAME@_CASES)
  set_tests_properties(${@C_NAME@_CASES} PROPERTIES
    TIMEOUT @C_TIMEOUT@
    LABELS @C_NAME@
    ENVIRONMENT [==[@C_ENVIRONMENT@]==])
endif()
]=] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# lumivane_add_test(NAME name SOURCES ... LIBS ... [GUI] [TIMEOUT s] [ENVIRONMENT ...])
# One GoogleTest executable whose cases are registered one by one (above).
# GUI tests get a QApplication; all run headless on the offscreen platform
# with the program folder and the source folder in the environment.
function(lumivane_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE lumivane_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE lumivane_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  lumivane_register_cases(${T_NAME} NAME ${T_NAME} TIMEOUT "${T_TIMEOUT}"
    ENVIRONMENT
      QT_QPA_PLATFORM=offscreen
      LUMIVANE_PROGRAM_DIR=${LUMIVANE_PROGRAM_DIR}
      LUMIVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
      ${T_ENVIRONMENT})
endfunction()
