# A CPack post-build script (CPACK_POST_BUILD_SCRIPTS). CPack 3.25 writes the md5sums of the -dbgsym
# packages with its staging path in front of every file and gives them no /usr/share/doc. This repacks
# each .ddeb with the md5sums of its own files and /usr/share/doc/<package>-dbgsym as a link to the doc
# folder of the package it belongs to (as debhelper makes them; the dbgsym package depends on that one),
# its debug files readable but not executable.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.ddeb$")
        continue()
    endif()
    set(tree ${deb}.tree)
    file(REMOVE_RECURSE ${tree})
    execute_process(COMMAND dpkg-deb -R ${deb} ${tree} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-deb cannot unpack ${deb}")
    endif()
    file(STRINGS ${tree}/DEBIAN/control package REGEX "^Package: ")
    string(REGEX REPLACE "^Package: " "" package "${package}")
    string(REGEX REPLACE "-dbgsym$" "" owner "${package}")
    file(MAKE_DIRECTORY ${tree}/usr/share/doc)
    file(CREATE_LINK ${owner} ${tree}/usr/share/doc/${package} SYMBOLIC)

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${tree} ${tree}/usr/*)
    list(SORT files)
    set(md5sums "")
    foreach(file IN LISTS files)
        if(NOT IS_SYMLINK ${tree}/${file})
            # Debug files are data for the debugger, not programs: 0644 as debhelper leaves them.
            file(CHMOD ${tree}/${file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
            file(MD5 ${tree}/${file} sum)
            string(APPEND md5sums "${sum}  ${file}\n")
        endif()
    endforeach()
    file(WRITE ${tree}/DEBIAN/md5sums "${md5sums}")

    file(REMOVE ${deb})
    execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -b ${tree} ${deb}
        OUTPUT_QUIET RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "dpkg-deb cannot pack ${deb}")
    endif()
    file(REMOVE_RECURSE ${tree})
endforeach()
