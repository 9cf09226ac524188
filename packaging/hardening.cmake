# Debian's hardening flags: what `dpkg-buildflags` gives with DEB_BUILD_MAINT_OPTIONS=hardening=+all, less
# what is not hardening (-g, -O2 and the path maps: the build type and the developer choose those). Where
# dpkg-buildflags is missing, the values it gives on Debian 12 for amd64. _FORTIFY_SOURCE needs the
# optimiser, so a Debug build goes without it; everything else applies to every build type.
#
#   compile  -fstack-protector-strong -Wformat -Werror=format-security
#   defines  -Wdate-time -D_FORTIFY_SOURCE=2
#   link     -Wl,-z,relro -Wl,-z,now
# Debian 13's dpkg-buildflags adds -fstack-clash-protection and -fcf-protection (amd64) to these, and so
# will this build there. PIE comes from the compiler's default and CMAKE_POSITION_INDEPENDENT_CODE.

function(quorvel_dpkg_buildflags flag fallback out)
    find_program(QUORVEL_DPKG_BUILDFLAGS dpkg-buildflags)
    set(value "${fallback}")
    if(QUORVEL_DPKG_BUILDFLAGS)
        # Only the distribution's values: nothing from the caller's CFLAGS or DEB_*_APPEND.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env --unset=DEB_${flag}_SET --unset=DEB_${flag}_APPEND
                    --unset=DEB_${flag}_PREPEND --unset=DEB_${flag}_STRIP --unset=DEB_BUILD_OPTIONS
                    DEB_BUILD_MAINT_OPTIONS=hardening=+all
                    ${QUORVEL_DPKG_BUILDFLAGS} --get ${flag}
            OUTPUT_VARIABLE got RESULT_VARIABLE result ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(result EQUAL 0)
            set(value "${got}")
        endif()
    endif()
    separate_arguments(words UNIX_COMMAND "${value}")
    list(FILTER words EXCLUDE REGEX "^-g|^-O|prefix-map=")
    set(${out} ${words} PARENT_SCOPE)
endfunction()

quorvel_dpkg_buildflags(CFLAGS "-fstack-protector-strong -Wformat -Werror=format-security" quorvel_cflags)
quorvel_dpkg_buildflags(CXXFLAGS "-fstack-protector-strong -Wformat -Werror=format-security" quorvel_cxxflags)
quorvel_dpkg_buildflags(CPPFLAGS "-Wdate-time -D_FORTIFY_SOURCE=2" quorvel_cppflags)
quorvel_dpkg_buildflags(LDFLAGS "-Wl,-z,relro -Wl,-z,now" quorvel_ldflags)

foreach(word IN LISTS quorvel_cflags)
    add_compile_options($<$<COMPILE_LANGUAGE:C>:${word}>)
endforeach()
foreach(word IN LISTS quorvel_cxxflags)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:${word}>)
endforeach()
foreach(word IN LISTS quorvel_cppflags)
    if(word MATCHES "^-D_FORTIFY_SOURCE")
        add_compile_options($<$<NOT:$<CONFIG:Debug>>:${word}>)
    else()
        add_compile_options(${word})
    endif()
endforeach()
add_link_options(${quorvel_ldflags})
message(STATUS "Hardening: ${quorvel_cxxflags} ${quorvel_cppflags} ${quorvel_ldflags}")
