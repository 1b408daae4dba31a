# What keeps a cold build cheap: precompiled headers for the heavy third-party headers nearly every
# file includes, and unity builds for the layers whose files hold them. A cold CI build compiles
# everything on two cores, so each of these is worth minutes there.

option(ZAVRO_PCH "Precompile the common Qt, QCoro, nlohmann/json and GoogleTest headers" ON)
# Files per unity batch; 0 turns unity builds off (to find which file a compile error is in).
# Sixteen files cost about a fifth less than eight, and thirty-two a further sixth or so on the
# test targets (each batch emits the inline and template code its files share once). A target
# whose batches would need more than about 3.5 GB per compile asks for fewer (BATCH), so two
# parallel compiles fit a small CI machine with room to spare.
set(ZAVRO_UNITY_BATCH 32 CACHE STRING "Files per unity batch of the layers that take one")

# A batch under the sanitizers takes up to about 3.5 GB while it compiles, and a test
# executable's link about 3 GB, so as many of them as the machine has cores can exhaust
# its memory (the compiler is killed and the build fails). Every compile and link takes one slot
# of a pool sized to the machine's memory; `-j` still bounds the rest (code generators).
set(ZAVRO_JOB_MEMORY_MB 3800 CACHE STRING "Memory one compile or link is given room for")
cmake_host_system_information(RESULT _zavro_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
math(EXPR _zavro_memory_jobs "${_zavro_memory_mb} / ${ZAVRO_JOB_MEMORY_MB}")
if(_zavro_memory_jobs LESS 1)
    set(_zavro_memory_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS zavro_memory=${_zavro_memory_jobs})
set(CMAKE_JOB_POOL_COMPILE zavro_memory)
set(CMAKE_JOB_POOL_LINK zavro_memory)

# The compiler cache still hits with precompiled headers when it may ignore the header's time
# stamps and macros and GCC keeps the header's name in the preprocessed output. The setting rides
# on the launcher, so every build of this tree (make, CI, an IDE) passes it.
if(ZAVRO_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_CXX_COMPILER_LAUNCHER env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        ${CMAKE_CXX_COMPILER_LAUNCHER})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-fpch-preprocess)
    endif()
endif()

# Whether `target` reaches `wanted` through its link libraries (direct or through our own
# libraries); the precompiled header takes only what the target can include.
function(_zavro_reaches target wanted out)
    set(seen "")
    set(todo ${target})
    while(todo)
        list(POP_FRONT todo current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND todo ${aliased})
        endif()
        if(current STREQUAL wanted OR aliased STREQUAL wanted)
            set(${out} TRUE PARENT_SCOPE)
            return()
        endif()
        # The target's own links, and of each library it links what reaches its users: a
        # library's private links bring no headers along.
        if(current STREQUAL target)
            get_target_property(libs ${current} LINK_LIBRARIES)
        else()
            get_target_property(libs ${current} INTERFACE_LINK_LIBRARIES)
        endif()
        if(libs)
            foreach(lib IN LISTS libs)
                # Skip generator expressions such as $<LINK_ONLY:...> and $<TARGET_FILE:...>.
                if(NOT lib MATCHES "^\\$<")
                    list(APPEND todo ${lib})
                endif()
            endforeach()
        endif()
    endwhile()
    set(${out} FALSE PARENT_SCOPE)
endfunction()

# Runs at the end of the target's directory, once its link libraries are known.
function(_zavro_apply_pch target)
    set(headers <string> <optional> <vector> <memory> <functional> <chrono> <algorithm> <map>
        <set> <variant>)
    _zavro_reaches(${target} Qt6::Core has_core)
    if(has_core)
        list(APPEND headers <QObject> <QString> <QByteArray> <QVariant> <QVariantMap> <QList>
            <QHash> <QUrl> <QDateTime> <QPointer> <QTimer> <QCoreApplication>)
    endif()
    _zavro_reaches(${target} nlohmann_json::nlohmann_json has_json)
    _zavro_reaches(${target} zavro_core has_zavro_core)
    if(has_json AND has_zavro_core)
        # The JSON library's common instances are compiled once, in core; its users only declare
        # them. Named from the source root, not by its absolute path: the precompiled header's
        # text is part of every compile's cache key, and a clone elsewhere would miss them all.
        list(APPEND headers [["core/json/json_instances.h"]])
    elseif(has_json)
        list(APPEND headers <nlohmann/json.hpp>)
    endif()
    _zavro_reaches(${target} QCoro6::Core has_qcoro)
    if(has_qcoro)
        list(APPEND headers <QCoro/QCoroTask>)
    endif()
    _zavro_reaches(${target} Qt6::Qml has_qml)
    if(has_qml)
        list(APPEND headers <QQmlEngine> <QtQmlIntegration/qqmlintegration.h>)
    endif()
    _zavro_reaches(${target} Qt6::Quick has_quick)
    if(has_quick)
        list(APPEND headers <QQuickItem> <QQuickWindow>)
    endif()
    _zavro_reaches(${target} GTest::gtest has_gtest)
    if(has_gtest)
        list(APPEND headers <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# Compiled resources all name their data `qt_resource_data`: they cannot share a batch.
function(_zavro_unity_skip_generated target)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "/qrc_[^/]*\\.cpp$")
            set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# Unity builds for a target: its files are compiled in batches, so the headers they share are
# parsed and their inline code is emitted once per batch. Files named after EXCLUDE (relative to
# the target's directory) keep a compile of their own: their file-local names clash with another
# file's in one batch. BATCH caps the files per batch for a target whose compiles are heavy. The
# target gets the precompiled header too: loading it costs about a second per compile, which pays
# once per batch but not for single files.
function(zavro_unity_build target)
    cmake_parse_arguments(ARG "" "BATCH" "EXCLUDE" ${ARGN})
    if(ZAVRO_PCH)
        cmake_language(EVAL CODE "cmake_language(DEFER CALL _zavro_apply_pch [[${target}]])")
    endif()
    set(batch ${ZAVRO_UNITY_BATCH})
    if(ARG_BATCH AND batch GREATER ARG_BATCH)
        set(batch ${ARG_BATCH})
    endif()
    if(batch GREATER 0)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
        # In a batch GCC sees each file as included, so a coroutine frame or a member of a type of
        # the file's anonymous namespace draws this warning, which is noise for a .cpp file.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
        if(ARG_EXCLUDE)
            set_source_files_properties(${ARG_EXCLUDE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
        cmake_language(EVAL CODE
            "cmake_language(DEFER CALL _zavro_unity_skip_generated [[${target}]])")
    endif()
endfunction()
