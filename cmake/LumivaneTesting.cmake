# lumivane_add_test(NAME name SOURCES ... LIBS ... [GUI] [ENVIRONMENT ...])
# One GoogleTest executable registered with CTest. GUI tests get a QApplication
# and run headless on the offscreen platform.
function(lumivane_add_test)
  cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${T_NAME} PRIVATE lumivane_test_main_gui)
  else()
    target_link_libraries(${T_NAME} PRIVATE lumivane_test_main_core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMIVANE_PROGRAM_DIR=${LUMIVANE_PROGRAM_DIR};LUMIVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};${T_ENVIRONMENT}")
endfunction()
