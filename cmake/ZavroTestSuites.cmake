# Registers one ctest test per GoogleTest suite, not per test. Every process of a sanitizer build
# pays about a second of start-up (relocating and faulting in a binary of several hundred MB), and
# a view suite pays again for its QML engine: one process per suite keeps that cost per suite.
# Run at ctest time (a TEST_INCLUDE_FILES script), like CMake's own PRE_TEST discovery, and cached
# until the executable changes.
#
# Inputs: ZAVRO_SUITE_EXE (the test executable), ZAVRO_SUITE_DIR (working directory),
# ZAVRO_SUITE_OUT (the generated test file).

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
    set(_content "")
    set(_suite "")
    set(_count 0)
    macro(_zavro_flush_suite)
        if(NOT _suite STREQUAL "")
            # A suite's tests run one after another: give it the single-test allowance per test,
            # so a long suite on a loaded two-core machine is not cut off by the default limit.
            math(EXPR _timeout "300 + 60 * ${_count}")
            string(APPEND _content
                "add_test([==[${_suite}]==] [==[${ZAVRO_SUITE_EXE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
                "set_tests_properties([==[${_suite}]==] PROPERTIES WORKING_DIRECTORY [==[${ZAVRO_SUITE_DIR}]==] TIMEOUT ${_timeout})\n")
        endif()
    endmacro()
    foreach(_line IN LISTS _lines)
        if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
            _zavro_flush_suite()
            set(_suite "${CMAKE_MATCH_1}")
            set(_count 0)
        elseif(_line MATCHES "^  [^ ]")
            math(EXPR _count "${_count} + 1")
        endif()
    endforeach()
    _zavro_flush_suite()
    file(WRITE "${ZAVRO_SUITE_OUT}" "${_content}")
endif()
include("${ZAVRO_SUITE_OUT}")
