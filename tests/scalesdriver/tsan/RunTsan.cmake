# Configures, builds and runs the ThreadSanitizer tests (see CMakeLists.txt beside this file). The timing
# tests of freshness are left out: the sanitizer slows every thread down, and their bounds are about time.
set(filter "*Reader*:*Sbarco*:*Vn220*:*EventSource*:*Newest*:*StreamBuffer*:*ScalesManager*:*Emulyator*")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -G ${GENERATOR}
                        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=${COMPILER}
                RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "configuring the ThreadSanitizer build failed")
endif()
# One compiler at a time: CTest runs other tests beside this one, some of them about time.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --target test_scales_tsan --parallel 1
                RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "building the ThreadSanitizer tests failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env "TSAN_OPTIONS=halt_on_error=1 exitcode=66 second_deadlock_stack=1"
                        ${BINARY}/test_scales_tsan --gtest_filter=${filter}
                RESULT_VARIABLE result)
if(result)
    message(FATAL_ERROR "ThreadSanitizer tests failed (${result})")
endif()
