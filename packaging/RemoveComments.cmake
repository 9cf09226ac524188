# A CPack pre-build script (CPACK_PRE_BUILD_SCRIPTS): takes the compiler's version notes (.comment) out of
# every program and library in the staging folder, as Debian's own packaging does when it strips, before
# cpack splits off the debug symbols and strips the rest.
file(GLOB_RECURSE files LIST_DIRECTORIES false ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(file IN LISTS files)
    if(IS_SYMLINK ${file})
        continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND ${CPACK_OBJCOPY_EXECUTABLE} --remove-section=.comment ${file} RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "objcopy cannot take .comment out of ${file}")
        endif()
    endif()
endforeach()
