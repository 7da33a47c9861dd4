# Helpers shared by the three layers: one test executable per test source, one fuzz
# executable per fuzz source.

# Sets the headless SDL drivers before any test code runs (see the file).
set(QOX_TEST_ENV_SOURCE ${CMAKE_CURRENT_LIST_DIR}/testenv/test_environment.cpp)
# The folder of fuzz_support.h, shared by the fuzz targets of all layers.
set(QOX_FUZZ_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR}/../orv2/fuzz)
# The driver that replays a fuzz target's seeds as tests (see the file).
set(QOX_FUZZ_REPLAY_SOURCE ${CMAKE_CURRENT_LIST_DIR}/testenv/fuzz_replay.cpp)

# qox_test_code(<target>)
# Test code (the tests, their support, the seed replays) is built with the optimisation that
# QOX_TEST_CODE_OPTIONS names (see the top CMakeLists.txt): the layers carry the work a test
# exercises, and test sources, heavy with GoogleTest's templates, build in half the time or
# less without the layers' optimisation.
# It also gets QOX_PYTHON, the interpreter the Python oracles run on (see the top CMakeLists.txt).
function(qox_test_code target)
    target_compile_options(${target} PRIVATE ${QOX_TEST_CODE_OPTIONS})
    target_compile_definitions(${target} PRIVATE QOX_PYTHON="${QOX_PYTHON}")
endfunction()

# qox_test_environment()
# The object library qox_test_environment, compiled once and linked into every test executable.
function(qox_test_environment)
    if(NOT TARGET qox_test_environment)
        add_library(qox_test_environment OBJECT ${QOX_TEST_ENV_SOURCE})
        target_link_libraries(qox_test_environment PRIVATE orv2 GTest::gtest)
        qox_test_code(qox_test_environment)
    endif()
endfunction()

# qox_fuzz_coverage(<target>)
# With QOX_FUZZ, the target's code carries the coverage that libFuzzer steers by (a layer's
# library, a fuzz target); test code goes without, which builds and runs faster.
function(qox_fuzz_coverage target)
    if(QOX_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
endfunction()

# qox_add_tests(<layer library> <test folder> [LIBS extra libraries...])
# Every <name>_test.cpp in the folder or any sub-folder becomes the executable
# <layer>_<name>_test, linked with the layer, GoogleTest and the folder's support/*.cpp (when
# there are any). Test data stays in <folder>/data whatever sub-folder a test sits in. A layer
# above shares the support of the layers below by naming their support libraries in LIBS
# (orv2_testsupport holds the helpers every layer uses: exception texts, scratch folders and
# file bytes, the Python oracle).
function(qox_add_tests layer dir)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    if(NOT QOX_TESTS)
        return()
    endif()
    qox_test_environment()
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${dir}/*_test.cpp)
    file(GLOB_RECURSE support_sources CONFIGURE_DEPENDS ${dir}/support/*.cpp)
    set(support_lib "")
    if(support_sources)
        set(support_lib ${layer}_testsupport)
        add_library(${support_lib} STATIC ${support_sources})
        target_link_libraries(${support_lib} PUBLIC ${layer} GTest::gtest GTest::gmock ${ARG_LIBS})
        target_include_directories(${support_lib} PUBLIC ${dir})
        qox_test_code(${support_lib})
        # Private: a layer whose tests link another layer's support keeps its own folders.
        target_compile_definitions(${support_lib} PRIVATE
            QOX_TEST_DATA_DIR="${dir}/data" QOX_TEST_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/test-output"
            QOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    endif()
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/test-output)
    foreach(source ${test_sources})
        get_filename_component(name ${source} NAME_WE)
        set(target ${layer}_${name})
        add_executable(${target} ${source})
        target_link_libraries(${target} PRIVATE qox_test_environment ${layer} ${support_lib} ${ARG_LIBS}
                                                GTest::gtest_main GTest::gmock)
        qox_test_code(${target})
        target_include_directories(${target} PRIVATE ${dir})
        target_compile_definitions(${target} PRIVATE
            QOX_TEST_DATA_DIR="${dir}/data" QOX_TEST_OUT_DIR="${CMAKE_CURRENT_BINARY_DIR}/test-output"
            QOX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
        # Labelled with the layer, so that "ctest -L qox" runs one layer's tests.
        gtest_discover_tests(${target}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 120
            WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
            PROPERTIES LABELS ${layer})
    endforeach()
endfunction()

# qox_add_fuzzers(<layer library> <fuzz folder>)
# Every <name>_fuzz.cpp becomes, in a build with tests (any compiler), the test executable
# <name>_replay, which runs the target once on every seed of its corpus in
# <fuzz folder>/corpus/<name>/; and with QOX_FUZZ (clang) the libFuzzer executable <name>_fuzz
# (all of them: the target qox_fuzzers). Every target can include the shared "fuzz_support.h".
function(qox_add_fuzzers layer dir)
    file(GLOB_RECURSE fuzz_sources CONFIGURE_DEPENDS ${dir}/*_fuzz.cpp)
    if(QOX_TESTS)
        foreach(source ${fuzz_sources})
            get_filename_component(name ${source} NAME_WE)
            qox_test_environment()
            add_executable(${name}_replay ${source} ${QOX_FUZZ_REPLAY_SOURCE})
            target_link_libraries(${name}_replay PRIVATE qox_test_environment ${layer} GTest::gtest)
            target_include_directories(${name}_replay PRIVATE ${QOX_FUZZ_SUPPORT_DIR})
            qox_test_code(${name}_replay)
            target_compile_definitions(${name}_replay PRIVATE
                QOX_FUZZ_NAME="${name}" QOX_FUZZ_CORPUS_DIR="${dir}/corpus/${name}")
            gtest_discover_tests(${name}_replay
                DISCOVERY_MODE PRE_TEST
                DISCOVERY_TIMEOUT 120
                WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        endforeach()
    endif()
    if(NOT QOX_FUZZ)
        return()
    endif()
    foreach(source ${fuzz_sources})
        get_filename_component(name ${source} NAME_WE)
        # Not part of "all": the test runs do not use them.
        add_executable(${name} EXCLUDE_FROM_ALL ${source})
        target_link_libraries(${name} PRIVATE ${layer})
        target_include_directories(${name} PRIVATE ${QOX_FUZZ_SUPPORT_DIR})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        qox_fuzz_coverage(${name})
        set_property(GLOBAL APPEND PROPERTY QOX_FUZZERS "${name}|${dir}/corpus/${name}")
        # "qox_fuzzers" builds every target and nothing the fuzz runs do not use (the game, its
        # data).
        if(NOT TARGET qox_fuzzers)
            add_custom_target(qox_fuzzers)
        endif()
        add_dependencies(qox_fuzzers ${name})
    endforeach()
endfunction()
