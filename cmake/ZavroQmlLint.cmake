# A ctest test that runs qmllint over a QML module's files, so CI fails on a QML error that no
# view test loads. Qt's own `<target>_qmllint` build target takes no options; this runs the same
# command with the categories named after DISABLE turned off (their warnings are listed in
# HACKING.md, "qmllint in CI").
function(zavro_add_qmllint_test target)
    cmake_parse_arguments(ARG "" "" "DISABLE" ${ARGN})
    set(options "")
    foreach(category IN LISTS ARG_DISABLE)
        list(APPEND options --${category} disable)
    endforeach()
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(files "$<TARGET_PROPERTY:${target},QT_QML_LINT_FILES>")
    set(resources "$<TARGET_PROPERTY:${target},_qt_generated_qrc_files>")
    add_test(NAME ${target}_qmllint
        COMMAND $<TARGET_FILE:Qt6::qmllint> --bare ${options}
            -I "${QT_QML_OUTPUT_DIRECTORY}"
            -I "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}"
            "$<$<BOOL:${resources}>:--resource;$<JOIN:${resources},;--resource;>>"
            "${files}"
        WORKING_DIRECTORY "${source_dir}"
        COMMAND_EXPAND_LISTS)
endfunction()
