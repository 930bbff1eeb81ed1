# Shared build helpers.

# scopix_test(<name> SOURCES <files...> [LIBS <targets...>] [GUI] [ENV <VAR=value...>]
#             [NO_MAIN] [TIMEOUT <seconds>])
# A GoogleTest executable registered with CTest. Every test gets its own
# registry file and runs the message service in scripted mode, so nothing
# touches the user's settings or blocks on a modal box. GUI adds a
# QApplication-based main and the offscreen platform.
function(scopix_test name)
  if(NOT SCOPIX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI;NO_MAIN" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Qt6::Core Qt6::Test)
  if(NOT T_NO_MAIN)
    if(T_GUI)
      target_link_libraries(${name} PRIVATE scopix_testmain_gui)
    else()
      target_link_libraries(${name} PRIVATE scopix_testmain)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(_work ${CMAKE_BINARY_DIR}/testwork/${name})
  set(_env
    "QT_QPA_PLATFORM=offscreen"
    "SCOPIX_REGISTRY=${_work}/registry.reg"
    "SCOPIX_TEST_WORK=${_work}"
    "SCOPIX_BIN_DIR=${SCOPIX_BIN_DIR}"
    "SCOPIX_MESSAGES=script"
    "LC_ALL=C.UTF-8"
    ${T_ENV})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT ${T_TIMEOUT})
  file(MAKE_DIRECTORY ${_work})
endfunction()

# scopix_package(<Name> SOURCES <files...> [LIBS <targets...>])
# A plug-in package: a loadable module <Name>.bpl in bin/Scopix beside the
# program, linked against the run-time library.
function(scopix_package name)
  cmake_parse_arguments(P "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${SCOPIX_PACKAGE_DIR})
  endif()
  add_library(${name} MODULE ${P_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".bpl" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIR}
    BUILD_RPATH "$ORIGIN;$ORIGIN/.."
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE sxmoi Qt6::Widgets Qt6::Xml ${P_LIBS})
  if(P_OUTPUT_DIR STREQUAL SCOPIX_PACKAGE_DIR)
    # A class list written before this package was built would never name its
    # classes: drop it, so the program rebuilds it at its next start.
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E rm -f ${SCOPIX_PACKAGE_DIR}/MOClassList.xml
      VERBATIM)
  endif()
endfunction()

# scopix_fuzz(<name> SOURCES <files...> [LIBS <targets...>] [SEEDS <files...>]
#             [DEPENDS <targets...>] [CORPUS <folder>] [WRITES_SEEDS])
# A libFuzzer target (only with SCOPIX_FUZZ) in fuzz/ of the build tree. Its
# committed corpus (CORPUS, else the fuzz/corpus folder beside it) holds every
# input that ever crashed it, replayed on every run. SEEDS are the example
# files it starts from; a WRITES_SEEDS target writes its own (into the folder
# in $SCOPIX_FUZZ_WRITE_SEEDS, then ends).
function(scopix_fuzz name)
  if(NOT SCOPIX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "WRITES_SEEDS" "CORPUS" "SOURCES;LIBS;SEEDS;DEPENDS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
  endif()
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_link_libraries(${name} PRIVATE ${F_LIBS} scopix_fuzzsupport)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()
  add_dependencies(scopix_fuzz ${name})
  string(REPLACE ";" "|" _seeds "${F_SEEDS}")
  if(F_WRITES_SEEDS)
    set(_seeds "@written")
  endif()
  set_property(GLOBAL APPEND PROPERTY SCOPIX_FUZZ_TARGETS
    "${name}\t${CMAKE_BINARY_DIR}/fuzz/${name}\t${F_CORPUS}\t${_seeds}")
endfunction()
