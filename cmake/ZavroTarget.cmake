include(${CMAKE_CURRENT_LIST_DIR}/ZavroBuildCost.cmake)

# Warnings for our own code; third-party include directories come in as SYSTEM.
function(zavro_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()
