# lumivane_add_test(NAME name SOURCES ... LIBS ... [GUI] [TIMEOUT s] [ENVIRONMENT ...])
# One GoogleTest executable; each of its test cases is a CTest test of its
# own, named "<name>.<Suite>.<Case>" and labelled <name>, so `ctest -j`
# spreads the slow cases and a failure names its case. GUI tests get a
# QApplication and run headless on the offscreen platform. TIMEOUT (300 s by
# default) bounds each case.
include(GoogleTest)

function(lumivane_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE lumivane_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE lumivane_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()

  # The cases are listed once the executable is built; listing starts no
  # application object, so it needs no display.
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_NAME}."
    TEST_LIST ${T_NAME}_CASES
    DISCOVERY_TIMEOUT 120)

  # The environment is a list, which the discovery's PROPERTIES would split,
  # so it is set on the listed cases by a file CTest reads after the list.
  set(environment
    QT_QPA_PLATFORM=offscreen
    LUMIVANE_PROGRAM_DIR=${LUMIVANE_PROGRAM_DIR}
    LUMIVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}
    ${T_ENVIRONMENT})
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  file(CONFIGURE OUTPUT ${properties_file} CONTENT [=[
if(@T_NAME@_CASES)
  set_tests_properties(${@T_NAME@_CASES} PROPERTIES
    TIMEOUT @T_TIMEOUT@
    LABELS @T_NAME@
    ENVIRONMENT [==[@environment@]==])
endif()
]=] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()
