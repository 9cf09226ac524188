# cmake -DIN=ZIP -DOUT=ZIP -DWORK=DIR -DSTRIP=TOOL -DMTIME=DATE -P StripZip.cmake
# Copies the component archive IN to OUT with its shared libraries stripped as Debian strips them (the
# package's debug symbols keep what is taken out, found by the same build id) and every entry dated MTIME,
# so the same build gives the same archive.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${IN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${IN}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
list(SORT files)
foreach(file IN LISTS files)
    if(file MATCHES "\\.so(\\.[0-9.]+)?$")
        execute_process(
            COMMAND ${STRIP} --remove-section=.comment --remove-section=.note --strip-unneeded ${file}
            WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "cannot strip ${file} of ${IN}")
        endif()
    endif()
endforeach()
file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip --mtime=${MTIME} -- ${files}
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot write ${OUT}")
endif()
