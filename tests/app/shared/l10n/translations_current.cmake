# Runs lupdate over the App's sources into copies of its catalogues and fails when a copy differs
# from the committed file: a text was added, changed or removed in the code without updating the
# catalogues (`cmake --build <build dir> --target zavro_app_lupdate`).
#
# Called by ctest with LUPDATE, LUPDATE_PROJECT (the sources and include paths qt_add_lupdate
# wrote at configure time), PROJECT_GENERATOR (Qt's GenerateLUpdateProject.cmake), TS_FILES,
# OPTIONS and WORK_DIR.

include("${LUPDATE_PROJECT}")
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

set(copies "")
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name "${ts}" NAME)
    configure_file("${ts}" "${WORK_DIR}/${name}" COPYONLY)
    list(APPEND copies "${WORK_DIR}/${name}")
endforeach()

file(WRITE "${WORK_DIR}/project.cmake"
    "set(lupdate_project_file \"${lupdate_project_file}\")\n"
    "set(lupdate_include_paths \"${lupdate_include_paths}\")\n"
    "set(lupdate_sources \"${lupdate_sources}\")\n"
    "set(lupdate_translations \"${copies}\")\n")
execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DIN_FILE=${WORK_DIR}/project.cmake"
            "-DOUT_FILE=${WORK_DIR}/project.json" -P "${PROJECT_GENERATOR}"
    RESULT_VARIABLE generated)
if(NOT generated EQUAL 0)
    message(FATAL_ERROR "the lupdate project did not generate")
endif()

set(options ${OPTIONS})
execute_process(
    COMMAND "${LUPDATE}" -silent -project "${WORK_DIR}/project.json" ${options}
    RESULT_VARIABLE updated OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT updated EQUAL 0)
    message(FATAL_ERROR "lupdate failed:\n${output}")
endif()

set(stale "")
foreach(ts IN LISTS TS_FILES)
    get_filename_component(name "${ts}" NAME)
    file(READ "${ts}" committed)
    file(READ "${WORK_DIR}/${name}" fresh)
    if(NOT committed STREQUAL fresh)
        list(APPEND stale "${ts}")
    endif()
endforeach()
if(stale)
    message(FATAL_ERROR "The catalogues do not match the texts in the code: ${stale}\n"
        "Run `cmake --build <build dir> --target zavro_app_lupdate`, translate the entries it "
        "marks unfinished, and commit both files. The updated copies are in ${WORK_DIR}.")
endif()
