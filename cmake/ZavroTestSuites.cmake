# Registers a ctest test per batch of GoogleTest suites. Every process of a sanitizer build pays
# seconds of start-up: the dynamic loader relocates and faults in a binary whose writable data
# (mostly the sanitizers' per-check records) runs to hundreds of MB, once per launch. One process
# per suite made that most of a CI run, so consecutive suites share a process until a batch holds
# about ZAVRO_BATCH_TESTS tests or ZAVRO_BATCH_SUITES suites. A batch's name lists its suites, so
# `ctest -R Suite` still finds the one that holds it; one suite or test alone runs through the
# executable's own --gtest_filter.
# Run at ctest time (a TEST_INCLUDE_FILES script), like CMake's own PRE_TEST discovery, and cached
# until the executable changes.
#
# Inputs: ZAVRO_SUITE_EXE (the test executable), ZAVRO_SUITE_DIR (working directory),
# ZAVRO_SUITE_OUT (the generated test file).

set(ZAVRO_BATCH_TESTS 30)
set(ZAVRO_BATCH_SUITES 10)
# The walk-throughs each start whole Apps; one process per suite keeps what one suite's Apps
# leave behind at exit apart from the next suite's, so LeakSanitizer names the suite.
get_filename_component(_zavro_exe_name "${ZAVRO_SUITE_EXE}" NAME)
if(_zavro_exe_name STREQUAL "zavro_e2e_tests")
    set(ZAVRO_BATCH_SUITES 1)
endif()

if(NOT EXISTS "${ZAVRO_SUITE_EXE}")
    get_filename_component(_name "${ZAVRO_SUITE_EXE}" NAME)
    add_test(${_name}_NOT_BUILT ${_name}_NOT_BUILT)
    return()
endif()

if(NOT EXISTS "${ZAVRO_SUITE_OUT}" OR NOT "${ZAVRO_SUITE_OUT}" IS_NEWER_THAN "${ZAVRO_SUITE_EXE}"
   OR NOT "${ZAVRO_SUITE_OUT}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
    execute_process(
        COMMAND "${ZAVRO_SUITE_EXE}" --gtest_list_tests
        WORKING_DIRECTORY "${ZAVRO_SUITE_DIR}"
        OUTPUT_VARIABLE _listing
        RESULT_VARIABLE _result
        TIMEOUT 60)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${ZAVRO_SUITE_EXE} failed (${_result}):\n${_listing}")
    endif()

    string(REPLACE ";" "\\;" _listing "${_listing}")
    string(REPLACE "\n" ";" _lines "${_listing}")
    get_filename_component(_exe_name "${ZAVRO_SUITE_EXE}" NAME)
    set(_content "")
    set(_batch_suites "")
    set(_batch_tests 0)
    set(_batch_number 0)
    set(_suite "")
    set(_count 0)
    macro(_zavro_flush_batch)
        if(_batch_suites)
            math(EXPR _batch_number "${_batch_number} + 1")
            string(JOIN "," _names ${_batch_suites})
            list(TRANSFORM _batch_suites APPEND ".*" OUTPUT_VARIABLE _patterns)
            string(JOIN ":" _filter ${_patterns})
            # Suites run one after another: give the batch the single-test allowance per test, so
            # a long batch on a loaded two-core machine is not cut off by the default limit.
            math(EXPR _timeout "300 + 60 * ${_batch_tests}")
            set(_name "${_exe_name}/${_batch_number}:${_names}")
            string(APPEND _content
                "add_test([==[${_name}]==] [==[${ZAVRO_SUITE_EXE}]==] [==[--gtest_filter=${_filter}]==])\n"
                "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${ZAVRO_SUITE_DIR}]==] TIMEOUT ${_timeout})\n")
            set(_batch_suites "")
            set(_batch_tests 0)
        endif()
    endmacro()
    macro(_zavro_add_suite)
        if(NOT _suite STREQUAL "")
            list(APPEND _batch_suites "${_suite}")
            math(EXPR _batch_tests "${_batch_tests} + ${_count}")
            list(LENGTH _batch_suites _suites_in_batch)
            if(_batch_tests GREATER_EQUAL ZAVRO_BATCH_TESTS OR _suites_in_batch GREATER_EQUAL ZAVRO_BATCH_SUITES)
                _zavro_flush_batch()
            endif()
        endif()
    endmacro()
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            _zavro_add_suite()
            set(_suite "${CMAKE_MATCH_1}")
            set(_count 0)
        elseif(_line MATCHES "^  [^ ]")
            math(EXPR _count "${_count} + 1")
        endif()
    endforeach()
    _zavro_add_suite()
    _zavro_flush_batch()
    file(WRITE "${ZAVRO_SUITE_OUT}" "${_content}")
endif()
include("${ZAVRO_SUITE_OUT}")
