# Helpers that keep the per-folder CMake files short: a library target is
# every .cpp of one folder (no recursion), a test target every test file of
# one folder.

# corvane_library(<target> DIRS <folders>... [QT <components>...] [DEPS <targets>...] [LIBS <libs>...])
function(corvane_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;QT;DEPS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  set(scope PUBLIC)
  if(sources MATCHES "\\.cpp")
    add_library(${target} STATIC ${sources})
  else()
    # A folder that holds no code yet still gives a target its users can name.
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${PROJECT_SOURCE_DIR}/src")
  foreach(component IN LISTS ARG_QT)
    target_link_libraries(${target} ${scope} Qt6::${component})
  endforeach()
  target_link_libraries(${target} ${scope} ${ARG_DEPS} ${ARG_LIBS})

  # The folders the library owns and the libraries it links, in the order
  # they are declared, for the check of the layers' direction.
  set(dirs)
  foreach(dir IN LISTS ARG_DIRS)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    list(APPEND dirs "${rel}")
  endforeach()
  list(JOIN dirs " " dirs)
  list(JOIN ARG_DEPS " " deps)
  set_property(GLOBAL APPEND PROPERTY CORVANE_LIBRARY_MAP "${target} DIRS ${dirs} DEPS ${deps}")
endfunction()

# The map of libraries, written once every folder is configured:
# cmake/CheckIncludeGraph.cmake reads it (LIBRARY_MAP).
set(CORVANE_LIBRARY_MAP_FILE "${PROJECT_BINARY_DIR}/corvane_libraries.txt")
function(corvane_write_library_map)
  get_property(lines GLOBAL PROPERTY CORVANE_LIBRARY_MAP)
  list(JOIN lines "\n" text)
  file(CONFIGURE OUTPUT "${CORVANE_LIBRARY_MAP_FILE}" CONTENT "${text}\n" @ONLY)
endfunction()
cmake_language(DEFER CALL corvane_write_library_map)

# Seconds a test may take: sanitizer builds run several times slower. A Qt
# Test executable runs all its test functions in one process, so it gets
# more than one GoogleTest case.
if(CORVANE_SANITIZE STREQUAL "")
  set(CORVANE_TEST_TIMEOUT 120)
  set(CORVANE_QTEST_TIMEOUT 300)
else()
  set(CORVANE_TEST_TIMEOUT 400)
  set(CORVANE_QTEST_TIMEOUT 900)
endif()

# corvane_gtest(<target> DIR <folder> [DEPS <targets>...] [GUI] [TIMEOUT <s>])
# One GoogleTest executable from every *_test.cpp of the folder. GUI tests
# get a QApplication (offscreen), the others a QCoreApplication. TIMEOUT
# gives tests that do a lot of work more than the usual seconds.
function(corvane_gtest target)
  cmake_parse_arguments(ARG "GUI" "DIR;TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${CORVANE_TEST_TIMEOUT})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*_test.cpp" "${ARG_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  if(ARG_GUI)
    set(main test_support_gui)
  else()
    set(main test_support_core)
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${main} ${ARG_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# corvane_qtest(DIR <folder> [DEPS <targets>...])
# One Qt Test executable per *_qtest.cpp of the folder (each holds its QTEST_MAIN).
function(corvane_qtest)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*_qtest.cpp")
  foreach(source IN LISTS sources)
    get_filename_component(name "${source}" NAME_WE)
    add_executable(${name} ${source} "${PROJECT_SOURCE_DIR}/tests/support/qtest_env_init.cpp")
    target_link_libraries(${name} PRIVATE test_support_env Qt6::Test Qt6::Widgets ${ARG_DEPS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${CORVANE_QTEST_TIMEOUT})
  endforeach()
endfunction()
